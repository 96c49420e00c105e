// The trainer's loops over clips, for boosting.py. Every sum runs in a fixed order, so a run can be repeated exactly.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Some rows of a matrix that has a row for each clip and a column for each feature.
template <typename Value>
struct Rows {
    const Value* matrix;
    size_t columns;
    const int64_t* indices;
    size_t count;

    const Value* operator[](size_t row) const { return matrix + indices[row] * columns; }
};

// Ramp k rises from -1 to 1 while its feature passes thresholds[k] -+ 1 / slopes[k].
struct Ramps {
    const int32_t* features;
    const float* thresholds;
    const float* slopes;
    size_t count;

    void evaluate(const float* __restrict clip, float* __restrict values) const {
        for (size_t k = 0; k < count; ++k) values[k] = clip[features[k]];
        for (size_t k = 0; k < count; ++k) {
            const float ramp = (values[k] - thresholds[k]) * slopes[k];
            values[k] = ramp < -1.0f ? -1.0f : ramp > 1.0f ? 1.0f : ramp;
        }
    }
};

// The Hessian is summed over batches of clips that stay in the cache, a tile of kTileRows x kTileColumns at a time,
// and each tile in blocks that stay in registers: kBlockRows rows by kBlockVectors of the machine's widest vectors.
// Every element is a float sum over the batch's clips in order, whatever the block, so the width changes no result;
// kLanes fixes the order of the sums that run across features.
constexpr size_t kLanes = 16;
constexpr size_t kTileRows = 8;
constexpr size_t kTileColumns = 2 * kLanes;
constexpr size_t kBatch = 128;
constexpr size_t kRegisterLanes = __BIGGEST_ALIGNMENT__ / sizeof(float);
constexpr size_t kBlockRows = 4;
constexpr size_t kBlockVectors = 2;
constexpr size_t kBlockColumns = kBlockVectors * kRegisterLanes;
static_assert(kTileRows % kBlockRows == 0 && kTileColumns % kBlockColumns == 0);

using Register [[gnu::vector_size(kRegisterLanes * sizeof(float)), gnu::aligned(sizeof(float))]] = float;

size_t padded(size_t count) { return (count + kTileColumns - 1) / kTileColumns * kTileColumns; }

void add_block(const float* left, const float* right, size_t width, size_t clips, double* sums) {
    Register block[kBlockRows][kBlockVectors] = {};
    for (size_t clip = 0; clip < clips; ++clip, left += width, right += width) {
        for (size_t row = 0; row < kBlockRows; ++row) {
            for (size_t v = 0; v < kBlockVectors; ++v)
                block[row][v] += left[row] * reinterpret_cast<const Register*>(right)[v];
        }
    }
    for (size_t row = 0; row < kBlockRows; ++row) {
        for (size_t v = 0; v < kBlockVectors; ++v) {
            for (size_t lane = 0; lane < kRegisterLanes; ++lane)
                sums[row * width + v * kRegisterLanes + lane] += block[row][v][lane];
        }
    }
}

void add_tile(const float* left, const float* right, size_t width, size_t clips, double* sums) {
    for (size_t row = 0; row < kTileRows; row += kBlockRows) {
        for (size_t column = 0; column < kTileColumns; column += kBlockColumns)
            add_block(left + row, right + column, width, clips, sums + row * width + column);
    }
}

}  // namespace

extern "C" {

void weighted_ramp_sums(const Rows<float>* clips, const Ramps* ramps, const float* weights, double* sums) {
    std::vector<float> values(padded(ramps->count));
    std::vector<float> all_weights(values.size());
    std::copy_n(weights, ramps->count, all_weights.begin());
    for (size_t clip = 0; clip < clips->count; ++clip) {
        ramps->evaluate((*clips)[clip], values.data());
        std::array<float, kLanes> lanes{};
        for (size_t k = 0; k < values.size(); k += kLanes) {
            for (size_t lane = 0; lane < kLanes; ++lane) lanes[lane] += values[k + lane] * all_weights[k + lane];
        }
        sums[clip] = 0;
        for (const float lane : lanes) sums[clip] += lane;
    }
}

// From each clip's residual and curvature, adds to the gradient and sets the Hessian with respect to the weights.
void ramp_derivatives(const Rows<float>* clips, const Ramps* ramps, const double* residuals, const double* curvatures,
                      double* gradient, double* hessian) {
    const size_t width = padded(ramps->count);
    std::vector<float> values(kBatch * width);
    std::vector<float> weighted(values.size());
    std::vector<double> upper(width * width);
    for (size_t first = 0; first < clips->count; first += kBatch) {
        const size_t batch = std::min(kBatch, clips->count - first);
        for (size_t clip = 0; clip < batch; ++clip) {
            float* row = &values[clip * width];
            ramps->evaluate((*clips)[first + clip], row);
            const auto curvature = static_cast<float>(curvatures[first + clip]);
            for (size_t k = 0; k < ramps->count; ++k) gradient[k] += residuals[first + clip] * row[k];
            for (size_t k = 0; k < ramps->count; ++k) weighted[clip * width + k] = curvature * row[k];
        }
        for (size_t column = 0; column < width; column += kTileColumns) {
            for (size_t row = 0; row < column + kTileColumns; row += kTileRows) {
                add_tile(&weighted[row], &values[column], width, batch, &upper[row * width + column]);
            }
        }
    }
    for (size_t row = 0; row < ramps->count; ++row) {
        for (size_t column = 0; column < ramps->count; ++column) {
            hessian[row * ramps->count + column] = upper[std::min(row, column) * width + std::max(row, column)];
        }
    }
}

// Adds each clip's residual and curvature to histograms[feature][bin].
void add_to_histograms(const Rows<uint8_t>* bins, size_t bin_count, const double* residuals, const double* curvatures,
                       std::array<double, 2>* histograms) {
    for (size_t clip = 0; clip < bins->count; ++clip) {
        const uint8_t* row = (*bins)[clip];
        const double residual = residuals[clip];
        const double curvature = curvatures[clip];
        for (size_t feature = 0; feature < bins->columns; ++feature) {
            std::array<double, 2>& cell = histograms[feature * bin_count + row[feature]];
            cell[0] += residual;
            cell[1] += curvature;
        }
    }
}

// The number of a feature's edges that lie below each of its values, [clip][feature].
void assign_bins(const Rows<float>* clips, const float* edges, size_t edge_count, uint8_t* __restrict bins) {
    const size_t columns = clips->columns;
    for (size_t clip = 0; clip < clips->count; ++clip, bins += columns) {
        const float* row = (*clips)[clip];
        for (size_t edge = 0; edge < edge_count; ++edge) {
            for (size_t feature = 0; feature < columns; ++feature)
                bins[feature] += edges[edge * columns + feature] < row[feature];
        }
    }
}
}

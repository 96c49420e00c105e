// The ring in which a feature keeps a row of values per frame, and the statistics that sum a clip of them up.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/arena.h"
#include "base/simd.h"
#include "mi/features/feature_config.h"
#include "mi/vector_math.h"

namespace tav::mi {

// Where the three statistics of neighbouring columns go.
struct StatisticsOut {
    float* mean;
    float* deviation;
    float* recent_deviation;  // null: not wanted

    // One statistic after the other, each for `columns` columns.
    static StatisticsOut packed(float* out, uint32_t columns) { return {out, out + columns, out + 2 * columns}; }

    void scale(uint32_t first, uint32_t count, float gain) const {
        for (float* statistic : {mean, deviation, recent_deviation}) mi::scale({statistic + first, count}, gain);
    }
};

// The rows of one clip, oldest first.
template <uint32_t Width>
struct Clip {
    using Row = std::array<float, Width>;

    uint32_t frames;
    ClipWindows windows;
    std::array<Row, kMaxClipFrames> rows;

    template <uint32_t First = 0, uint32_t Count = Width>
    void summarise(StatisticsOut out) const {
        static_assert(First + Count <= Width);
        summarise_columns<Count>(out, [](const float* row, auto load) { return load(row + First); });
    }

    // The same for the differences from each of `Count` columns to the next one.
    template <uint32_t First, uint32_t Count>
    void summarise_steps(StatisticsOut out) const {
        static_assert(First + Count < Width);
        summarise_columns<Count>(out,
                                 [](const float* row, auto load) { return load(row + First + 1) - load(row + First); });
    }

    // out[frame] = value_of(row)
    template <typename ValueOf>
    Values gather(float* out, ValueOf value_of) const {
        std::transform(rows.begin(), rows.begin() + frames, out, value_of);
        return {out, frames};
    }

private:
    static void put(float value, float* to) { *to = value; }
    static void put(F4 values, float* to) { values.store(to); }

    // Four columns at a time, so that each sum keeps its order; the last group may overlap the one before.
    template <uint32_t Count, typename Read>
    void summarise_columns(StatisticsOut out, Read read) const {
        if constexpr (Count < kLanes) {
            for (uint32_t column = 0; column < Count; ++column) {
                summarise_at(column, out, read, [](const float* at) { return *at; });
            }
        } else {
            for (uint32_t column = 0; column < Count; column += kLanes) {
                summarise_at(std::min(column, Count - kLanes), out, read, [](const float* at) { return F4::load(at); });
            }
        }
    }

    template <typename Read, typename Load>
    void summarise_at(uint32_t column, StatisticsOut out, Read read, Load load) const {
        const auto value_at = [&](uint32_t frame) { return read(rows[frame].data() + column, load); };
        const auto whole = moments(frames, windows.whole, value_at);
        put(whole.mean, out.mean + column);
        put(whole.deviation, out.deviation + column);
        if (out.recent_deviation == nullptr) return;
        put(moments(frames, windows.recent, value_at).deviation, out.recent_deviation + column);
    }
};

// The ring is as long as a clip. The feature manager asks for a clip when the write index has come round to the read
// index: first when the rows from the start frame on are written, then after every hop.
template <uint32_t Width>
class History {
public:
    using Row = std::array<float, Width>;

    void init(const tav_gmx_pvt_mi_feature_config& config) {
        length_ = config.clip_frames;
        hop_ = config.clip_hop;
        windows_ = config.windows;
        reset(config.clip_start_frame);
    }

    void reset(uint32_t start_frame) {
        reset_without_mirror(start_frame);
        needs_mirror_ = start_frame <= length_ / 2;
    }

    void reset_without_mirror(uint32_t start_frame) {
        for (Row& row : rows_) row.fill(0.0f);
        write_index_ = start_frame < length_ ? start_frame : 0;
        read_index_ = 0;
        needs_mirror_ = false;
    }

    void push(const Row& row) {
        rows_[write_index_] = row;
        if (++write_index_ >= length_) write_index_ = 0;
    }

    const Row& newest() const { return rows_[(write_index_ == 0 ? length_ : write_index_) - 1]; }

    // In the order of the ring, not of time.
    std::span<const Row> rows() const { return {rows_.data(), length_}; }

    uint32_t hop() const { return hop_; }

    // Copies the finished clip out and moves on by a hop.
    void take_clip(Clip<Width>& clip) {
        if (needs_mirror_) mirror_first_half();
        clip.frames = length_;
        clip.windows = windows_;
        std::rotate_copy(rows_.begin(), rows_.begin() + read_index_, rows_.begin() + length_, clip.rows.begin());
        read_index_ = length_ == 0 ? 0 : (read_index_ + hop_) % length_;
    }

    // For scratch of bytes_for<Clip<Width>>().
    const Clip<Width>& take_clip(void* scratch) {
        Clip<Width>& clip = *Arena(scratch).take<Clip<Width>>();
        take_clip(clip);
        return clip;
    }

private:
    // A first clip that is half empty is filled with its own reflection.
    void mirror_first_half() {
        for (uint32_t row = hop_; row + length_ / 2 < length_; ++row) rows_[row] = rows_[length_ - 1 - row];
        needs_mirror_ = false;
    }

    std::array<Row, kMaxClipFrames> rows_;
    uint32_t length_;
    uint32_t hop_;
    uint32_t write_index_;
    uint32_t read_index_;
    bool needs_mirror_;
    ClipWindows windows_;
};

// The part of a feature's init that all share: a state of zeros, with its `history` set up.
template <typename State>
State* make_feature(void* memory, const tav_gmx_pvt_mi_feature_config& config) {
    auto* state = make_in<State>(memory);
    state->history.init(config);
    return state;
}

}  // namespace tav::mi

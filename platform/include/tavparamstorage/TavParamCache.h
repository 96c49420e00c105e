// Stand-in: the last values of each processing parameter.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class TavParamCache {
public:
    void set(int32_t id, const int32_t* values, int32_t count);

    // `count` is the room in `values` on entry and the stored count on return.
    // 0, -ENOENT for an id that was never set, or -EINVAL when the room is too small.
    int32_t get(int32_t id, int32_t* values, int32_t* count) const;

    // Pairs of id and values, by ascending id.
    auto begin() const { return mValues.begin(); }
    auto end() const { return mValues.end(); }
    bool isEmpty() const { return mValues.empty(); }

private:
    std::map<int32_t, std::vector<int32_t>> mValues;
};

// Stand-in: a growing array.
#pragma once

#include <cstddef>
#include <vector>

namespace android {

template <typename T>
class Vector {
public:
    size_t size() const { return mItems.size(); }
    const T* array() const { return mItems.data(); }

    void add(const T& item) { mItems.push_back(item); }
    void appendArray(const T* items, size_t count) { mItems.insert(mItems.end(), items, items + count); }
    void clear() { mItems.clear(); }

private:
    std::vector<T> mItems;
};

}  // namespace android

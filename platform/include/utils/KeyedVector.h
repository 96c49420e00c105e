// Stand-in: a map that is kept in the order of its keys and walked by index.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace android {

template <typename Key, typename Value>
class KeyedVector {
public:
    size_t size() const { return mItems.size(); }
    bool isEmpty() const { return mItems.empty(); }
    const Key& keyAt(size_t index) const { return mItems[index].first; }
    const Value& valueAt(size_t index) const { return mItems[index].second; }

    // Negative when the key is missing.
    ssize_t indexOfKey(const Key& key) const {
        const auto place = placeOf(key);
        return place != mItems.end() && place->first == key ? place - mItems.begin() : -1;
    }

    // Replaces the value of a key that is there already.
    void add(const Key& key, const Value& value) {
        if (const ssize_t index = indexOfKey(key); index >= 0) {
            mItems[index].second = value;
        } else {
            mItems.insert(placeOf(key), {key, value});
        }
    }

    void clear() { mItems.clear(); }

private:
    using Item = std::pair<Key, Value>;

    auto placeOf(const Key& key) const { return std::ranges::lower_bound(mItems, key, {}, &Item::first); }

    std::vector<Item> mItems;
};

}  // namespace android

#pragma once
// Pools whose places are reused: a gone item gives its index back to a free list, and the next
// new item takes the last one given back before the pool grows.
#include <cstdint>
#include <vector>

namespace eng {

template <typename Pool> uint32_t takeFreePlace(std::vector<uint32_t>& free, Pool& pool) {
    if (free.empty()) {
        pool.emplace_back();
        return static_cast<uint32_t>(pool.size() - 1);
    }
    const uint32_t place = free.back();
    free.pop_back();
    return place;
}

} // namespace eng

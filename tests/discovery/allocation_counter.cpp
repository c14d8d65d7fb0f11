/*
 * Replaces the plain global operator new and delete with malloc and free, raising a shared count
 * before memory is requested, so failed requests count too.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace kv::discovery::testing {
std::atomic<long> allocations{0};
std::atomic<std::size_t> largestAllocation{0};
}  // namespace kv::discovery::testing

void* operator new(std::size_t n) {
    ++kv::discovery::testing::allocations;
    if (n > kv::discovery::testing::largestAllocation.load()) {
        kv::discovery::testing::largestAllocation = n;
    }
    // malloc(0) may return null, which would throw here, so an empty request takes one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

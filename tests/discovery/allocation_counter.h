#pragma once
// Counts every allocation of the process through replaced global operator new/delete
// (defined in allocation_counter.cpp; link it only into a test binary of its own).

#include <atomic>
#include <cstddef>

namespace kv::discovery::testing {

extern std::atomic<long> allocations;
extern std::atomic<std::size_t> largestAllocation;

}  // namespace kv::discovery::testing

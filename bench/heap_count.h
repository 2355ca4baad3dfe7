#pragma once
// The heap allocations the benchmark process has made so far (counted in sim_bench.cpp, which
// replaces the global operator new for all of them).
#include <cstdint>

uint64_t heapAllocationsSoFar();

#pragma once
// The heap allocations the process has made so far. A binary that links heap_count.cpp counts
// every allocation through its own global operator new.
#include <cstdint>

uint64_t heapAllocationsSoFar();
uint64_t heapBytesSoFar();

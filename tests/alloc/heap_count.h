#pragma once
// The heap allocations the process has made so far, and the bytes it holds now. A binary that
// links heap_count.cpp counts every allocation and release through its own global operator new
// and delete.
#include <cstdint>

uint64_t heapAllocationsSoFar();
uint64_t heapBytesSoFar();
// Bytes of the blocks allocated through operator new and not yet released, as the C library
// sizes them.
uint64_t heapBytesInUse();

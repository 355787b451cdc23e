// Counts the heap allocations a thread makes, for tests that check real-time code allocates
// nothing. The test binary's operator new and delete are replaced to do the counting.
#pragma once

#include <cstddef>

namespace probe {

// Starts or stops counting the calling thread's allocations.
void countAllocationsOnThisThread(bool on);
// Allocations counted on every thread since the start of the program.
std::size_t countedAllocations();

}  // namespace probe

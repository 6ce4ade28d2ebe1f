#pragma once
// Counts heap allocations made through operator new in this process (the benchmarks replace the global
// operator new). Wrap the measured region: AllocScope s; ...; s.Count().

#include <cstdint>

namespace benchsupport {

/// Allocations through operator new since the process started.
uint64_t AllocationCount();

struct AllocScope {
    uint64_t start = AllocationCount();
    uint64_t Count() const { return AllocationCount() - start; }
};

} // namespace benchsupport

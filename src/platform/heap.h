// The heap budget. Allocations that the suite makes on its heap go through
// here; they return nothing when the budget (KOR_HEAP, default 64 MiB) is spent
// or when the fault injector says so.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

void* GetMem(size_t size);          // nullptr on failure (after calling the failure hook)
void FreeMem(void* block, size_t size);
int64_t MaxAvail();                 // largest free block
int64_t MemAvail();                 // all free memory
int64_t HeapBudget();
void SetHeapBudget(int64_t bytes);  // tests

// Called with the size of every failed allocation of a non-zero size.
using HeapFailureHook = void (*)(size_t size);
void SetHeapFailureHook(HeapFailureHook hook);

}  // namespace platform

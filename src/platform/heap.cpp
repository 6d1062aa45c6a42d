/*
 * Wraps malloc and free with a byte count held against a budget. GetMem asks the fault injector
 * first, then the budget, then the host, and a refusal at any stage goes through Fail.
 */
#include "platform/heap.h"

#include <cstdlib>

#include "platform/fault.h"

namespace platform {

namespace {

// The budget and what is allocated from it.
struct HeapState {
  int64_t budget = 64 * 1024 * 1024;
  int64_t used = 0;
  HeapFailureHook hook = nullptr;
} g_heap;

void* Fail(size_t size) {
  if (size != 0 && g_heap.hook != nullptr) g_heap.hook(size);
  return nullptr;
}

}  // namespace

void* GetMem(size_t size) {
  if (FaultCheck(FaultOp::Alloc) != 0) return Fail(size);
  if (static_cast<int64_t>(size) > g_heap.budget - g_heap.used) return Fail(size);
  // A zero-size request still gets a real block, counted as 0 bytes.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return Fail(size);
  g_heap.used += static_cast<int64_t>(size);
  return block;
}

// The size must be the one given to GetMem, since the block does not record it.
void FreeMem(void* block, size_t size) {
  if (block == nullptr) return;
  std::free(block);
  g_heap.used -= static_cast<int64_t>(size);
  if (g_heap.used < 0) g_heap.used = 0;
}

int64_t MaxAvail() { return g_heap.budget > g_heap.used ? g_heap.budget - g_heap.used : 0; }
int64_t MemAvail() { return MaxAvail(); }
int64_t HeapBudget() { return g_heap.budget; }
void SetHeapBudget(int64_t bytes) { g_heap.budget = bytes; }
void SetHeapFailureHook(HeapFailureHook hook) { g_heap.hook = hook; }

}  // namespace platform

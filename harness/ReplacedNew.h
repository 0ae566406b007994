// Every form of operator new and delete, replaced, with hooks the program
// defines: plain and array, throwing and nothrow, default and over-aligned,
// and every sized and nothrow delete, so a test can fail any allocation the
// module makes, whatever form it asks in, and a benchmark can count them. A
// module file loaded into a program that exports its symbols binds to these
// too. Linked as objects (an OBJECT library), so that the replacement is
// part of the program whoever calls it first.
#pragma once

#include <cstddef>

namespace curvetally::harness {

// One block as operator new was asked for it.
struct BlockRequest {
  std::size_t size;
  bool nothrowForm;    // new (std::nothrow): null on failure; otherwise std::bad_alloc
  bool arrayForm;      // new[]
  bool overAligned;    // with std::align_val_t
  const void* caller;  // the return address of the operator new call
};

// Defined by each program that links the replacement, which calls them for
// every block. Asked before a block is allocated: false makes a nothrow form
// return null and a throwing one throw std::bad_alloc, as an exhausted heap
// does.
bool AllocationAllowed(const BlockRequest& request);
// After a block is allocated. Its answer is kept with the block and handed
// back when the block is released: whether the program counts it.
bool BlockAllocated(const BlockRequest& request);
void BlockReleased(std::size_t size, bool counted);

}  // namespace curvetally::harness

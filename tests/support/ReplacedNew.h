// The program's array and over-aligned forms of operator new and delete,
// replaced, with hooks the program defines: the module allocates only
// through the nothrow forms, so a test can fail its allocations and a
// benchmark can count them. A module file loaded into a program that exports
// its symbols binds to these too. Linked as objects (an OBJECT library), so
// that the replacement is part of the program whoever calls it first.
#pragma once

#include <cstddef>

namespace curvetally::testing {

// Defined by each program that links the replacement, which calls them for
// every block of the forms it replaces. Asked before a block is allocated:
// false makes a nothrow form return null and another throw.
bool AllocationAllowed(std::size_t size, bool nothrowForm);
// After a block is allocated, and when it is released.
void BlockAllocated(std::size_t size, bool nothrowForm);
void BlockReleased(std::size_t size, bool nothrowForm);

}  // namespace curvetally::testing

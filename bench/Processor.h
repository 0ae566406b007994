// What the benchmark ran on, for the head of its table.
#pragma once

#include <string>

namespace curvetally::bench {

// The processor's brand string, family and model, as cpuid reports them.
std::string ProcessorName();
// The vector features the kernels care about that this processor has.
std::string ProcessorFeatures();

}  // namespace curvetally::bench

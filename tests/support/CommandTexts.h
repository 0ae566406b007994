// The texts a host sees the command show, written here by hand once for
// every test: never read from the module's sources, so a changed text in the
// module fails the tests that hold it.
#pragma once

namespace curvetally::testing {

inline constexpr const char* kTitle = "Total length of curves:";
inline constexpr const char* kEditRefused = "not measured: the host refused the mesh edit";
inline constexpr const char* kOutOfMemory = "not measured: out of memory";
inline constexpr const char* kBadPointList = "not measured: the host gave a curve with a bad point list";
inline constexpr const char* kNoPosition = "not measured: the host gave no position for a point of a curve";
inline constexpr const char* kNotFinite = "not measured: the total is not a finite number";

// The eight services the command insists on, in the order it asks for them.
inline constexpr const char* kRequiredServices[] = {
    "LWM: Dynamic Monitor", "LWM: State Query 3", "Surface Functions", "LWM: Font List",
    "Host Display Info",    "File Request",       "Info Messages 2",   "Directory Info",
};

}  // namespace curvetally::testing

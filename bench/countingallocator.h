#pragma once

#include <cstddef>

// Counts the heap of the whole process (every malloc, free and their kin, C++ and
// libraries alike) while a measurement runs, so a benchmark can report the peak a
// piece of work reaches. Outside a measurement the only cost is one flag test per call.
namespace countingallocator {

// Starts counting from zero. One measurement at a time.
void start();
// Ends the measurement: the highest heap use above the level at start(), in bytes.
// Memory freed during the measurement that was taken before it counts against it.
[[nodiscard]] std::size_t stop();
// The heap use above the level at start() right now.
[[nodiscard]] std::ptrdiff_t current();

} // namespace countingallocator

#pragma once

// Where a run draws the tags that tell its temporary files from another
// run's, behind an interface beside the clock, so that a test can choose
// the names a run tries.
#include <cstdint>

namespace halvex {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A number no other run is likely to draw at the same moment, and not
  // the one this source drew last. Cannot fail.
  virtual std::uint32_t Draw() = 0;
};

// This process's id and the system's finest clock, mixed: runs started
// one after another, or at the same moment, or in the same process, draw
// different numbers. Not for secrets: a tag only has to differ.
RandomSource& SystemRandomSource();

}  // namespace halvex

#pragma once

#include <string>
#include <vector>

#include "bench/common/native_path.h"

namespace bench {

// One program to measure: a short label for the table, and its command:
// the program and its arguments.
struct Subject {
  NativePath label;
  std::vector<NativePath> command;
};

// Reads "<label> <program> [arguments...] -- <label> <program> [...]" from
// argv[first] on. A subject with no program is left out.
template <typename Char>
std::vector<Subject> ParseSubjects(int argc, Char** argv, int first) {
  std::vector<Subject> subjects;
  Subject current;
  auto finish = [&] {
    if (current.command.size() > 0) subjects.push_back(current);
    current = Subject();
  };
  for (int i = first; i < argc; ++i) {
    const NativePath argument = argv[i];
    if (argument == BENCH_NATIVE("--")) {
      finish();
    } else if (current.label.empty()) {
      current.label = argument;
    } else {
      current.command.push_back(argument);
    }
  }
  finish();
  return subjects;
}

// A label as the result lines print it; labels are plain ASCII words.
inline std::string LabelText(const NativePath& label) {
  std::string text;
  for (const auto c : label) text += static_cast<char>(c);
  return text;
}

// The order of the subjects in round `round`: forwards, then backwards, so
// that neither always runs first after the other.
inline std::vector<size_t> InterleavedOrder(size_t count, int round) {
  std::vector<size_t> order;
  for (size_t i = 0; i < count; ++i) order.push_back(round % 2 == 0 ? i : count - 1 - i);
  return order;
}

}  // namespace bench

#pragma once

#include <string>
#include <vector>

#include "console/command_line.h"

namespace halvex::console {

// The help's lines as the program prints them: HelpText cut at each "\n".
inline std::vector<std::string> HelpLines() {
  std::vector<std::string> lines;
  const std::string help = HelpText();
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    if (end == std::string::npos) end = help.size();
    lines.push_back(help.substr(start, end - start));
  }
  return lines;
}

}  // namespace halvex::console

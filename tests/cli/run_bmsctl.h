#pragma once
// Runs bmsctl in-process and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace bms::test {

struct Outcome {
  int code;
  std::string out, err;
};

inline Outcome bmsctl(std::vector<std::string> words) {
  std::ostringstream out, err;
  const int code = bms::cli::run(words, out, err);
  return {code, out.str(), err.str()};
}

} // namespace bms::test

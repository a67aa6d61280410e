#pragma once
// The commands of bmsctl. JSON goes to `out`; an error is one line on `err` with exit code 2
// (1 when a module did not answer, 3 when poll could not log every record).

#include <ostream>
#include <string>
#include <vector>

namespace bms::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoAnswer = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitNotLogged = 3; // poll: a record could not be logged

int run(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

} // namespace bms::cli

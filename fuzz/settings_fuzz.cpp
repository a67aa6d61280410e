// Any bytes as ParaSeting.ini or BMSAdjust.ini, read from a file: the port settings, the serial
// list and the current-calibration points come from it. Nothing may crash, a profile written back
// reads the same, and the serial list written back reads back entry for entry (line breaks inside
// an entry become blanks). Values are written as they are, as the profile functions write them, so
// an entry with blanks at either end or enclosed in quotes is read back trimmed or unquoted: those
// are left out of the comparison.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/serial_number_list.h"
#include "calibration/calibration_grids.h"
#include "calibration/current_calibration.h"
#include "fuzz_file.h"
#include "link/port_settings.h"
#include "link/private_profile.h"

namespace {

bool readsBackAsItself(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool quoted = s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
  return !s.empty() && !blank(s.front()) && !blank(s.back()) && !quoted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bms;
  const auto& path = fuzz::scratchFile("ParaSeting.ini");
  fuzz::writeFile(path, data, size);
  link::PrivateProfile profile(path);
  if (profile.problem() && size <= link::PrivateProfile::kMaxFileSize && !std::memchr(data, 0, size)) std::abort();

  const std::string text = profile.serialise();
  link::PrivateProfile again;
  again.parse(text);
  if (again.serialise() != text) std::abort();

  link::PortSettings::read(profile);
  calibration::CalibrationGrids grids;
  calibration::loadReferencePoints(grids, profile, calibration::kEdition3U);
  calibration::loadReferencePoints(grids, profile, calibration::kEditionBms);

  app::SerialNumberList list;
  list.load(profile);
  link::PrivateProfile stored = again;
  list.store(stored);
  app::SerialNumberList back;
  back.load(stored);
  for (std::size_t n = 1; n <= app::SerialNumberList::kEntries; ++n) {
    std::string expected = list.entry(n);
    std::replace_if(expected.begin(), expected.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (readsBackAsItself(expected) && back.entry(n) != expected) std::abort();
  }
  return 0;
}

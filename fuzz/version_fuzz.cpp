// Any bytes as Version.dat: the edition is its first byte, and choosing an edition rewrites that
// byte only. Nothing may crash and no other byte of the file may change.

#include <cstdlib>
#include <string>

#include "app/edition.h"
#include "fuzz_file.h"
#include "link/file_read.h"
#include "link/status_line.h"

namespace {

// Refuses every question and cancels every choice, so the edition runs with no user answers.
class SilentDialogs : public bms::app::Dialogs {
public:
  bool askYesNo(const bms::link::Message&) override { return false; }
  void inform(const bms::link::Message&) override {}
  std::optional<std::string> inputText(const bms::link::Message&, const bms::link::Message&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> chooseOpenFile(const bms::link::Message&, const bms::link::Message&,
                                                      const std::filesystem::path&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> chooseSaveFile(const bms::link::Message&, const bms::link::Message&,
                                                      const std::filesystem::path&) override {
    return std::nullopt;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bms;
  const auto& path = fuzz::scratchFile("Version.dat");
  fuzz::writeFile(path, data, size);
  SilentDialogs dialogs;
  app::Edition edition(path, dialogs);
  // Stays -1 unless load() reports calibration points. The check below demands the report for
  // editions 0 and 1 only.
  int points = -1;
  edition.loadCalibrationPoints = [&](int e) { points = e; };
  edition.load();
  // An empty file reads as edition 0.
  if (edition.value() != (size > 0 ? data[0] : 0)) std::abort();
  if (points != (edition.value() <= 1 ? edition.value() : -1)) std::abort();

  // The low bit of the last byte chooses edition 0 or 1; empty input chooses 0.
  const int chosen = size > 0 ? data[size - 1] & 1 : 0;
  link::StatusLine status;
  edition.select(chosen, false, status);
  // Reads one byte past the old size so a file that grew is caught. The file must keep its size,
  // or be 1 byte when it was empty, with only byte 0 replaced: 05 AA 01 becomes 01 AA 01.
  const auto after = link::readFilePart(path, 0, size + 1).bytes;
  if (after.size() != std::max<std::size_t>(size, 1) || static_cast<std::uint8_t>(after[0]) != chosen) std::abort();
  for (std::size_t i = 1; i < size; ++i)
    if (static_cast<std::uint8_t>(after[i]) != data[i]) std::abort();
  return 0;
}

// Any bytes as ParaRecord.dat: the settings page loads it, the module-number box lists it, and
// "Confirm" writes it back. Nothing may crash; the table holds exactly the bytes the file had
// (the rest keeps its values), and what "Confirm" saves is what the file then holds.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz_file.h"
#include "link/file_read.h"
#include "link/link_state.h"
#include "telemetry/para_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bms;
  const auto& path = fuzz::scratchFile("ParaRecord.dat");
  fuzz::writeFile(path, data, size);
  const telemetry::Inform ignore = [](const link::Message&) {};

  telemetry::ModuleTable table;
  telemetry::PollFileImage expected = telemetry::pollFileImage(table);
  std::memcpy(expected.data(), data, std::min(size, expected.size()));
  telemetry::ParallelSettings page(path);
  page.loadPollSettings(table, ignore);
  if (telemetry::pollFileImage(table) != expected) std::abort();

  const auto numbers = page.enterModuleNumberBox(table, ignore);
  int previous = 0;
  for (const std::string& number : numbers) {
    const int module = std::stoi(number);
    if (module <= previous || !table.present(module - 1)) std::abort();
    previous = module;
  }

  link::LinkState link;
  if (page.save(table, link, ignore).saved) {
    const auto written = link::readFilePart(path, 0, telemetry::kPollFileSize);
    const auto image = telemetry::pollFileImage(table);
    if (written.bytes.size() != image.size() || !std::equal(image.begin(), image.end(), written.bytes.begin()))
      std::abort();
  }
  return 0;
}

// Any bytes as the text of a coefficient file, in both layouts. Nothing may crash, and values that
// load must come back unchanged when written and read again.

#include <cstdlib>
#include <string_view>

#include "calibration/kb_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bms::calibration;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const Layout layout : {Layout::SixPoint, Layout::FivePoint}) {
    const auto values = parseKb(text, layout);
    if (!values) continue;
    const auto again = parseKb(formatKb(*values, layout), layout);
    if (!again || *again != *values) std::abort();
  }
  return 0;
}

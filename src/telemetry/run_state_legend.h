#pragma once
// The colour legend of the run-state page (also shown below the telemetry page): what each
// background colour of a battery picture means. The discharge sample is a lighter tone than the
// discharge colour of the gauges; both are the designed values.

#include <array>
#include <string_view>

#include "link/colour.h"
#include "link/message.h"

namespace bms::telemetry {

struct LegendEntry {
  std::string_view label;
  link::Colour colour;
};

inline constexpr std::string_view kLegendCaption = BMS_TR("Meaning Of Color For Runing State Of Battery:");

inline constexpr std::array<LegendEntry, 7> kLegendEntries{{
    {BMS_TR("Charge:"), 0x80D98D},
    {BMS_TR("Discharge:"), 0xFFFF53},
    {BMS_TR("     Full:"), 0x80FF00},
    {BMS_TR("     Idle:"), 0xF1D2B4},
    {BMS_TR(" Alarm:"), 0xFFD0FF},
    {BMS_TR("       Prot/Fail:"), 0x6A6AFF},
    {BMS_TR(" Comm Fail:"), 0xB0ACB9},
}};

} // namespace bms::telemetry

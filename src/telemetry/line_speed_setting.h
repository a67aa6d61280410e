#pragma once
// "As fast as the line allows": parallel polling asks the present modules back to back, the next
// request leaving as soon as the previous answer is stored or given up, instead of one request per
// multi-module period. Off by default. Kept in ParaSeting.ini, section [Polling], key LineSpeed
// (1 on, 0 off), so that ParaRecord.dat keeps its 264 bytes.

#include <string_view>

#include "link/message.h"
#include "link/private_profile.h"

namespace bms::telemetry {

namespace line_speed {
inline constexpr std::string_view kSection = "Polling";
inline constexpr std::string_view kKey = "LineSpeed";
inline constexpr std::string_view kCaption = BMS_TR("As fast as the line allows");
} // namespace line_speed

bool readLineSpeed(const link::PrivateProfile& settings);
void writeLineSpeed(link::PrivateProfile& settings, bool on);

} // namespace bms::telemetry

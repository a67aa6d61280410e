#pragma once
// bmsctl version: a module's firmware version; and the fields `decode` adds for a 0x86 answer.

#include <QJsonObject>
#include <cstdint>
#include <ostream>
#include <span>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kVersionHelp;

int versionCommand(const Arguments& a, std::ostream& out, std::ostream& err);

// The version grid's labels with the texts the window shows: "MAIN VERSION", "HYP-VERSION",
// "EDIT VERSION", "EDIT TIME", and for the long form "HARDWARE VERSION", "FUNCTION VERSION".
void addVersionFields(QJsonObject& o, std::span<const std::uint8_t> frame);

} // namespace bms::cli

#pragma once
// The way out of a port that does not open, added to the system's reason: the group that may open
// it and how to join it, the program that holds it, and the programs that take USB serial adapters
// as they are plugged in (ModemManager probes them for a few seconds; brltty takes some for braille
// displays). Each text is a template whose %1 is what was said before it, ended by a full stop, so
// that a reason gains one sentence at a time; bmsctl prints them, the window translates them.

#include <cstdint>
#include <string>
#include <string_view>

#include "link/message.h"

namespace bms::serial {

namespace port_advice {
inline constexpr std::string_view kJoinGroup =
    BMS_TR("%1 Only members of group %2 may open it: run sudo usermod -aG %2 $USER, then log out and log in again.");
inline constexpr std::string_view kLogInAgain =
    BMS_TR("%1 This user was added to group %2 after logging in: log out and log in again.");
inline constexpr std::string_view kOwnerOnly = BMS_TR("%1 Only its owner %2 may open it.");
inline constexpr std::string_view kInUse = BMS_TR("%1 It is in use by %2.");
inline constexpr std::string_view kModemManager =
    BMS_TR("%1 ModemManager probes serial adapters for a few seconds after they are plugged in: wait and try again, "
           "and install the udev rule that makes it leave them alone (see the README).");
inline constexpr std::string_view kBrltty =
    BMS_TR("%1 brltty is running and takes many USB serial adapters (CH340, CP210x) for braille displays: without a "
           "braille display, remove it (sudo apt remove brltty) and plug the adapter in again.");
} // namespace port_advice

// What the system says of a device this user may not open.
struct AccessFacts {
  std::string group;            // the device's group
  bool groupMayOpen = false;    // the group has read and write rights
  bool memberOfGroup = false;   // the user is listed in the group (or it is the user's own group)
  bool groupInSession = false;  // this process carries the group (it was there at the last login)
  std::string owner;            // the device's owner
};

// `reason` with the sentence that says how to get access.
link::Message accessAdvice(const link::Message& reason, const AccessFacts& facts);

// The programs that take serial adapters as they come, where they run: `reason` with their sentences.
link::Message takeoverAdvice(const link::Message& reason, bool modemManagerRuns, bool brlttyRuns);

// `reason` (the system's text of a failed open of `portName`) with the way out, where this system
// shows one: rights, a holder, a program that takes new adapters; else `reason` as it is.
link::Message explainOpenFailure(const std::string& portName, const link::Message& reason);

// A port lost `openForMs` after it opened: a USB adapter lost within seconds of opening gets the
// sentences of the programs that take new adapters, where they run.
link::Message explainLoss(const std::string& portName, const link::Message& reason, std::int64_t openForMs);

// Whether the name stands for a USB serial adapter (ttyUSB*, ttyACM*, /dev/serial/...).
bool looksLikeUsbAdapter(const std::string& portName);

} // namespace bms::serial

#pragma once
// How the forwarding of a station's Data.db stands, read from the file through a connection of its
// own: the rows waiting in the outbox per table, the record time of the oldest of them, and the
// times the forwarder keeps in Meta (last rows taken by the server, last failure and its reason, and
// whether the latest connection was encrypted).
// Works while another process logs into the same file: the file is in WAL mode, so this reader
// neither waits for the writer nor holds it up. Opens the file read-only and never creates it.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bms::fleet {

// Keys of Meta the forwarder keeps the state of its latest connection under.
inline constexpr std::string_view kMetaLink = "ForwardLink";                   // link_security.h's text
inline constexpr std::string_view kMetaLinkEncrypted = "ForwardLinkEncrypted"; // "1" or "0"

struct ForwardStatus {
  std::array<std::size_t, 3> waiting{};        // rows not yet on the server, by recordlog::LogTable
  std::optional<std::string> oldestWaiting;    // RecordTime of the oldest of them, "YYYY-MM-DD HH:MM:SS"
  std::optional<long long> oldestWaitingAgeS;  // seconds from that record time to now
  std::optional<std::string> lastForward;      // local time the server last took rows (or was found
                                               // reachable at start or after a failure), "... HH:MM:SS.mmm"
  std::optional<std::string> lastFailureTime;  // local time of the last failed round, the same way
  std::optional<std::string> lastFailure;      // and its reason
  std::optional<bool> encrypted;               // the latest connection's link (none yet: nothing)
  std::optional<std::string> link;             // and how far the server's certificate was checked

  std::size_t waitingRows() const { return waiting[0] + waiting[1] + waiting[2]; }
  // The last round failed: no rows were taken since the last failure.
  bool failing() const { return lastFailureTime && (!lastForward || *lastForward < *lastFailureTime); }
};

// Nothing, with `error` set, when the file is missing or cannot be read.
std::optional<ForwardStatus> readForwardStatus(const std::filesystem::path& database, std::string& error);

} // namespace bms::fleet

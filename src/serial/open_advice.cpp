/*
 * Extends the system's reason for a failed open or a lost port one sentence at a time.
 * explainOpenFailure stats the port on Linux: a missing USB-looking port gets the takeover
 * sentences, a denied access gets advice built from accessFacts, and a port others hold gets the
 * in-use sentence naming the holders portHolders finds. explainLoss adds takeover sentences only
 * for USB-looking ports lost within kJustOpenedMs. Each step passes the earlier message through
 * sentence so the templates chain; off Linux the open reason comes back unchanged.
 */
#include "serial/open_advice.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "serial/port_holders.h"

#ifdef __linux__
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bms::serial {

namespace {

// A user lost within this time of opening the port most likely met a program that takes new adapters.
constexpr std::int64_t kJustOpenedMs = 5000;

#ifdef __linux__
std::string groupName(gid_t gid) {
  const group* g = ::getgrgid(gid);
  // An id without an entry in the group database falls back to its number.
  return g ? g->gr_name : std::to_string(gid);
}

std::string userName(uid_t uid) {
  const passwd* p = ::getpwuid(uid);
  return p ? p->pw_name : std::to_string(uid);
}

AccessFacts accessFacts(const struct stat& st) {
  AccessFacts facts;
  facts.group = groupName(st.st_gid);
  facts.owner = userName(st.st_uid);
  // The group counts as able to open the device only with both read and write rights.
  facts.groupMayOpen = (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP);
  const uid_t uid = ::getuid();
  if (const passwd* me = ::getpwuid(uid)) {
    // Membership holds through the user's primary group or through the group's member list; the
    // loop stops at the first match.
    facts.memberOfGroup = me->pw_gid == st.st_gid;
    if (const group* g = ::getgrgid(st.st_gid))
      for (char** member = g->gr_mem; member && *member && !facts.memberOfGroup; ++member)
        facts.memberOfGroup = std::string(*member) == me->pw_name;
  }
  // The first getgroups call gives the count, the second fills the list; a failing call (-1) is
  // clamped to an empty list, so groupInSession then rests on the effective group alone.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  facts.groupInSession = ::getegid() == st.st_gid || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
  return facts;
}
#endif

// What was said so far, ended as a sentence, for the next sentence to follow.
link::Message sentence(const link::Message& said) {
  const std::string text = said.text();
  // Empty text or text already ending in '.' is returned as is, so no full stop is doubled.
  if (text.empty() || text.back() == '.') return said;
  // Untranslated text gains its full stop directly; translated text is wrapped in the "%1."
  // template so it stays translatable.
  if (!said.translated()) return link::Message::value(text + ".");
  return link::Message(BMS_TR("%1."), said);
}

} // namespace

link::Message accessAdvice(const link::Message& reason, const AccessFacts& facts) {
  // Owner-only rights come first, since joining the group would not help; a member whose session
  // lacks the group is told to log in again.
  if (!facts.groupMayOpen) return link::Message(port_advice::kOwnerOnly, sentence(reason), facts.owner);
  if (facts.memberOfGroup && !facts.groupInSession)
    return link::Message(port_advice::kLogInAgain, sentence(reason), facts.group);
  return link::Message(port_advice::kJoinGroup, sentence(reason), facts.group);
}

link::Message takeoverAdvice(const link::Message& reason, bool modemManagerRuns, bool brlttyRuns) {
  link::Message text = reason;
  // The ModemManager sentence comes before brltty's, each ending what precedes it.
  if (modemManagerRuns) text = link::Message(port_advice::kModemManager, sentence(text));
  if (brlttyRuns) text = link::Message(port_advice::kBrltty, sentence(text));
  return text;
}

bool looksLikeUsbAdapter(const std::string& portName) {
  const std::string name = std::filesystem::path(portName).filename().string();
  // For example "/dev/ttyACM0" matches by its file name, a /dev/serial/by-id link by its path
  // prefix.
  return name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0 || portName.rfind("/dev/serial/", 0) == 0;
}

link::Message explainOpenFailure(const std::string& portName, const link::Message& reason) {
#ifdef __linux__
  struct stat st {};
  if (::stat(portName.c_str(), &st) != 0) {
    // Only a missing (ENOENT) USB-looking port gets takeover advice; any other stat failure keeps
    // the reason alone.
    if (errno != ENOENT || !looksLikeUsbAdapter(portName)) return reason;
    return takeoverAdvice(reason, programRunning("ModemManager"), programRunning("brltty"));
  }
  // Only EACCES leads to access advice; other failures of access fall through to the holder
  // search.
  if (::access(portName.c_str(), R_OK | W_OK) != 0 && errno == EACCES) return accessAdvice(reason, accessFacts(st));
  const std::vector<PortHolder> holders = portHolders(portName);
  if (holders.empty()) return reason;
  const link::Message inUse(port_advice::kInUse, sentence(reason), holdersText(holders));
  // Here ModemManager counts only as one of the holders found, and brltty is never added.
  const bool modemManager =
      std::any_of(holders.begin(), holders.end(), [](const PortHolder& h) { return h.program == "ModemManager"; });
  return takeoverAdvice(inUse, modemManager, false);
#else
  (void)portName;
  return reason;
#endif
}

link::Message explainLoss(const std::string& portName, const link::Message& reason, std::int64_t openForMs) {
  // With kJustOpenedMs at 5000, a /dev/ttyUSB0 lost after 5000 ms gets the advice, one lost after
  // 5001 ms does not.
  if (openForMs > kJustOpenedMs || !looksLikeUsbAdapter(portName)) return reason;
  return takeoverAdvice(reason, programRunning("ModemManager"), programRunning("brltty"));
}

} // namespace bms::serial

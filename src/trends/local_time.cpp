/*
 * Converts between a civil date and time and a signed count of seconds with std::chrono's
 * calendar, applying no time zone. It also parses the accepted text forms by fixed character
 * positions.
 */
#include "trends/local_time.h"

#include <charconv>
#include <chrono>

namespace bms::trends {

namespace {

using namespace std::chrono;

// Reads exactly `digits` decimal digits at `at`.
std::optional<int> field(std::string_view text, std::size_t at, std::size_t digits) {
  // Each position is checked as a digit first, because from_chars alone would accept a leading
  // minus.
  if (at + digits > text.size()) return std::nullopt;
  for (std::size_t i = at; i < at + digits; ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int value = 0;
  const char* first = text.data() + at;
  const auto [ptr, ec] = std::from_chars(first, first + digits, value);
  if (ec != std::errc() || ptr != first + digits) return std::nullopt;
  return value;
}

} // namespace

std::int64_t localSeconds(const link::DateTime& t) {
  const sys_days date = year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
  return date.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

link::DateTime dateTimeOf(std::int64_t seconds) {
  // Floors the division for negative counts. For example, -1 gives day -1 and inDay 86399, which
  // is 23:59:59 of the day before.
  const sys_days date{days{seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400}};
  const std::int64_t inDay = seconds - date.time_since_epoch().count() * 86400LL;
  const year_month_day ymd{date};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(inDay / 3600),
          static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60)};
}

std::string databaseTimeText(std::int64_t seconds) { return link::dateTimeText(dateTimeOf(seconds)); }

std::optional<std::int64_t> parseLocalTime(std::string_view text) {
  const auto y = field(text, 0, 4), mo = field(text, 5, 2), d = field(text, 8, 2);
  // text[4] and text[7] are in range here, because the day field needs at least ten characters to
  // parse.
  if (!y || !mo || !d || text[4] != '-' || text[7] != '-') return std::nullopt;
  const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  if (!ymd.ok()) return std::nullopt;
  link::DateTime t{*y, *mo, *d, 0, 0, 0};
  if (text.size() > 10) {
    if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
    // HH:MM, HH:MM:SS or the record time's HH-MM-SS.
    const char separator = text.size() > 13 ? text[13] : ':';
    const auto h = field(text, 11, 2), mi = field(text, 14, 2);
    if (!h || !mi || (separator != ':' && separator != '-') || *h > 23 || *mi > 59) return std::nullopt;
    t.hour = *h;
    t.minute = *mi;
    // Exactly 16 characters is the HH:MM form; any other length past 10 must be the full 19.
    if (text.size() == 16) return localSeconds(t);
    const auto s = field(text, 17, 2);
    if (text.size() != 19 || text[16] != separator || !s || *s > 59) return std::nullopt;
    t.second = *s;
  }
  return localSeconds(t);
}

} // namespace bms::trends

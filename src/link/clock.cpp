#include "link/clock.h"

#include <cstdio>

namespace bms::link {

namespace {

// Writes `value` in `width` digits, zeros in front, as printf's "%0Nd" writes it; false (nothing
// written) when it does not fit, which no clock gives.
bool putDigits(char* at, int value, int width) {
  int limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  if (value < 0 || value >= limit) return false;
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return true;
}

// "YYYY-MM-DD", "hh:mm:ss" (or "hh-mm-ss") and both, written straight, as the logs write them for
// every line; printf only for a field that does not fit its digits.
std::string dateAndTime(const DateTime& t, bool date, bool time, char timeSeparator) {
  std::string text;
  if (date) text += "0000-00-00";
  if (date && time) text += ' ';
  if (time) text += std::string("00") + timeSeparator + "00" + timeSeparator + "00";
  char* at = text.data();
  bool fits = true;
  if (date) {
    fits = putDigits(at, t.year, 4) && putDigits(at + 5, t.month, 2) && putDigits(at + 8, t.day, 2);
    at += 11;
  }
  if (time && fits) fits = putDigits(at, t.hour, 2) && putDigits(at + 3, t.minute, 2) && putDigits(at + 6, t.second, 2);
  if (fits) return text;
  char buf[96];
  const char* format = !time ? "%04d-%02d-%02d" : !date ? "%02d%c%02d%c%02d" : "%04d-%02d-%02d %02d%c%02d%c%02d";
  if (!time)
    std::snprintf(buf, sizeof buf, format, t.year, t.month, t.day);
  else if (!date)
    std::snprintf(buf, sizeof buf, format, t.hour, timeSeparator, t.minute, timeSeparator, t.second);
  else
    std::snprintf(buf, sizeof buf, format, t.year, t.month, t.day, t.hour, timeSeparator, t.minute, timeSeparator,
                  t.second);
  return buf;
}

} // namespace

std::string dateText(const DateTime& t) { return dateAndTime(t, true, false, ':'); }

std::string timeText(const DateTime& t) { return dateAndTime(t, false, true, ':'); }

std::string dateTimeText(const DateTime& t) { return dateAndTime(t, true, true, ':'); }

std::string recordTimeText(const DateTime& t) { return dateAndTime(t, true, true, '-'); }

} // namespace bms::link

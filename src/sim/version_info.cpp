/*
 * Writes the version fields in fixed order, adding the two fixed-width texts only in the long
 * form.
 */
#include "sim/version_info.h"

#include "sim/byte_writer.h"

namespace bms::sim {

link::Bytes VersionInfo::encode(bool longForm) const {
  link::Bytes out;
  out.reserve(longForm ? kLongSize : kShortSize);
  putU16(out, main);
  putU16(out, sub);
  putU16(out, revision);
  putU16(out, year);
  putU8(out, month);
  putU8(out, day);
  if (longForm) {
    putText(out, hardware, 30);
    putText(out, function, 40);
  }
  return out;
}

} // namespace bms::sim

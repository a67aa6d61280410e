#pragma once
// What a station can tell about its link to the database server: whether it is encrypted and how
// far the server's certificate was checked, and why a connection or statement failed, in words a
// fleet administrator acts on ("the server's certificate is not trusted (CA FILE)") before libpq's
// own text. Never a password: libpq's texts hold none, and neither do ours.

#include <string>

#include "fleet/server_settings.h"

namespace bms::fleet {

struct LinkSecurity {
  bool encrypted = false;
  std::string text; // "encrypted (TLSv1.3), the server's certificate and host name verified against CA"
};

// For a connection that was made: `protocol` is libpq's TLS protocol, empty when not encrypted.
LinkSecurity describeLink(const ServerSettings& settings, const std::string& protocol);

// libpq's (or the server's) text of a failure, with the plain reason first where one is known.
// `station` is the name the rows carry.
std::string plainReason(const ServerSettings& settings, const std::string& station, const std::string& libpqText);

} // namespace bms::fleet

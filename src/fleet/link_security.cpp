/*
 * Turns a server connection's state into text for the operator. describeLink says whether the link
 * is encrypted and how far the server's certificate is checked under the effective SslMode.
 * plainReason puts a plain explanation, naming the setting or file to change, in front of a libpq
 * error message.
 */
#include "fleet/link_security.h"

#include <string_view>

namespace bms::fleet {

namespace {

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string loginText(const ServerSettings& settings) {
  // An empty user name yields phrases such as "the login of this user".
  return settings.user.empty() ? std::string("of this user") : "\"" + settings.user + "\"";
}

} // namespace

LinkSecurity describeLink(const ServerSettings& settings, const std::string& protocol) {
  const std::string mode = settings.effectiveSslMode();
  // An empty protocol counts as unencrypted. The mode shows which SslMode let that happen.
  if (protocol.empty()) return {false, "not encrypted (SslMode=" + mode + ")"};
  std::string text = "encrypted (" + protocol + "), ";
  // Any other mode, such as require or prefer, reads as encrypted with the certificate unchecked.
  if (mode == "verify-full")
    text += "the server's certificate and host name verified against " + settings.caFileText();
  else if (mode == "verify-ca")
    text += "the server's certificate verified against " + settings.caFileText() + ", its host name not checked";
  else
    text += "the server's certificate not verified (SslMode=" + mode + ")";
  return {true, text};
}

std::string plainReason(const ServerSettings& settings, const std::string& station, const std::string& libpqText) {
  const std::string& t = libpqText;
  std::string plain;
  // The tests run in order and the first match wins. A missing "root certificate file" is caught
  // before the broader "certificate file" test further down.
  if (has(t, "certificate verify failed"))
    plain = "the server's certificate is not trusted (" + settings.caFileText() + ")";
  else if (has(t, "does not match host name"))
    plain = "host name does not match the certificate";
  else if (has(t, "root certificate file") && has(t, "does not exist"))
    plain = "no CA file to check the server's certificate against: set SslRootCert in [Database]";
  else if (has(t, "server does not support SSL"))
    plain = "the server offers no encryption, and SslMode=" + settings.effectiveSslMode() + " asks for it";
  else if (has(t, "invalid sslmode value"))
    plain = "SslMode must be one of disable, allow, prefer, require, verify-ca, verify-full";
  else if (has(t, "certificate file") || has(t, "private key") || has(t, "alert unknown ca") ||
           has(t, "alert certificate required"))
    plain = "the client certificate was not accepted (SslCert, SslKey)";
  else if (has(t, "password authentication failed"))
    plain = "the server refused the login " + loginText(settings) + ": check its line in the password file";
  else if (has(t, "no password supplied"))
    plain = "no password for the login " + loginText(settings) +
            ": add a line to the password file (~/.pgpass or PGPASSFILE)";
  else if (has(t, "pg_hba.conf"))
    plain = "the server does not let the login " + loginText(settings) + " in from here (pg_hba.conf)";
  else if (has(t, "row-level security"))
    plain = "the server takes rows only under the station's login name, and these carry \"" + station +
            "\": set Station=" + (settings.user.empty() ? std::string("LOGIN") : settings.user) + " in [Database]";
  else if (has(t, "permission denied"))
    plain = "the login " + loginText(settings) + " may not add rows: make it a member of bms_station";
  // With no match, the libpq text is returned unchanged. Otherwise the plain reason comes first,
  // then ": ", then the original text.
  return plain.empty() ? t : plain + ": " + t;
}

} // namespace bms::fleet

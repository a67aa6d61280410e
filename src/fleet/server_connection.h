#pragma once
// A connection to the PostgreSQL server through libpq's asynchronous interface. Every wait (name
// lookup, connection, statement) is bounded by a deadline and ends within kSliceMs once the stop
// flag is set, so a server that accepts and never answers, or a host that never answers at all,
// holds the forwarder's thread only as long as it is given, and never holds up the end of the
// program.
//
// Belongs to one thread (the forwarder's); `stop` is set by the owner from any thread.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fleet/link_security.h"
#include "fleet/server_settings.h"

struct pg_conn;

namespace bms::fleet {

class ServerConnection {
public:
  static constexpr int kSliceMs = 50;

  explicit ServerConnection(const std::atomic<bool>& stop) : stop_(stop) {}
  ~ServerConnection() { close(); }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Connects within settings.connectTimeoutS seconds, with the settings' TLS; a failure's reason
  // comes in plain words first (link_security.h). `options` are server settings sent with the
  // connection ("-c statement_timeout=5000").
  bool open(const ServerSettings& settings, const std::string& options, std::string& error);
  bool isOpen() const { return connection_ != nullptr; }

  // A cheap check that the server is back: a connection and the question libpq asks first (whether
  // it speaks TLS), answered within `timeoutMs`. No login, no encryption, nothing on the server but
  // the answer. A frozen server accepts the connection and never answers.
  static bool probe(const ServerSettings& settings, int timeoutMs, const std::atomic<bool>& stop);
  // Of the open connection: encrypted or not, and how far the server's certificate was checked.
  const LinkSecurity& security() const { return security_; }
  void close();

  // Called on this thread when the server first sends something during open(): it is alive, however
  // long the rest of the connection takes.
  std::function<void()> onFirstAnswer;

  // Runs one statement with text parameters ($1, $2, ...; a null pointer stands for NULL) and waits
  // at most `timeoutMs` for its end. A failure closes a connection that broke or did not answer.
  // `firstValue`, when given, receives the first column of the first row the statement returns.
  bool exec(const std::string& sql, const std::vector<const char*>& params, int timeoutMs, std::string& error,
            std::string* firstValue = nullptr);

  // One row of a query's answer: its fields as text, nothing for NULL.
  using Row = std::vector<std::optional<std::string>>;
  // As exec, and every row the statement answers is given to `row`, in order.
  bool query(const std::string& sql, const std::vector<const char*>& params, int timeoutMs,
             const std::function<void(const Row&)>& row, std::string& error);

private:
  enum class Wait { Ready, TimedOut, Stopped, Failed };
  // Waits until the socket can be read (or written) or the deadline passes.
  Wait waitSocket(bool forWrite, long long deadlineMs, std::string& error);
  // A text for a wait that did not end with the socket ready.
  static std::string waitText(Wait wait, const std::string& what, int timeoutMs);

  const std::atomic<bool>& stop_;
  pg_conn* connection_ = nullptr;
  LinkSecurity security_;
};

} // namespace bms::fleet

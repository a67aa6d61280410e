/*
 * Connects to PostgreSQL through libpq's asynchronous calls, and probes whether a server answers
 * at all, with every wait cut into slices of kSliceMs so the stop flag and a deadline are checked
 * between them. A host name is first resolved on a detached thread by resolve(), and the addresses
 * it finds go to libpq as a hostaddr list, so libpq itself never blocks on a name server. open()
 * then drives PQconnectPoll through waitSocket(). query() sends one statement, flushes it and
 * drains every result, and exec() is query() keeping at most one value. A failed or timed-out wait
 * closes the connection, after which isOpen() reports false.
 */
#include "fleet/server_connection.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "fleet/link_security.h"

namespace bms::fleet {

namespace {

// Steady clock, so deadlines are not moved by changes to the wall clock; the values count from an
// arbitrary start and are only compared with one another.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// libpq's message on one line: its line breaks and indents become single blanks.
std::string trimmed(const char* text) {
  std::string s;
  // Example: "could not connect\n\tto server " becomes "could not connect to server": each run of
  // blanks becomes one space, and none is kept at the start or the end.
  for (const char* c = text ? text : ""; *c; ++c) {
    const bool blank = *c == '\n' || *c == '\t' || *c == ' ';
    if (!blank) s += *c;
    else if (!s.empty() && s.back() != ' ') s += ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A null or all-blank message still yields a text, so the error it fills is never empty.
  return s.empty() ? std::string("unknown server error") : s;
}

bool isNumericAddress(const std::string& host) {
  // Sized for an IPv6 address, the larger of the two, so either parse fits.
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The addresses of `host`, comma-separated as libpq's hostaddr takes them. The lookup runs on a
// thread of its own that is left to finish alone when the wait ends first: a name server that never
// answers holds no one.
struct Lookup {
  // Guards the fields below, which the lookup thread writes once and resolve() reads only after
  // finished turns true.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::string addresses;
  std::string error;
};

bool resolve(const std::string& host, long long deadlineMs, const std::atomic<bool>& stop, std::string& addresses,
             std::string& error) {
  // An empty host, a socket folder (leading '/') or a numeric address leaves addresses empty,
  // which open() takes as: pass the host to libpq as it is.
  if (host.empty() || host.front() == '/' || isNumericAddress(host)) {
    addresses.clear(); // libpq needs no lookup: a socket folder or an address
    return true;
  }
  // Shared rather than on the stack: the detached thread may write its result after resolve() has
  // returned, and whichever of the two owners finishes last frees it.
  auto lookup = std::make_shared<Lookup>();
  // host is captured by copy for the same reason.
  std::thread([lookup, host] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    std::string list;
    // On a failed lookup rc is nonzero and the loop never runs.
    for (addrinfo* a = found; rc == 0 && a; a = a->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const void* where = a->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
      if (!inet_ntop(a->ai_family, where, text, sizeof text)) continue;
      // An address whose text already appears in the list is not added again.
      if (list.find(text) != std::string::npos) continue;
      if (!list.empty()) list += ',';
      list += text;
    }
    if (found) freeaddrinfo(found);
    // The result is published under the lock before notifying, so the waiter cannot miss it
    // between its check of finished and its wait.
    std::lock_guard lock(lookup->mutex);
    lookup->finished = true;
    lookup->addresses = list;
    if (rc != 0) lookup->error = gai_strerror(rc);
    else if (list.empty()) lookup->error = "no address";
    lookup->done.notify_all();
  }).detach();

  std::unique_lock lock(lookup->mutex);
  // Waits in slices of at most kSliceMs, so a set stop flag is seen within one slice; giving up
  // leaves the thread running and its result unread.
  while (!lookup->finished) {
    if (stop) {
      error = "stopped";
      return false;
    }
    const long long left = deadlineMs - nowMs();
    if (left <= 0) {
      error = "could not look up host \"" + host + "\" in time";
      return false;
    }
    lookup->done.wait_for(lock, std::chrono::milliseconds(std::min<long long>(left, ServerConnection::kSliceMs)));
  }
  if (!lookup->error.empty()) {
    error = "could not look up host \"" + host + "\": " + lookup->error;
    return false;
  }
  addresses = lookup->addresses;
  return true;
}

// The same text once per address, comma-separated, as libpq wants host and port beside a hostaddr list.
std::string repeated(const std::string& text, const std::string& addresses) {
  std::string out = text;
  for (char c : addresses)
    if (c == ',') out += "," + text;
  return out;
}

// Whether the server at `address` answers the TLS question within the deadline.
bool answers(int family, const sockaddr* address, socklen_t length, long long deadlineMs, const std::atomic<bool>& stop) {
  // Non-blocking, so connect() returns at once and every wait below goes through poll with the
  // deadline.
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  auto waitFor = [&](short events) {
    for (;;) {
      const long long left = deadlineMs - nowMs();
      // The stop flag or a spent deadline ends the wait as a failure, checked before each poll.
      if (stop || left <= 0) return false;
      pollfd p{fd, events, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, ServerConnection::kSliceMs)));
      if (rc > 0) return true;
      // A signal interrupting poll just starts another slice.
      if (rc < 0 && errno != EINTR) return false;
    }
  };
  bool alive = false;
  // EINPROGRESS means the connection is still being made: writability below marks its end, and
  // SO_ERROR tells whether it succeeded.
  if (::connect(fd, address, length) == 0 || errno == EINPROGRESS) {
    int soError = 0;
    socklen_t soLength = sizeof soError;
    // The SSLRequest message: its length, then the code 1234 5679.
    const unsigned char request[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; a partial send counts as no
    // answer.
    if (waitFor(POLLOUT) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLength) == 0 && soError == 0 &&
        ::send(fd, request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request) && waitFor(POLLIN)) {
      char answer = 0;
      // Any single byte back counts as an answer, whatever it says; nothing more is read before
      // the socket is closed.
      alive = ::recv(fd, &answer, 1, 0) == 1;
    }
  }
  ::close(fd);
  return alive;
}

} // namespace

bool ServerConnection::probe(const ServerSettings& settings, int timeoutMs, const std::atomic<bool>& stop) {
  // One deadline for the whole probe: the lookup and every address tried draw on it.
  const long long deadline = nowMs() + timeoutMs;
  if (!settings.host.empty() && settings.host.front() == '/') {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Example: folder "/run/postgresql" and port 5432 give "/run/postgresql/.s.PGSQL.5432".
    const std::string path = settings.host + "/.s.PGSQL." + std::to_string(settings.port);
    // A path leaving no room for the terminating zero cannot be probed and counts as no answer.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return answers(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline, stop);
  }
  std::string addresses, error;
  // An empty host is looked up as localhost.
  if (!resolve(settings.host.empty() ? "localhost" : settings.host, deadline, stop, addresses, error)) return false;
  if (addresses.empty()) addresses = settings.host; // already an address
  std::size_t start = 0;
  while (start <= addresses.size()) {
    const std::size_t end = std::min(addresses.find(',', start), addresses.size());
    const std::string one = addresses.substr(start, end - start);
    start = end + 1;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    // Text that parses as neither family is skipped.
    if (inet_pton(AF_INET, one.c_str(), &v4.sin_addr) == 1) {
      v4.sin_family = AF_INET;
      v4.sin_port = htons(static_cast<std::uint16_t>(settings.port));
      if (answers(AF_INET, reinterpret_cast<const sockaddr*>(&v4), sizeof v4, deadline, stop)) return true;
    } else if (inet_pton(AF_INET6, one.c_str(), &v6.sin6_addr) == 1) {
      v6.sin6_family = AF_INET6;
      v6.sin6_port = htons(static_cast<std::uint16_t>(settings.port));
      if (answers(AF_INET6, reinterpret_cast<const sockaddr*>(&v6), sizeof v6, deadline, stop)) return true;
    }
  }
  return false;
}

void ServerConnection::close() {
  // Clears the link description even when no connection was open, so open() and the destructor can
  // call it at any time.
  if (connection_) PQfinish(connection_);
  connection_ = nullptr;
  security_ = {};
}

std::string ServerConnection::waitText(Wait wait, const std::string& what, int timeoutMs) {
  if (wait == Wait::Stopped) return "stopped";
  // Rounds up to whole seconds: 1500 ms reads as 2 s, 60000 ms as 60 s.
  return "no answer from the server " + what + " within " + std::to_string((timeoutMs + 999) / 1000) + " s";
}

ServerConnection::Wait ServerConnection::waitSocket(bool forWrite, long long deadlineMs, std::string& error) {
  const int socket = PQsocket(connection_);
  if (socket < 0) {
    error = "the connection has no socket";
    return Wait::Failed;
  }
  for (;;) {
    // Stop is checked before the deadline, so a stop reports Stopped even when the time has also
    // run out.
    if (stop_) return Wait::Stopped;
    const long long left = deadlineMs - nowMs();
    if (left <= 0) return Wait::TimedOut;
    pollfd fd{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    // Each poll lasts at most kSliceMs, so the stop flag is rechecked at least that often.
    const int rc = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    if (rc > 0) return Wait::Ready; // errors and hang-ups show in the next libpq call
    if (rc < 0 && errno != EINTR) {
      error = std::string("poll: ") + std::strerror(errno);
      return Wait::Failed;
    }
  }
}

bool ServerConnection::open(const ServerSettings& settings, const std::string& options, std::string& error) {
  // Any earlier connection is dropped first, and its link description with it.
  close();
  const int timeoutMs = settings.connectTimeoutS * 1000;
  // The name lookup and the whole handshake share this one deadline.
  const long long deadline = nowMs() + timeoutMs;
  std::string addresses;
  if (!resolve(settings.host, deadline, stop_, addresses, error)) return false;

  const std::string port = std::to_string(settings.port);
  // After a lookup, host keeps the name, repeated once per address, so libpq still has it for the
  // certificate's host name check; without a lookup the host goes as given.
  const std::string hosts = addresses.empty() ? settings.host : repeated(settings.host, addresses);
  const std::string ports = addresses.empty() ? port : repeated(port, addresses);
  std::vector<const char*> keys, values;
  // Empty values are left out so libpq uses its own defaults. The pointers point into strings that
  // must live until PQconnectStartParams returns, which is why the fixed texts below are named
  // strings, not temporaries.
  auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    keys.push_back(key);
    values.push_back(value.c_str());
  };
  add("host", hosts);
  add("hostaddr", addresses);
  add("port", ports);
  add("dbname", settings.database);
  add("user", settings.user);
  add("sslmode", settings.sslMode);
  add("sslrootcert", settings.sslRootCert);
  add("sslcert", settings.sslCert);
  add("sslkey", settings.sslKey);
  add("options", options);
  const std::string application = "bmsmon";
  const std::string encoding = "UTF8";
  add("application_name", application);
  add("client_encoding", encoding);
  // libpq reads both arrays up to the first null key.
  keys.push_back(nullptr);
  values.push_back(nullptr);

  // The final 0 makes libpq take dbname as a plain name, not a connection string.
  connection_ = PQconnectStartParams(keys.data(), values.data(), 0);
  if (!connection_) {
    error = "out of memory";
    return false;
  }
  // libpq can fail at once, before any wait; that is reported like any later failure.
  if (PQstatus(connection_) == CONNECTION_BAD) {
    error = plainReason(settings, settings.station, trimmed(PQerrorMessage(connection_)));
    close();
    return false;
  }
  PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr); // no notices on stderr
  // Starts as if PQconnectPoll had asked to write, as libpq requires of the first wait.
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  bool answered = false;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED) {
      error = plainReason(settings, settings.station, trimmed(PQerrorMessage(connection_)));
      close();
      return false;
    }
    const bool forWrite = state == PGRES_POLLING_WRITING;
    const Wait wait = waitSocket(forWrite, deadline, error);
    if (wait != Wait::Ready) {
      if (wait != Wait::Failed) error = waitText(wait, "to the connection", timeoutMs);
      close();
      return false;
    }
    // The first successful wait for reading means the server sent something, so onFirstAnswer runs
    // at most once per open().
    if (!forWrite && !answered) {
      answered = true;
      if (onFirstAnswer) onFirstAnswer();
    }
    state = PQconnectPoll(connection_);
  }
  // Non-blocking mode lets query() send and flush without libpq waiting on the socket itself.
  if (PQsetnonblocking(connection_, 1) != 0) {
    error = trimmed(PQerrorMessage(connection_));
    close();
    return false;
  }
  // A TLS link without a protocol name from libpq is described as just "TLS"; an empty text means
  // unencrypted.
  const char* protocol = PQsslInUse(connection_) ? PQsslAttribute(connection_, "protocol") : nullptr;
  security_ = describeLink(settings, protocol ? protocol : (PQsslInUse(connection_) ? "TLS" : ""));
  return true;
}

bool ServerConnection::exec(const std::string& sql, const std::vector<const char*>& params, int timeoutMs,
                            std::string& error, std::string* firstValue) {
  // Without firstValue no row callback is passed, so any rows are read and dropped.
  if (!firstValue) return query(sql, params, timeoutMs, nullptr, error);
  bool first = true;
  return query(sql, params, timeoutMs,
               [&](const Row& r) {
                 // Only the first row counts, and a row without columns is passed over; with no
                 // rows firstValue keeps what it held, and a NULL first field gives an empty text.
                 if (!first || r.empty()) return;
                 *firstValue = r[0].value_or("");
                 first = false;
               },
               error);
}

bool ServerConnection::query(const std::string& sql, const std::vector<const char*>& params, int timeoutMs,
                             const std::function<void(const Row&)>& row, std::string& error) {
  if (!connection_) {
    error = "not connected";
    return false;
  }
  // One deadline covers sending and every result.
  const long long deadline = nowMs() + timeoutMs;
  auto fail = [&](std::string text) {
    error = std::move(text);
    // A connection that broke or stopped answering in the middle of a statement is of no further use.
    close();
    return false;
  };
  if (!PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                         nullptr, 0))
    return fail(trimmed(PQerrorMessage(connection_)));

  // PQflush returns 1 while output remains queued: wait until writable, then consume input too, so
  // an answer arriving meanwhile does not stall the exchange.
  for (int flushed; (flushed = PQflush(connection_)) != 0;) {
    if (flushed < 0) return fail(trimmed(PQerrorMessage(connection_)));
    const Wait wait = waitSocket(true, deadline, error);
    if (wait == Wait::Failed) return fail(error);
    if (wait != Wait::Ready) return fail(waitText(wait, "to the statement", timeoutMs));
    if (!PQconsumeInput(connection_)) return fail(trimmed(PQerrorMessage(connection_)));
  }

  std::string statementError;
  for (;;) {
    if (!PQconsumeInput(connection_)) return fail(trimmed(PQerrorMessage(connection_)));
    // Every result already complete is taken without waiting; a null result marks the end of the
    // statement's answer.
    while (!PQisBusy(connection_)) {
      PGresult* result = PQgetResult(connection_);
      if (!result) {
        if (statementError.empty()) return true;
        error = statementError;
        // A statement error on a connection that is still good leaves it open for the next
        // statement.
        if (PQstatus(connection_) == CONNECTION_BAD) close();
        return false;
      }
      const ExecStatusType status = PQresultStatus(result);
      // Only the first error is kept, but later results are still drained so the connection is
      // ready for the next statement.
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && statementError.empty())
        statementError = trimmed(PQresultErrorMessage(result));
      // Rows reach the callback only while no error has appeared. The same Row is overwritten for
      // each row, so the callback must copy what it keeps.
      if (status == PGRES_TUPLES_OK && row && statementError.empty()) {
        Row fields(static_cast<std::size_t>(PQnfields(result)));
        for (int r = 0; r < PQntuples(result); ++r) {
          for (int f = 0; f < PQnfields(result); ++f)
            fields[static_cast<std::size_t>(f)] =
                PQgetisnull(result, r, f) ? std::nullopt : std::optional<std::string>(PQgetvalue(result, r, f));
          row(fields);
        }
      }
      PQclear(result);
    }
    // Reached only while libpq is busy: waits for more of the answer.
    const Wait wait = waitSocket(false, deadline, error);
    if (wait == Wait::Failed) return fail(error);
    if (wait != Wait::Ready) return fail(waitText(wait, "to the statement", timeoutMs));
  }
}

} // namespace bms::fleet

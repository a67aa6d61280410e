#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal of a manual run going away) ask a long-running command to
// stop cleanly instead of ending the process. The handler does nothing but count the signal in
// lock-free atomics (async-signal-safe); the command reads them between its steps, which come every
// few milliseconds. SIGPIPE is ignored meanwhile: a reader of standard output that goes away (| head)
// makes the write fail, which the command sees and handles, instead of ending the process with what
// it polled not yet logged. Installed for the lifetime of the object (one at a time), with the
// previous handlers put back after.

#include <atomic>
#include <csignal>

namespace bms::cli {

class StopSignals {
public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // A signal came: stop.
  bool requested() const { return flag().load(); }
  // How many came; a second one asks to stop waiting as well.
  int count() const;
  // Set by the first signal, for loops that take a flag.
  const std::atomic<bool>& flag() const;

private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
  struct sigaction previousHup_ {};
  struct sigaction previousPipe_ {};
};

} // namespace bms::cli

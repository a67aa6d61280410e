/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that counts each signal and raises a shared
 * flag in file-scope atomics, and ignores SIGPIPE. The destructor puts back the four actions saved
 * at construction. The constructor clears both atomics, so a new instance never starts with an
 * earlier instance's count.
 */
#include "cli/stop_signals.h"

namespace bms::cli {

namespace {

std::atomic<bool> g_requested{false};
std::atomic<int> g_count{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

extern "C" void onStopSignal(int) {
  // The count is raised before the flag, so a reader that sees the flag set also sees a count of
  // at least one under the default sequentially consistent order.
  g_count.fetch_add(1);
  g_requested.store(true);
}

} // namespace

StopSignals::StopSignals() {
  g_requested = false;
  g_count = 0;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART; // the command looks at the flag; interrupted calls just go on
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGHUP, &action, &previousHup_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGHUP, &previousHup_, nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

int StopSignals::count() const { return g_count.load(); }

const std::atomic<bool>& StopSignals::flag() const { return g_requested; }

} // namespace bms::cli

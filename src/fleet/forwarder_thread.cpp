#include "fleet/forwarder_thread.h"

#include <algorithm>

#include "fleet/database_forwarder.h"
#include "fleet/server_connection.h"

namespace bms::fleet {

namespace {

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How long a probe waits for the server's answer.
constexpr int kProbeTimeoutMs = 1'000;

} // namespace

std::int64_t ForwardSchedule::next(bool ok, std::size_t backlog, std::int64_t nowMs, std::size_t sent) {
  lastRoundMs_ = nowMs;
  if (ok) {
    retryMs_ = kFirstRetryMs;
    probeAt_.reset();
    dueMs_ = backlog > 0 ? nowMs : nowMs + (sent > 0 ? kFlowMs : kIdleMs);
    return dueMs_;
  }
  dueMs_ = nowMs + between(retryMs_ / 2, retryMs_);
  retryMs_ = std::min(retryMs_ * 2, kMaxRetryMs);
  probeAt_ = nowMs + between(kProbeMinMs, kProbeMaxMs);
  return dueMs_;
}

std::int64_t ForwardSchedule::probed(bool answered, std::int64_t nowMs) {
  if (!probeAt_) return dueMs_;
  if (answered) {
    // Spread over the stations that see the server come back, and never closer than half the bound.
    const std::int64_t soon = std::max(nowMs, lastRoundMs_ + between(kAnsweredRetryMs / 2, kAnsweredRetryMs));
    dueMs_ = std::min(dueMs_, soon);
  }
  probeAt_ = nowMs + between(kProbeMinMs, kProbeMaxMs);
  return dueMs_;
}

ForwarderThread::ForwarderThread(std::filesystem::path database, ServerSettings settings, recordlog::LogEventQueue& events)
    : events_(events), serverText_(settings.text()) {
  thread_ = std::thread([this, database = std::move(database), settings = std::move(settings)]() mutable {
    run(std::move(database), std::move(settings));
  });
}

void ForwarderThread::stop() {
  stop_ = true;
  {
    std::lock_guard lock(mutex_); // no wait can miss the flag
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

ForwarderThread::Status ForwarderThread::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool ForwarderThread::drainSettled(std::size_t roundsNeeded, Clock::time_point now) const {
  const bool unreachable = status_.rounds > 0 && !status_.lastOk && !status_.localFailed;
  if (status_.rounds >= roundsNeeded && (status_.pending == 0 || unreachable)) return true;
  return status_.inRound && !serverAnswered_ && now - roundStart_ >= std::chrono::milliseconds(kConnectGraceMs);
}

std::size_t ForwarderThread::drain(int maxWaitMs, const std::function<bool()>& cancelled) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable() || stop_) return status_.pending;
  // A round under way may have looked at the outbox before the latest rows: wait for a fresh one. A
  // server that failed the last round is tried once more at once, rather than after its pause: it
  // may be back.
  const std::size_t roundsNeeded = status_.rounds + (status_.inRound ? 2 : 1);
  roundRequested_ = true;
  changed_.notify_all();
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(maxWaitMs, 0));
  for (;;) {
    const auto now = Clock::now();
    if (drainSettled(roundsNeeded, now) || now >= deadline) break;
    if (cancelled) {
      lock.unlock();
      const bool stopWaiting = cancelled();
      lock.lock();
      if (stopWaiting) break;
    }
    auto until = std::min(deadline, now + std::chrono::milliseconds(kCancelCheckMs));
    if (status_.inRound && !serverAnswered_)
      until = std::min(until, roundStart_ + std::chrono::milliseconds(kConnectGraceMs));
    changed_.wait_until(lock, until);
  }
  return status_.pending;
}

void ForwarderThread::run(std::filesystem::path database, ServerSettings settings) {
  DatabaseForwarder forwarder(std::move(database), std::move(settings), stop_);
  forwarder.onServerAnswer([this] {
    std::lock_guard lock(mutex_);
    serverAnswered_ = true;
    changed_.notify_all();
  });
  ForwardSchedule schedule;
  bool failing = false;
  std::int64_t nextAtMs = steadyMs();
  while (!stop_) {
    {
      std::unique_lock lock(mutex_);
      auto wakeAt = [&] { return schedule.probeAt() ? std::min(nextAtMs, *schedule.probeAt()) : nextAtMs; };
      while (!stop_ && !roundRequested_ && steadyMs() < wakeAt())
        changed_.wait_for(lock, std::chrono::milliseconds(wakeAt() - steadyMs()));
      if (stop_) break;
      if (!roundRequested_ && steadyMs() < nextAtMs) {
        // Time to probe, outside the lock: drain() and status() do not wait for it.
        lock.unlock();
        const bool answered = ServerConnection::probe(forwarder.settings(), kProbeTimeoutMs, stop_);
        nextAtMs = schedule.probed(answered, steadyMs());
        continue;
      }
      roundRequested_ = false;
      status_.inRound = true;
      roundStart_ = Clock::now();
      serverAnswered_ = forwarder.connected();
      changed_.notify_all(); // a drain waiting for this round times its grace from here
    }
    const DatabaseForwarder::Round round = forwarder.forwardNow();
    if (stop_) break; // given up half way: nothing to tell
    nextAtMs = round.localFailed ? steadyMs() + ForwardSchedule::kIdleMs
                                 : schedule.next(round.ok, round.caughtUp ? 0 : round.pending, steadyMs(), round.forwarded);
    if (!round.ok && !round.localFailed && !failing) {
      failing = true;
      const link::Message text(BMS_TR("Rows not forwarded to database server %1 (kept and sent later): %2"), serverText_,
                               round.error);
      events_.push(recordlog::LogEvent{recordlog::LogSink::Server, true, text, text.text(), false});
    } else if (round.ok && failing) {
      failing = false;
      const link::Message text(BMS_TR("Database server %1 is reachable again."), serverText_);
      events_.push(recordlog::LogEvent{recordlog::LogSink::Server, false, text, text.text(), false});
    }
    // Every new link says whether it is encrypted: the first, and each after a failure or restart.
    if (round.link) {
      const std::string text = "Database server " + serverText_ + ": the link is " + round.link->text + ".";
      events_.push(recordlog::LogEvent{recordlog::LogSink::Server, false, link::Message::value(text), text, false, true});
    }
    std::lock_guard lock(mutex_);
    status_.inRound = false;
    ++status_.rounds;
    status_.pending = round.pending;
    status_.lastOk = round.ok;
    status_.localFailed = round.localFailed;
    status_.connected = round.ok && forwarder.connected();
    changed_.notify_all();
  }
  std::lock_guard lock(mutex_);
  status_.inRound = false;
  status_.connected = false;
  changed_.notify_all();
}

} // namespace bms::fleet

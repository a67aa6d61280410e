#pragma once
// The simulated bus served on a pseudo-terminal at 115200 baud from its own thread.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/bus.h"
#include "sim/pty_server.h"

namespace bms::ui::test {

class PtyBus {
public:
  explicit PtyBus(std::vector<sim::ModuleConfig> modules = sim::Bus::defaultModules({1, 2}),
                  sim::Pacing pacing = sim::Pacing::Immediate)
      : bus_(std::move(modules)), server_(std::make_unique<sim::PtyServer>(bus_, 115200, pacing)) {
    path_ = server_->path();
    thread_ = std::thread([this] { server_->run(stop_); });
  }
  ~PtyBus() { stop(); }
  PtyBus(const PtyBus&) = delete;
  PtyBus& operator=(const PtyBus&) = delete;

  // Stops serving and closes both ends of the terminal.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }
  const std::string& path() const { return path_; }
  // A symbolic link to the terminal, removed when the bus stops.
  bool linkTo(const std::string& link) { return server_ && server_->linkTo(link); }

private:
  sim::Bus bus_;
  std::unique_ptr<sim::PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::string path_;
};

} // namespace bms::ui::test

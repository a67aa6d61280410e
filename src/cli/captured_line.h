#pragma once
// A command's line with the frame capture of --capture on it: every chunk sent and received passes
// the capture on its way.

#include <memory>

#include "cli/cli_port.h"
#include "link/capturing_port.h"

namespace bms::cli {

class CapturedLine : public CliPort {
public:
  explicit CapturedLine(std::unique_ptr<CliPort> line);

  link::SerialPort& port() override { return tap_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override;
  void wait(int ms) override { line_->wait(ms); }
  void setWantedBytes(std::function<std::size_t()> wanted) override { line_->setWantedBytes(std::move(wanted)); }

  link::CapturingPort& tap() { return tap_; }

private:
  std::unique_ptr<CliPort> line_;
  link::CapturingPort tap_;
};

} // namespace bms::cli

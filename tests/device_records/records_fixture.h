/*
 * Tests derive from RecordsTest, whose constructor marks the port open, the session open and
 * address 1 selected, so commands go straight out and their bytes collect in KeepingPort::written.
 * Replies go in through receive, which hands one whole frame to the stack's inbound side. Prompts
 * routes every yes/no question, notice and save dialog into the fixture's vectors, taking answers
 * from the front of answers and returning chosenFile from every save dialog.
 */
#pragma once
// A link stack on a port that keeps what is written, logged in to module 1, with a clock the test
// moves, scripted prompts, and builders for the frames a module sends.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/link_stack.h"
#include "device_records/alarm_history.h"
#include "device_records/alarm_record.h"
#include "device_records/version_query.h"
#include "sim/alarm_history.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace bms::device_records::test {

// Every write succeeds and keeps a copy of its bytes, in order, for the test to compare; open
// returns no message and close does nothing.
class KeepingPort : public link::SerialPort {
public:
  std::vector<link::Bytes> written;
  std::optional<bms::link::Message> open(const std::string&, int) override { return std::nullopt; }
  void close() override {}
  bool write(std::span<const std::uint8_t> bytes) override {
    written.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
};

// One record frame as a module sends it: counts, then the records in five slots.
inline link::Bytes recordFrame(std::uint8_t reply, int total, int delivered, int count,
                               const std::vector<sim::AlarmRecord>& records, bool longLayout,
                               std::uint8_t address = 1) {
  link::Bytes data;
  // Each count is two bytes, low byte first, and a zero count fills the fourth field; total 300
  // (0x12C) gives 2C 01.
  for (int v : {total, delivered, count, 0}) {
    data.push_back(static_cast<std::uint8_t>(v & 0xFF));
    data.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
  }
  for (const auto& r : records) {
    const link::Bytes b = sim::encodeRecord(r, longLayout);
    data.insert(data.end(), b.begin(), b.end());
  }
  // Pads to the 8 count bytes plus five slots: 428 bytes for the long layout, 408 for the short
  // one; records beyond five are cut off.
  data.resize(8 + 5 * (longLayout ? 84 : 80), 0);
  return link::buildResponse(address, reply, 0, data);
}

class RecordsTest : public testing::Test {
protected:
  // clock and port are declared before stack, so they exist when stack is built on them;
  // reordering the members would hand it unconstructed objects.
  RecordsTest() : stack(port, clock, {}) {
    stack.state.portOpen = true;
    stack.state.sessionOpen = true;
    stack.state.selectedAddress = 1;
  }

  Prompts prompts() {
    Prompts p;
    // Each question is recorded first; once answers is empty the test is marked failed and the
    // answer is no.
    p.askYesNo = [this](const link::Message& q) {
      questions.push_back(q.text());
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << q;
        return false;
      }
      const bool yes = answers.front();
      answers.pop_front();
      return yes;
    };
    p.inform = [this](const link::Message& m) { messages.push_back(m.text()); };
    // Returns chosenFile unchanged, which is empty unless the test sets it.
    p.chooseSaveFile = [this](const link::Message& title, const link::Message& filter, const std::filesystem::path& proposed) {
      saveDialogs.push_back({title.text(), filter.text(), proposed});
      return chosenFile;
    };
    return p;
  }

  void receive(const link::Bytes& frame) { stack.inbound.onReceive(frame); }
  // Drops the first four characters of the status text; std::string::substr throws if the text is
  // shorter.
  std::string statusMessage() const { return stack.status.text().substr(4); }

  struct SaveDialog {
    std::string title, filter;
    std::filesystem::path proposed;
  };

  bms::test::TempDir dir;
  bms::test::FixedClock clock;
  KeepingPort port;
  link::LinkStack stack;
  std::deque<bool> answers;
  std::vector<std::string> questions;
  std::vector<std::string> messages;
  std::vector<SaveDialog> saveDialogs;
  std::optional<std::filesystem::path> chosenFile;
};

} // namespace bms::device_records::test

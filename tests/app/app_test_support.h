/*
 * Shared by the app tests: every double is filled and inspected through public members, with no
 * setup calls. ScriptedDialogs takes answers from the front of its queues and records each request
 * before answering, so a test checks both what was asked and how often. readAll and writeAll move
 * raw bytes, so binary content such as a single zero byte passes through unchanged.
 */
#pragma once
// Test doubles for the application state: a fixed clock, a temporary folder, scripted dialogs and a
// serial port that only records what it is asked to do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "link/clock.h"
#include "link/serial_port.h"

namespace bms::app::test {

class FixedClock : public link::Clock {
public:
  // The clock never moves: now() returns this field, which a test may overwrite, and monotonicMs()
  // always returns 1000.
  link::DateTime time{2026, 12, 13, 9, 5, 7};
  link::DateTime now() const override { return time; }
  std::int64_t monotonicMs() const override { return 1000; }
};

class TempFolder {
public:
  TempFolder() {
    std::random_device rd;
    // Two random_device draws make a name that is unlikely to clash between concurrent runs; the
    // folder exists as soon as the constructor returns.
    path_ = std::filesystem::temp_directory_path() / ("bms-app-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted so that only one object ever removes the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// Answers come from queues the test fills; every dialog shown is recorded. A dialog the test did
// not script fails the test.
class ScriptedDialogs : public Dialogs {
public:
  struct Input {
    std::string caption, prompt, initial;
  };

  // Each queue is consumed from the front, one entry per dialog of its kind; an entry is returned
  // as it stands, nullopt included.
  std::deque<bool> answers;
  std::deque<std::optional<std::string>> inputs;
  std::deque<std::optional<std::filesystem::path>> files;

  // These records are kept in the order shown, and an entry is added even when the matching queue
  // was empty.
  std::vector<std::string> questions;
  std::vector<std::string> messages;
  std::vector<Input> inputRequests;
  std::vector<std::string> fileTitles;

  // Runs while a question is open, before it is answered: what the event loop does under a real box
  // (ticks, received bytes).
  std::function<void()> whileAsking;

  bool askYesNo(const link::Message& asked) override {
    const std::string question = asked.text();
    questions.push_back(question);
    // The hook runs after the question is recorded and before an answer is taken, so work done
    // inside it already sees the question counted.
    if (whileAsking) whileAsking();
    // An unscripted question records a non-fatal failure and answers no, so the code under test
    // runs on.
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return false;
    }
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // A message needs no answer, so inform() never fails a test.
  void inform(const link::Message& message) override { messages.push_back(message.text()); }
  std::optional<std::string> inputText(const link::Message& caption, const link::Message& prompt,
                                       const std::string& initial) override {
    inputRequests.push_back({caption.text(), prompt.text(), initial});
    if (inputs.empty()) {
      ADD_FAILURE() << "unexpected input box: " << caption.text();
      return std::nullopt;
    }
    auto text = inputs.front();
    inputs.pop_front();
    return text;
  }
  std::optional<std::filesystem::path> chooseOpenFile(const link::Message& title, const link::Message&,
                                                      const std::filesystem::path&) override {
    return nextFile(title.text());
  }
  std::optional<std::filesystem::path> chooseSaveFile(const link::Message& title, const link::Message&,
                                                      const std::filesystem::path&) override {
    return nextFile(title.text());
  }

  // The total covers all four kinds of record, informational messages included.
  std::size_t shown() const { return questions.size() + messages.size() + inputRequests.size() + fileTitles.size(); }
  std::size_t count(const std::string& message) const {
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
  }

private:
  // Open and save dialogs share one queue and one record list, so a test scripts them in the order
  // the code will show them.
  std::optional<std::filesystem::path> nextFile(const std::string& title) {
    fileTitles.push_back(title);
    if (files.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << title;
      return std::nullopt;
    }
    auto path = files.front();
    files.pop_front();
    return path;
  }
};

class RecordingPort : public link::SerialPort {
public:
  int opens = 0, closes = 0;
  // open() always succeeds and only counts the call; write() reports every buffer as written.
  std::optional<bms::link::Message> open(const std::string&, int) override {
    ++opens;
    return std::nullopt;
  }
  void close() override { ++closes; }
  bool write(std::span<const std::uint8_t>) override { return true; }
};

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty string, since the stream iterators then meet the
  // end at once.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  // trunc drops any earlier content, and binary mode keeps bytes such as 0x00 or line ends
  // unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Path of a file whose name holds UTF-8 text.
inline std::filesystem::path utf8Path(const std::filesystem::path& folder, const std::string& name) {
  // Reading the bytes as char8_t makes std::filesystem::path treat the name as UTF-8 on every
  // platform rather than in the narrow native encoding.
  return folder / std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size());
}

} // namespace bms::app::test

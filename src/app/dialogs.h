#pragma once
// The modal dialogs the core asks the shell to show. The window implements them with message
// boxes, an input box and file dialogs; the command-line tool and the tests supply their own.
//
// A modal dialog runs the event loop, so ticks and received bytes arrive while it is open. Hence:
// - inform() may be called from anywhere, the receive path and the tick included. The window
//   posts the message and shows it once the handler that raised it has returned, one box at a
//   time; a caller must not rely on the message having been seen when inform() returns.
// - The questions (askYesNo, inputText, the file choices) answer at once and so run the event
//   loop inside the caller. They are asked only in answer to a user's action, before that action
//   changes any state, never from the receive path or the tick.

#include <filesystem>
#include <optional>
#include <string>

#include "link/message.h"

namespace bms::app {

class Dialogs {
public:
  virtual ~Dialogs() = default;

  // A question with Yes and No buttons; true for Yes.
  virtual bool askYesNo(const link::Message& question) = 0;
  // A message with an OK button; may be shown later (above).
  virtual void inform(const link::Message& message) = 0;
  // An input box; nothing when the user cancels.
  virtual std::optional<std::string> inputText(const link::Message& caption, const link::Message& prompt,
                                               const std::string& initial) = 0;
  // An input box that hides what is typed (a password); nothing when the user cancels.
  virtual std::optional<std::string> inputSecret(const link::Message& caption, const link::Message& prompt) {
    return inputText(caption, prompt, "");
  }
  // File dialogs starting in `folder`; `filter` as "Description|*.ext" (translated whole, so that a
  // translation keeps the patterns). Nothing when cancelled.
  virtual std::optional<std::filesystem::path> chooseOpenFile(const link::Message& title, const link::Message& filter,
                                                              const std::filesystem::path& folder) = 0;
  virtual std::optional<std::filesystem::path> chooseSaveFile(const link::Message& title, const link::Message& filter,
                                                              const std::filesystem::path& folder) = 0;
};

} // namespace bms::app

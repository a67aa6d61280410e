#pragma once
// The modal dialogs the core asks the shell to show. The window implements them with message
// boxes, an input box and file dialogs; the command-line tool and the tests supply their own.

#include <filesystem>
#include <optional>
#include <string>

namespace bms::app {

class Dialogs {
public:
  virtual ~Dialogs() = default;

  // A question with Yes and No buttons; true for Yes.
  virtual bool askYesNo(const std::string& question) = 0;
  // A message with an OK button.
  virtual void inform(const std::string& message) = 0;
  // An input box; nothing when the user cancels.
  virtual std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) = 0;
  // File dialogs starting in `folder`; `filter` as "Description|*.ext". Nothing when cancelled.
  virtual std::optional<std::filesystem::path> chooseOpenFile(const std::string& title, const std::string& filter,
                                                              const std::filesystem::path& folder) = 0;
  virtual std::optional<std::filesystem::path> chooseSaveFile(const std::string& title, const std::string& filter,
                                                              const std::filesystem::path& folder) = 0;
};

} // namespace bms::app

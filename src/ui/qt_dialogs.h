#pragma once
// The core's modal dialogs as message boxes, an input box and file dialogs over the main window.

#include <QPointer>
#include <QWidget>

#include "app/dialogs.h"

namespace bms::ui {

class QtDialogs : public app::Dialogs {
public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  bool askYesNo(const std::string& question) override;
  void inform(const std::string& message) override;
  std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
  // The typed text is shown as dots; the box is wide enough for its whole title.
  std::optional<std::string> inputSecret(const std::string& caption, const std::string& prompt) override;
  std::optional<std::filesystem::path> chooseOpenFile(const std::string& title, const std::string& filter,
                                                      const std::filesystem::path& folder) override;
  std::optional<std::filesystem::path> chooseSaveFile(const std::string& title, const std::string& filter,
                                                      const std::filesystem::path& folder) override;

  // "Coefficient files|*.kb|All files|*.*" as a file dialog filter: "Coefficient files (*.kb);;All files (*.*)".
  static QString fileFilter(const std::string& filter);
  // The extension of the filter's first pattern ("kb" for "...|*.kb|..."); empty for "*.*" or none.
  static QString defaultSuffix(const std::string& filter);

private:
  QWidget* owner() const;

  QPointer<QWidget> parent_;
};

} // namespace bms::ui

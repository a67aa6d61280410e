#pragma once
// The core's modal dialogs as message boxes, an input box and file dialogs over the main window.

#include <QPointer>
#include <QWidget>

#include "app/dialogs.h"

namespace bms::ui {

class QtDialogs : public app::Dialogs {
public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}

  bool askYesNo(const link::Message& question) override;
  void inform(const link::Message& message) override;
  std::optional<std::string> inputText(const link::Message& caption, const link::Message& prompt,
                                       const std::string& initial) override;
  // The typed text is shown as dots; the box is wide enough for its whole title.
  std::optional<std::string> inputSecret(const link::Message& caption, const link::Message& prompt) override;
  std::optional<std::filesystem::path> chooseOpenFile(const link::Message& title, const link::Message& filter,
                                                      const std::filesystem::path& folder) override;
  std::optional<std::filesystem::path> chooseSaveFile(const link::Message& title, const link::Message& filter,
                                                      const std::filesystem::path& folder) override;

  // "Coefficient files|*.kb|All files|*.*" as a file dialog filter, in the window's language:
  // "Coefficient files (*.kb);;All files (*.*)".
  static QString fileFilter(const link::Message& filter);
  // The extension of the filter's first pattern ("kb" for "...|*.kb|..."); empty for "*.*" or none.
  static QString defaultSuffix(const std::string& filter);

private:
  QWidget* owner() const;

  QPointer<QWidget> parent_;
};

} // namespace bms::ui

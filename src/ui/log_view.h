#pragma once
// A log pane on the screen: shows a LogPane of the core as plain coloured text, appending the lines
// that arrive and emptying itself when the pane is emptied (roll-over, save and clear). Its context
// menu holds the one command "保存并清空    " (save and clear).

#include <QPlainTextEdit>
#include <functional>

#include "link/log_pane.h"

class QAction;

namespace bms::ui {

class LogView : public QPlainTextEdit {
  Q_OBJECT
public:
  // `saveAndClear` runs the core's save-and-clear of this pane; the menu item is named `menuName`.
  LogView(link::LogPane& pane, std::function<void()> saveAndClear, const QString& menuName,
          QWidget* parent = nullptr);

  QAction* saveAndClearAction() const { return saveAndClearAction_; }

  // Brings the view up to date with the pane (called on every change of the pane).
  void sync();

private:
  void showMenu(const QPoint& at);

  link::LogPane& pane_;
  std::size_t shown_ = 0; // lines of the pane already on the screen
  QAction* saveAndClearAction_ = nullptr;
};

} // namespace bms::ui

#pragma once
// A log pane on the screen: shows a LogPane of the core as plain coloured text, appending the lines
// that arrive and emptying itself when the pane is emptied (roll-over, save and clear). Its context
// menu holds the one command "保存并清空    " (save and clear).
//
// A bus polled back to back changes the panes hundreds of times a second, and every line laid out
// costs text shaping: the view catches up with its pane at most kRefreshMs after a change while it
// is on the screen, and when it comes on the screen, never line by line.

#include <QPlainTextEdit>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "link/log_pane.h"

class QAction;

namespace bms::ui {

class LogView : public QPlainTextEdit {
  Q_OBJECT
public:
  static constexpr int kRefreshMs = 100;

  // `saveAndClear` runs the core's save-and-clear of this pane; the menu item is named `menuName`.
  LogView(link::LogPane& pane, std::function<void()> saveAndClear, const QString& menuName,
          QWidget* parent = nullptr);

  QAction* saveAndClearAction() const { return saveAndClearAction_; }

  // Brings the view up to date with the pane now.
  void sync();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void paneChanged();
  void showMenu(const QPoint& at);

  link::LogPane& pane_;
  std::size_t shown_ = 0;       // lines of the pane already on the screen
  std::uint64_t clearsSeen_ = 0; // the pane's clears() when the view last caught up
  QTimer refresh_;
  QAction* saveAndClearAction_ = nullptr;
};

} // namespace bms::ui

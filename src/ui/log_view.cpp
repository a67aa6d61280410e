#include "ui/log_view.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include "link/message.h"
#include "ui/qt_text.h"

namespace bms::ui {

namespace {
// The context-menu caption keeps its trailing blanks.
constexpr std::string_view kSaveAndClear = BMS_TR("保存并清空    ");
} // namespace

LogView::LogView(link::LogPane& pane, std::function<void()> saveAndClear, const QString& menuName, QWidget* parent)
    : QPlainTextEdit(parent), pane_(pane) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &LogView::showMenu);

  saveAndClearAction_ = new QAction(qs(kSaveAndClear), this);
  saveAndClearAction_->setObjectName(menuName);
  connect(saveAndClearAction_, &QAction::triggered, this, [save = std::move(saveAndClear)] {
    if (save) save();
  });

  // The pane may outlive the view (the window's state is destroyed after its widgets) and the
  // reverse: the view is reached only while it exists, and never touches the pane when it goes.
  pane_.onChange = [view = QPointer<LogView>(this)] {
    if (view) view->paneChanged();
  };
  refresh_.setSingleShot(true);
  refresh_.setInterval(kRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, [this] {
    if (isVisible()) sync(); // otherwise when it is shown
  });
  sync();
}

void LogView::paneChanged() {
  if (isVisible() && !refresh_.isActive()) refresh_.start();
}

void LogView::showEvent(QShowEvent* event) {
  sync();
  QPlainTextEdit::showEvent(event);
}

void LogView::sync() {
  refresh_.stop();
  const auto& lines = pane_.lines();
  // Emptied since the last look, perhaps filled again beyond what is shown: start afresh.
  if (pane_.clears() != clearsSeen_ || lines.size() < shown_) {
    clear();
    shown_ = 0;
    clearsSeen_ = pane_.clears();
  }
  if (lines.size() == shown_) return;

  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() == bar->maximum();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
  for (; shown_ < lines.size(); ++shown_) {
    QTextCharFormat format;
    format.setForeground(toQColor(lines[shown_].colour));
    if (shown_ > 0) cursor.insertBlock();
    // insertText never interprets markup: a module's "<b>" stays "<b>".
    cursor.insertText(qs(lines[shown_].text), format);
  }
  cursor.endEditBlock();
  if (atEnd) bar->setValue(bar->maximum());
}

void LogView::showMenu(const QPoint& at) {
  QMenu menu(this);
  menu.addAction(saveAndClearAction_);
  menu.exec(mapToGlobal(at));
}

} // namespace bms::ui

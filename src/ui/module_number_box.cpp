#include "ui/module_number_box.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace bms::ui {

ModuleNumberBox::ModuleNumberBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
}

void ModuleNumberBox::setNumbers(const QStringList& numbers) {
  const QString text = currentText();
  const QSignalBlocker quiet(this);
  clear();
  addItems(numbers);
  setCurrentIndex(-1);
  setEditText(text);
}

void ModuleNumberBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  // Focus moving between the box and its own list or edit is not an entry.
  if (event->reason() != Qt::PopupFocusReason) emit entered();
}

} // namespace bms::ui

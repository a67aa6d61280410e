#pragma once
// The module-number box (TSBS_SeqNum): an editable box whose list is filled afresh each time the
// user enters it (the window asks the core for the present modules then). Entering is the moment
// the box takes the focus.

#include <QComboBox>

namespace bms::ui {

class ModuleNumberBox : public QComboBox {
  Q_OBJECT
public:
  explicit ModuleNumberBox(QWidget* parent = nullptr);

  // New list entries; the text stays as it was.
  void setNumbers(const QStringList& numbers);

signals:
  void entered();

protected:
  void focusInEvent(QFocusEvent* event) override;
};

} // namespace bms::ui

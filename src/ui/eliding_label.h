#pragma once
// A one-line label that ends its text with "..." where it is cut, and shows the whole text as its
// tool tip. text() stays the whole text.

#include <QLabel>

namespace bms::ui {

class ElidingLabel : public QLabel {
  Q_OBJECT
public:
  explicit ElidingLabel(QWidget* parent = nullptr);

  // Sets the text and the tool tip that holds it whole.
  void setFullText(const QString& text);
  // The text as painted in the present width.
  QString shownText() const;

  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

} // namespace bms::ui

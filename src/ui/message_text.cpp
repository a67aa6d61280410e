#include "ui/message_text.h"

#include <QCoreApplication>

#include "ui/qt_text.h"

namespace bms::ui {

QString shown(const link::Message& message) {
  if (!message.translated()) return qs(message.source());
  const QString templ = QCoreApplication::translate(link::kTextContext, message.source().c_str());
  const auto& parts = message.parts();
  if (parts.empty()) return templ;
  // One pass, so that a part holding "%2" stays as it is; a translation may reorder the places.
  QString out;
  qsizetype from = 0;
  for (qsizetype i = 0; i + 1 < templ.size(); ++i) {
    if (templ[i] != QLatin1Char('%')) continue;
    const int n = templ[i + 1].digitValue();
    if (n < 1 || n > static_cast<int>(parts.size())) continue;
    out += QStringView(templ).mid(from, i - from);
    out += shown(parts[static_cast<std::size_t>(n - 1)]);
    from = i + 2;
    ++i;
  }
  out += QStringView(templ).mid(from);
  return out;
}

} // namespace bms::ui

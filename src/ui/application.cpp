#include "ui/application.h"

#include <QMessageBox>
#include <exception>

#include "app/app_texts.h"
#include "ui/qt_text.h"

namespace bms::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("bmsmon"));
  setApplicationDisplayName(qs(app::text::kTitle));
  setApplicationVersion(QStringLiteral("1.0.7"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    QMessageBox::critical(activeWindow(), applicationDisplayName(), QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(activeWindow(), applicationDisplayName(), QStringLiteral("Unknown error"));
  }
  return false;
}

} // namespace bms::ui

/*
 * Sets the application's names, its version and a default error box, and catches any exception an
 * event handler throws. reportEscaped writes the message to standard error at once. It queues the
 * rest for the event loop: logging, and at most one box at a time.
 */
#include "ui/application.h"

#include <QMessageBox>
#include <QMetaObject>
#include <exception>

#include "app/app_texts.h"
#include "link/message.h"
#include "ui/qt_text.h"

namespace bms::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("bmsmon"));
  setApplicationDisplayName(qs(app::text::kTitle));
  setApplicationVersion(QStringLiteral("1.0.7"));
  showError = [](const QString& message) {
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
  };
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    reportEscaped(QString::fromUtf8(e.what()));
  } catch (...) {
    reportEscaped(QStringLiteral(BMS_TR("Unknown error")));
  }
  // Reached only after a catch; the event counts as not handled.
  return false;
}

void Application::reportEscaped(const QString& message) {
  qCritical("bmsmon: unhandled error: %s", qUtf8Printable(message));
  // show is false while an earlier box is still queued or open. errorShown_ is cleared only after
  // that showError call returns.
  const bool show = !errorShown_;
  errorShown_ = true;
  QMetaObject::invokeMethod(
      this,
      [this, message, show] {
        if (logError) logError(utf8(message));
        if (!show) return;
        if (showError) showError(message);
        errorShown_ = false;
      },
      Qt::QueuedConnection);
}

} // namespace bms::ui

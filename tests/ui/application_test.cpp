// An exception that escapes an event handler: logged, and shown in one box from the event loop
// after the handler's chain has returned, never inside it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

#include "ui/application.h"

namespace bms::ui::test {
namespace {

class Throwing : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("bad frame");
    if (e->type() == QEvent::User + 1) throw 7;
    return QObject::event(e);
  }
};

TEST(Application, AnEscapedErrorIsLoggedAndShownOnceTheHandlerHasReturned) {
  auto* application = dynamic_cast<Application*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  const auto keepShow = application->showError;
  std::vector<QString> shown;
  std::vector<std::string> logged;
  application->showError = [&](const QString& message) {
    shown.push_back(message);
    // A second error while this box is open is only logged.
    Throwing again;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&again, &e);
    QCoreApplication::processEvents();
  };
  application->logError = [&](const std::string& message) { logged.push_back(message); };

  Throwing target;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&target, &event);
  QEvent unknown(static_cast<QEvent::Type>(QEvent::User + 1));
  QCoreApplication::sendEvent(&target, &unknown);
  EXPECT_TRUE(shown.empty()) << "nothing is shown inside the chain";
  EXPECT_TRUE(logged.empty());

  QCoreApplication::processEvents();
  EXPECT_EQ(shown, std::vector<QString>{"bad frame"});
  EXPECT_EQ(logged, (std::vector<std::string>{"bad frame", "Unknown error", "bad frame"}));

  // Once the box is closed, the next error gets its own.
  QCoreApplication::sendEvent(&target, &event);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.size(), 2u);

  application->showError = keepShow;
  application->logError = nullptr;
}

} // namespace
} // namespace bms::ui::test

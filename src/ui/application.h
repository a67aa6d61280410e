#pragma once
// The application object: title and version, and an exception that escapes an event handler is
// shown in a message box while the program goes on.

#include <QApplication>

namespace bms::ui {

class Application : public QApplication {
public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace bms::ui

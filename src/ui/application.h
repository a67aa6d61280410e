#pragma once
// The application object: title and version. An exception that escapes an event handler is
// logged and its message shown in a box once the event loop is back at the top, while the program
// goes on: no box runs inside the chain of handlers it came from (a frame being received, a tick).

#include <QApplication>
#include <functional>
#include <string>

namespace bms::ui {

class Application : public QApplication {
public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Where an escaped error is noted besides the standard error stream (the window's information
  // log); called from the event loop, after the handler has returned.
  std::function<void(const std::string& message)> logError;
  // Shows an escaped error: a critical message box unless replaced. One at a time: errors that
  // escape while one is waiting or shown are logged only.
  std::function<void(const QString& message)> showError;

private:
  void reportEscaped(const QString& message);

  bool errorShown_ = false;
};

} // namespace bms::ui

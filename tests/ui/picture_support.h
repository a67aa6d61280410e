#pragma once
// Shared by the programs that draw the documentation pictures: dialogs answered without a person,
// running the event loop for a while, finding a named widget.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <cstdio>

#include "ui/qt_dialogs.h"

namespace bms::ui::picture {

// Questions are answered Yes and messages printed instead of shown.
class UnattendedDialogs : public QtDialogs {
public:
  using QtDialogs::QtDialogs;
  bool askYesNo(const std::string& question) override {
    std::printf("question: %s -> Yes\n", question.c_str());
    return true;
  }
  void inform(const std::string& message) override { std::printf("message: %s\n", message.c_str()); }
};

inline void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

template <typename T> T* child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) std::fprintf(stderr, "no %s\n", name);
  return found;
}

inline bool save(QWidget& window, const char* file) {
  if (!window.grab().save(QString::fromLocal8Bit(file), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
  }
  std::printf("%s: %dx%d\n", file, window.width(), window.height());
  return true;
}

} // namespace bms::ui::picture

#pragma once
// The one QApplication a widget benchmark needs, on the offscreen platform (no display on a build
// machine), made at the first call.

#include <QApplication>
#include <QByteArray>

inline QApplication& offscreenApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit, after main(), Qt's own globals may be gone before a static
  // application, and its destructor then crashed the benchmark.
  static QApplication* const app = new QApplication(argc, argv);
  (void)offscreen;
  return *app;
}

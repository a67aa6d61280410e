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
  static QApplication app(argc, argv);
  (void)offscreen;
  return app;
}

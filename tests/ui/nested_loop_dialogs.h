#pragma once
// Scripted dialogs that can behave as real boxes: with `openMs` set, each one runs the event loop
// for that long before it answers, so ticks and received bytes arrive while it is open.

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "app/app_test_support.h"

namespace bms::ui::test {

class NestedLoopDialogs : public app::test::ScriptedDialogs {
public:
  int openMs = 0; // 0: answer at once

  // "open TEXT" and "close TEXT" for every box and question, in the order they happened.
  std::vector<std::string> events;
  int open = 0, mostOpen = 0; // boxes and questions open now, and at most at once
  // Ticks seen while each box or question was open (needs `ticks`).
  const int* ticks = nullptr;
  std::vector<int> ticksWhileOpen;

  bool askYesNo(const link::Message& question) override {
    hold(question.text());
    return ScriptedDialogs::askYesNo(question);
  }
  void inform(const link::Message& message) override {
    hold(message.text());
    ScriptedDialogs::inform(message);
  }

private:
  void hold(const std::string& text) {
    if (openMs <= 0) return;
    events.push_back("open " + text);
    mostOpen = std::max(mostOpen, ++open);
    const int ticksBefore = ticks ? *ticks : 0;
    QEventLoop loop;
    QTimer::singleShot(openMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (ticks) ticksWhileOpen.push_back(*ticks - ticksBefore);
    --open;
    events.push_back("close " + text);
  }
};

} // namespace bms::ui::test

/*
 * Queues core messages and shows them one by one from a later turn of the event loop, while
 * questions go straight to the wrapped dialogs. schedule posts at most one queued call at a time.
 * showWaiting empties the queue unless a box or question is already open. question counts open
 * questions, so the last one to close schedules whatever was posted meanwhile. The shared alive
 * flag lets code still inside a nested dialog see that the object was destroyed under it.
 */
#include "ui/posted_dialogs.h"

#include <QMetaObject>

namespace bms::ui {

// A box or question still running on the stack holds its own copy of the flag and sees this change
// when it returns.
PostedDialogs::~PostedDialogs() { *alive_ = false; }

void PostedDialogs::inform(const link::Message& message) {
  queue_.push_back(message);
  schedule();
}

void PostedDialogs::schedule() {
  // Many messages posted in one handler share a single queued call.
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        scheduled_ = false;
        showWaiting();
      },
      Qt::QueuedConnection);
}

void PostedDialogs::showWaiting() {
  // Whoever holds the box or the question open shows the rest when it ends.
  if (showing_ || questionsOpen_ > 0) return;
  showing_ = true;
  const std::shared_ptr<bool> alive = alive_;
  while (!queue_.empty()) {
    const link::Message message = std::move(queue_.front());
    queue_.pop_front();
    shown_.inform(message);
    // If the object was destroyed while that box was open, its members are gone, so return without
    // touching them.
    if (!*alive) return;
  }
  showing_ = false;
}

template <typename F> auto PostedDialogs::question(F&& ask) {
  ++questionsOpen_;
  const std::shared_ptr<bool> alive = alive_;
  auto answer = ask();
  if (!*alive) return answer;
  --questionsOpen_;
  if (questionsOpen_ == 0 && !queue_.empty()) schedule();
  return answer;
}

bool PostedDialogs::askYesNo(const link::Message& q) {
  return question([&] { return shown_.askYesNo(q); });
}

std::optional<std::string> PostedDialogs::inputText(const link::Message& caption, const link::Message& prompt,
                                                    const std::string& initial) {
  return question([&] { return shown_.inputText(caption, prompt, initial); });
}

std::optional<std::string> PostedDialogs::inputSecret(const link::Message& caption, const link::Message& prompt) {
  return question([&] { return shown_.inputSecret(caption, prompt); });
}

std::optional<std::filesystem::path> PostedDialogs::chooseOpenFile(const link::Message& title,
                                                                   const link::Message& filter,
                                                                   const std::filesystem::path& folder) {
  return question([&] { return shown_.chooseOpenFile(title, filter, folder); });
}

std::optional<std::filesystem::path> PostedDialogs::chooseSaveFile(const link::Message& title,
                                                                   const link::Message& filter,
                                                                   const std::filesystem::path& folder) {
  return question([&] { return shown_.chooseSaveFile(title, filter, folder); });
}

} // namespace bms::ui

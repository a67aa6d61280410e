#pragma once
// The window's side of the dialogs contract: messages are posted to the event loop and shown one
// at a time once the handler that raised them has returned, so a frame handler or the poll tick
// never runs a nested event loop. Questions are passed on at once (they come from user actions);
// while one is open, posted messages wait for it to be answered.

#include <QObject>
#include <deque>
#include <memory>
#include <string>

#include "app/dialogs.h"

namespace bms::ui {

class PostedDialogs : public app::Dialogs {
public:
  // `shown` shows each dialog; it may run a nested event loop, as a message box does.
  explicit PostedDialogs(app::Dialogs& shown) : shown_(shown) {}
  ~PostedDialogs() override;
  PostedDialogs(const PostedDialogs&) = delete;
  PostedDialogs& operator=(const PostedDialogs&) = delete;

  // Queues the message and returns at once.
  void inform(const link::Message& message) override;

  bool askYesNo(const link::Message& question) override;
  std::optional<std::string> inputText(const link::Message& caption, const link::Message& prompt,
                                       const std::string& initial) override;
  std::optional<std::string> inputSecret(const link::Message& caption, const link::Message& prompt) override;
  std::optional<std::filesystem::path> chooseOpenFile(const link::Message& title, const link::Message& filter,
                                                      const std::filesystem::path& folder) override;
  std::optional<std::filesystem::path> chooseSaveFile(const link::Message& title, const link::Message& filter,
                                                      const std::filesystem::path& folder) override;

  // Shows the waiting messages now, unless a box or question is already open (closing the window,
  // where no later turn of the event loop comes).
  void showWaiting();
  std::size_t waiting() const { return queue_.size(); }

private:
  template <typename F> auto question(F&& ask);
  void schedule();

  app::Dialogs& shown_;
  std::deque<link::Message> queue_;
  QObject context_; // queued calls die with it
  bool scheduled_ = false;
  bool showing_ = false;
  int questionsOpen_ = 0;
  // Cleared by the destructor: a box still open when the window goes must not touch it afterwards.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace bms::ui

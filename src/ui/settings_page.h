#pragma once
// The parallel settings page (TS_PraSet): the 64 module boxes "Module [n]" ten to a row, the two
// period edits and the line-speed box with "Confirm", "Auto GetAddress" with its progress bar, and the two narrow panes that
// list the addresses asked (M_send) and the answers (M_Receive). The window connects the controls
// and copies the core's settings and addressing progress onto the page.

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace bms::ui {

class SettingsPage : public QWidget {
  Q_OBJECT
public:
  static constexpr int kBoxes = 64;
  static constexpr int kPerRow = 10;

  explicit SettingsPage(QWidget* parent = nullptr);

  QCheckBox* box(int n) const { return boxes_.at(static_cast<std::size_t>(n - 1)); } // n = 1..64
  QLineEdit* multiPeriod() const { return multiPeriod_; }   // PS_Cyc
  QLineEdit* singlePeriod() const { return singlePeriod_; } // TSBS_Cyc
  QPushButton* confirm() const { return confirm_; }         // TeButton1
  QCheckBox* lineSpeed() const { return lineSpeed_; }       // "As fast as the line allows"
  QPushButton* autoAddress() const { return autoAddress_; } // TeButton3
  QProgressBar* progress() const { return progress_; }
  QPlainTextEdit* sendPane() const { return send_; }        // M_send
  QPlainTextEdit* receivePane() const { return receive_; }  // M_Receive

  // Ticks the boxes as the core holds them, without reporting the changes as the user's.
  void showBoxes(const std::array<bool, kBoxes>& ticked);
  // The periods' texts, unless the user is typing in that edit.
  void showPeriods(const std::string& multi, const std::string& single);
  void showLineSpeed(bool ticked);
  // The panes hold these lines (each run of addressing appends; the panes are never cleared).
  void showPanes(const std::vector<std::string>& sent, const std::vector<std::string>& received);
  // Addressing progress: `settled` of 64 addresses; hidden while no run is going on.
  void showProgress(bool running, int settled);

signals:
  void boxToggled(int n, bool ticked);

protected:
  void changeEvent(QEvent* event) override;

private:
  std::array<QCheckBox*, kBoxes> boxes_{};
  QLineEdit* multiPeriod_ = nullptr;
  QLineEdit* singlePeriod_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QCheckBox* lineSpeed_ = nullptr;
  QPushButton* autoAddress_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPlainTextEdit* send_ = nullptr;
  QPlainTextEdit* receive_ = nullptr;
  std::size_t sendShown_ = 0;
  std::size_t receiveShown_ = 0;
};

} // namespace bms::ui

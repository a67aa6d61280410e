#pragma once
// The port settings dialog: port list, baud rate and the fixed line settings (8 data bits, no
// parity, 1 stop bit), and "Confirm", which stores the texts in ParaSeting.ini and (re)opens the
// port. An open that fails keeps the dialog up; the settings are written all the same. A frame
// capture can be chosen as the port, to be played back as a line.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "link/message.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace bms::ui {

class CommForm : public QDialog {
  Q_OBJECT
public:
  // `confirm` gets the port text and the baud text as shown and returns the open error, if any.
  using Confirm = std::function<std::optional<link::Message>(const QString& port, const QString& baud)>;

  CommForm(Confirm confirm, int currentBaud, QWidget* parent = nullptr);

  // Fills the port list afresh and preselects `current` (the port in use or the one stored): the
  // list's entry when it holds it, otherwise the typed text. Without one, the last port listed is
  // preselected (none: empty text).
  void setPorts(const QStringList& ports, const QString& current = {});

  QComboBox* portBox() const { return port_; }
  QComboBox* baudBox() const { return baud_; }
  QPushButton* confirmButton() const { return confirm_; }

  // "Reconnect automatically": shown ticked or not, and each change reported.
  void setReconnect(bool on);
  std::function<void(bool on)> onReconnectChanged;
  QCheckBox* reconnectBox() const { return reconnect_; }

  // "Replay..." asks for a frame capture file; the port then reads "replay:FILE".
  std::function<std::optional<QString>()> chooseCapture;
  QPushButton* replayButton() const { return replay_; }

  // Shown when the open fails; the window shows it through the core's dialogs.
  std::function<void(const link::Message& error)> onOpenFailed;

private:
  void onConfirm();

  Confirm confirmHandler_;
  QComboBox* port_ = nullptr;
  QComboBox* baud_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* replay_ = nullptr;
  QCheckBox* reconnect_ = nullptr;
};

} // namespace bms::ui

/*
 * Reads and writes the edition byte of Version.dat and updates the label and the calibration
 * points. EditionFile reports each problem through Dialogs::inform and falls back to BMS when
 * reading. Edition::load and select both end in show, which acts only for the two known editions.
 */
#include "app/edition.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <system_error>

#include "link/file_read.h"
#include "link/message.h"

namespace bms::app {

std::optional<std::string_view> edition::label(int edition) {
  if (edition == k3U) return "3U";
  if (edition == kBms) return "BMS";
  return std::nullopt;
}

bool EditionFile::exists() const {
  std::error_code ec;
  return std::filesystem::exists(path_, ec);
}

int EditionFile::read() const {
  if (!exists()) {
    std::ofstream create(path_, std::ios::binary); // empty; a folder that refuses it is no error here
    dialogs_.inform(edition::kMissingForRead);
    return edition::kBms;
  }
  const link::FileContent first = link::readFilePart(path_, 0, 1);
  if (!first.read()) {
    dialogs_.inform(link::Message(BMS_TR("%1: the BMS edition is used."), link::unusableFileText(path_, first.reason)));
    return edition::kBms;
  }
  // The byte is read unsigned, so 0xFF gives 255, not -1; such a value shows no label.
  return first.bytes.empty() ? edition::kBms : static_cast<unsigned char>(first.bytes[0]);
}

bool EditionFile::write(int edition) const {
  if (!exists()) {
    std::ofstream create(path_, std::ios::binary);
    dialogs_.inform(edition::kMissingForWrite);
  }
  const auto byte = static_cast<std::uint8_t>(edition & 0xFF);
  // Existence is checked again after the create attempt. If the file still does not exist, the
  // failure is reported as one of creation.
  const auto failure = exists() ? link::writeFilePart(path_, 0, std::span(&byte, 1))
                                : std::optional<link::Message>(BMS_TR("it cannot be created"));
  if (!failure) return true;
  dialogs_.inform(link::Message(BMS_TR("%1: the edition is not kept for the next start."),
                                link::unwritableFileText(path_, *failure)));
  return false;
}

void Edition::show() {
  const auto text = edition::label(value_);
  if (!text) return;
  label_ = std::string(*text);
  if (loadCalibrationPoints) loadCalibrationPoints(value_);
}

void Edition::load() {
  value_ = file_.read();
  show();
}

bool Edition::select(int edition, bool pollingOn, link::StatusLine& status) {
  if (pollingOn) {
    status.failure(text::kPollingOn);
    return false;
  }
  // The value is kept in memory even when writing Version.dat fails; the failure is only reported.
  value_ = edition;
  file_.write(edition);
  show();
  return true;
}

} // namespace bms::app

#pragma once
// Date-named text files in the Info folder that the log panes are appended to.

#include <filesystem>
#include <string>
#include <string_view>

#include "link/clock.h"

namespace bms::link {

namespace log_file {
inline constexpr std::string_view kInformationRoll = "Information.txt";
inline constexpr std::string_view kCommunicationRoll = "Communication data.txt";
inline constexpr std::string_view kInformationSaved = "信息.txt";
inline constexpr std::string_view kCommunicationSaved = "通信数据.txt";
inline constexpr std::string_view kExternalInformation = "外部信息.txt";
} // namespace log_file

// Appends `text` and one line end to `path`, writing every line end as CR LF. Returns false when the
// file cannot be opened or written; callers skip such a file without a message.
bool appendTextFile(const std::filesystem::path& path, std::string_view text);

// Text with every line end (LF, CR LF or lone CR) written as CR LF.
std::string withCrLf(std::string_view text);

class LogFiles {
public:
  LogFiles(std::filesystem::path infoFolder, const Clock& clock) : folder_(std::move(infoFolder)), clock_(clock) {}

  // Appends to the file named by today's date followed by `suffix`. An empty folder writes nothing.
  bool append(std::string_view suffix, std::string_view text) const;
  std::filesystem::path pathFor(std::string_view suffix) const;
  const std::filesystem::path& folder() const { return folder_; }

private:
  std::filesystem::path folder_;
  const Clock& clock_;
};

} // namespace bms::link

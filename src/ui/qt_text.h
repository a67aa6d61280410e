#pragma once
// Conversions between the core's UTF-8 strings, paths and 0xBBGGRR colours and their Qt forms.

#include <QColor>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "link/colour.h"

namespace bms::ui {

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

inline std::string utf8(const QString& text) { return text.toStdString(); }

inline QString qsPath(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()));
}

inline std::filesystem::path toPath(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(bytes.constData()),
                                             static_cast<std::size_t>(bytes.size())));
}

// 0xBBGGRR as the core keeps it.
inline QColor toQColor(link::Colour c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

} // namespace bms::ui

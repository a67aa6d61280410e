#pragma once
// The tool bar's image list. The core names a button's image by its index (4 port closed, 5 port
// open, 6 logged in / single module, 7 logged out, 11 several modules); the pictures are painted
// here so that no image files are needed. One index is one picture wherever it is used.

#include <QIcon>

namespace bms::ui {

namespace image {
inline constexpr int kPortClosed = 4;
inline constexpr int kPortOpen = 5;
inline constexpr int kLoggedIn = 6; // also the "Module" button of single-module mode
inline constexpr int kLoggedOut = 7;
inline constexpr int kSeveralModules = 11;
inline constexpr int kLoad = 100; // images of buttons whose picture never changes
inline constexpr int kSave = 101;
inline constexpr int kExit = 102;
} // namespace image

QIcon toolImage(int index);

} // namespace bms::ui

#pragma once
// A core message as the window shows it: its template translated in the context "bms" and its parts
// put in, those that are messages translated in turn, values as they are. Without a translation
// installed it is the message's own text, byte for byte.

#include <QString>

#include "link/message.h"

namespace bms::ui {

QString shown(const link::Message& message);

} // namespace bms::ui

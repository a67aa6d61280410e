#pragma once
// Everything one serial line needs, wired together: state, logs, status line, session, receive
// pipeline and dispatch table. The window and the command-line tool each own one.

#include <filesystem>

#include "link/clock.h"
#include "link/comm_log.h"
#include "link/dispatcher.h"
#include "link/inbound.h"
#include "link/info_log.h"
#include "link/link_state.h"
#include "link/log_files.h"
#include "link/serial_port.h"
#include "link/session.h"
#include "link/status_line.h"

namespace bms::link {

struct LinkStack {
  LinkStack(SerialPort& port, const Clock& clock, std::filesystem::path infoFolder)
      : files(std::move(infoFolder), clock), comm(clock, files), info(clock, files, status),
        session(state, port, comm, status, dispatcher), inbound(state, dispatcher, comm, info, clock) {}

  LinkState state;
  StatusLine status;
  LogFiles files;
  CommLog comm;
  InfoLog info;
  Dispatcher dispatcher;
  Session session;
  Inbound inbound;
};

} // namespace bms::link

#pragma once
// State of the line shared by the request builders, the receiver and the poll scheduler.

#include <cstdint>

namespace bms::link {

struct LinkState {
  bool portOpen = false;
  bool sessionOpen = false;
  int selectedAddress = 0;         // item index of the address box: 0..63, 64 and 65 set by the scheduler
  std::uint8_t pendingCommand = 0; // last armed request; 0 relaxes the address and length checks
  int kbLayout = 1;                // 1: six-point coefficient block (reply length 71), 0: five-point (63)
  int alarmLayout = 1;             // 1: long alarm records (433), 0: short (413)
  int receiveCounter = 0;          // receive events, 0..199

  // Poll scheduler signals that the receiver clears and the exchange line reads.
  int responseWait = 0;
  int responseTimer = 0;
  int singlePoll = 0;
  int parallelPoll = 0;

  // Calibration sampling: the next telemetry reply is a sample and is named so in the log.
  bool voltageSample = false;
  bool currentSample = false;
};

} // namespace bms::link

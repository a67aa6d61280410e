#pragma once
// The 10 ms poll tick and the controls that start and stop scheduled queries: parallel polling of
// the present module slots (one request per multi-module period), the cyclic query of the chosen
// module (one per single-module period) and the one-shot query of that module. The tick counts
// seconds, decides what is due, keeps at most one scheduled request outstanding and gives up on an
// answer 40 ticks after the tick that sent it. It never waits; the shell calls tick() every 10 ms.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/link_state.h"
#include "link/message.h"
#include "link/session.h"
#include "telemetry/module_table.h"
#include "telemetry/run_state_model.h"

namespace bms::telemetry {

namespace poll_message {
inline constexpr std::string_view kStartQuestion = BMS_TR("Please make sure the battery number and query cycle !");
} // namespace poll_message

// What the tick reads from the window: the two check boxes and three edit texts. The shell keeps
// this up to date before each tick.
struct PollInputs {
  bool allQuery = false;              // PC_All_Query ticked
  bool cycQuery = false;              // TSBS_CycQuery ticked
  std::string multiPeriodText = "1";  // PS_Cyc
  std::string singlePeriodText = "1"; // TSBS_Cyc
  std::string moduleNumberText;       // TSBS_SeqNum
};

// What a start or stop asks of the window; members left empty stay as they are.
struct ControlChanges {
  std::optional<bool> allQueryTicked;       // PC_All_Query's check mark
  std::optional<bool> cycQueryTicked;       // TSBS_CycQuery's check mark
  std::optional<bool> singleConvertEnabled; // TB_SingleConvert
  std::optional<bool> comSwitchEnabled;     // TB_COMSwitch
  std::optional<bool> allQueryEnabled;      // PC_All_Query
  std::optional<bool> onceQueryEnabled;     // TSBS_OnceQuery
  std::optional<bool> cycQueryEnabled;      // TSBS_CycQuery
  std::optional<bool> seqNumEnabled;        // TSBS_SeqNum
  std::optional<bool> singlePeriodEnabled;  // TSBS_Cyc
  std::optional<bool> settingsPageVisible;  // TS_PraSet
  bool showRunState = false;                // make TS_RunState the active page
  bool operator==(const ControlChanges&) const = default;
};

// The scheduler's own counters and flags (the flags it shares with the receiver live in LinkState).
struct PollState {
  std::uint8_t tickA = 0, tickB = 0;     // 10 ms ticks since the last second boundary
  std::uint8_t secondA = 0, secondB = 0; // seconds counted towards the two periods
  bool parallelDue = false;
  bool singleDue = false;
  bool onceQuery = false;
  bool reloadA = false; // reload second counter A from PS_Cyc at the next tick
  bool reloadB = false; // reload second counter B from TSBS_Cyc
  int cursor = 0;       // slot to poll next
  int previousIndex = 0; // slot polled before the polled one; recoloured at the next step
  bool firstPoll = false; // the first parallel poll since the start of polling has gone out
  int sent = 0;
  int timeouts = 0;
};

class PollScheduler {
public:
  static constexpr int kTicksPerSecond = 100;
  static constexpr int kResponseTicks = 40;

  PollScheduler(link::LinkState& link, link::Session& session, ModuleTable& table, RunStateModel& runState,
                const link::Clock& clock);

  PollInputs inputs;
  SlotEvents events; // requestSent and timedOut are called from here

  // One 10 ms tick.
  void tick();

  // Sends what is due now (the sending steps of the tick, without advancing its clocks).
  void sendDue();
  // Marks a parallel poll as due now, as an elapsed multi-module period does; for drivers that poll
  // back to back instead of by period.
  void requestParallelPoll() { state_.parallelDue = true; }

  // The parallel poll of one slot: request to the cursor, advance the cursor, recolour the slot
  // polled before. Returns whether a request was sent (false when no slot is present).
  bool pollStep();
  // Request to slot i: its picture yellow, address i + 1 selected, 0x03 armed and written unlogged.
  void sendPollRequest(int slot);
  // Query of the chosen module: session flag set, address = the module number, 0x03 logged and
  // written. Returns false, sending nothing, when the module-number text is not a whole number 0..255
  // or the port is not open (the session flag is then left alone).
  bool sendSingleQuery();

  // PC_All_Query changed to `ticked`. Starting asks `ask` the start question first (nothing has
  // changed while it is open); No unticks the box and changes nothing else.
  ControlChanges setParallelPolling(bool ticked, const std::function<bool(const link::Message&)>& ask);
  // TSBS_CycQuery changed to `ticked`.
  ControlChanges setCyclicQuery(bool ticked);
  // TSBS_OnceQuery pressed: the tick sends the query when nothing is outstanding.
  void queryOnce();

  const PollState& state() const { return state_; }

private:
  void sendScheduled();
  void reload(bool& flag, std::uint8_t& counter, const std::string& text);
  bool countTick(std::uint8_t& ticks, std::uint8_t& seconds, std::int32_t period);

  link::LinkState& link_;
  link::Session& session_;
  ModuleTable& table_;
  RunStateModel& runState_;
  const link::Clock& clock_;
  PollState state_;
};

} // namespace bms::telemetry

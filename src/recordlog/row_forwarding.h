#pragma once
// What the record log needs of the forwarding of its rows to a database server: the forwarding
// itself lives above the record logs and is handed in at start-up (RecordLog::forwardTo).

#include <cstddef>
#include <functional>

namespace bms::recordlog {

class RowForwarding {
public:
  virtual ~RowForwarding() = default;
  // Waits while the server takes the waiting rows, at most `maxWaitMs` or until `cancelled` says
  // so; the rows still waiting.
  virtual std::size_t drain(int maxWaitMs, const std::function<bool()>& cancelled) = 0;
  // Ends the forwarding; what waits stays in the outbox for the next run.
  virtual void stop() = 0;
};

} // namespace bms::recordlog

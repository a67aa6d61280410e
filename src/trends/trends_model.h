#pragma once
// The trends of the modules: a ring of recent points for every module address that sent a record,
// and for the module the page shows, its older points read back from the record log. The page shows
// one module over the chosen span: the history older than the module's ring, then the ring.
//
// Reading the record log may be slow, so the model only says what it needs (historyToLoad) and
// takes the answer when it comes (historyLoaded); the window reads the database on a thread of its
// own meanwhile. Belongs to the window's thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "telemetry/telemetry_record.h"
#include "trends/trend_point.h"
#include "trends/trend_range.h"
#include "trends/trend_ring.h"

namespace bms::trends {

// The points of one module between two times (local seconds, both included), read from the log.
// With `columns`, for a picture that wide: a first sample (the first row of every few columns, one
// index seek each) comes at once, then the whole range thinned to each column's lowest and highest values.
struct HistoryRequest {
  std::uint64_t id = 0;
  int address = 0;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::size_t columns = 0; // 0: every row
};

struct HistoryResult {
  std::uint64_t id = 0;
  std::vector<TrendPoint> points; // oldest first
  std::string error;              // empty when the log was read
  bool sample = false;            // the first sample of a request with columns: the rest follows
};

enum class HistoryState { None, Loading, Loaded, Failed };

class TrendsModel {
public:
  static constexpr std::size_t kRingPoints = 3600; // an hour at one record a second
  static constexpr int kMaxAddress = 65;
  static constexpr std::int64_t kRetrySeconds = 30; // after a failed read of the log
  // The log's points are read thinned for a picture this many columns wide (wider than the charts):
  // a day of a module at line speed is drawn at once, and a zoom reads its range again, finer.
  static constexpr std::size_t kHistoryColumns = 1600;

  explicit TrendsModel(std::size_t ringPoints = kRingPoints);

  // A record of the module at `address` (0..65; others are ignored) at `time` (local seconds).
  void add(int address, const telemetry::TelemetryRecord& record, std::int64_t time);
  void add(int address, const TrendPoint& point);

  // The module the page shows (-1: none); its history is dropped and read again.
  void select(int address);
  // Another line (a port, a replay) from now on: every module's recent points and the history go,
  // and no point before `notBefore` is shown or read again, so one trace never joins two buses.
  void startLine(std::int64_t notBefore);
  std::int64_t notBefore() const { return notBefore_; }
  int selected() const { return selected_; }

  TrendRange& range() { return range_; }
  const TrendRange& range() const { return range_; }

  // What the log must give for the shown module to cover the span at `now`, or, zoomed in past the
  // detail of what is held, the shown range finer: nothing while a read is out or what is held
  // suffices. A request returned here is counted as out.
  std::optional<HistoryRequest> historyToLoad(std::int64_t now);
  // The answer of a read; false (and nothing changes) when it answers a request no longer wanted.
  bool historyLoaded(HistoryResult result, std::int64_t now);
  HistoryState historyState() const { return state_; }
  const std::string& historyError() const { return error_; }
  std::size_t historySize() const { return history_.size(); }

  // The shown module's points within `range`, oldest first.
  std::vector<TrendPoint> points(TimeRange range) const;
  // Grows whenever the shown module's points change.
  std::uint64_t revision() const { return revision_; }

  const TrendRing* ring(int address) const;
  std::size_t ringPoints() const { return ringPoints_; }

private:
  // Forgets the history read for the module shown, so that it is asked for again.
  void dropHistory();

  std::size_t ringPoints_;
  std::array<std::unique_ptr<TrendRing>, kMaxAddress + 1> rings_;
  int selected_ = -1;
  std::int64_t notBefore_ = 0;
  TrendRange range_;
  std::uint64_t revision_ = 0;

  // The points of the read out, as the history or as the detail.
  void keep(std::vector<TrendPoint> points);
  // Seconds a column of the read covered (1 and less: every row is held).
  static double columnSeconds(std::int64_t from, std::int64_t to) {
    return static_cast<double>(to - from + 1) / static_cast<double>(kHistoryColumns);
  }

  std::vector<TrendPoint> history_;
  std::int64_t historyFrom_ = 0;
  std::int64_t historyTo_ = 0;
  // A zoomed range read finer than the history: used over the history within its bounds.
  std::vector<TrendPoint> detail_;
  std::int64_t detailFrom_ = 0;
  std::int64_t detailTo_ = -1;
  bool detailOut_ = false; // the request out is for the detail
  std::size_t droppedAtRequest_ = 0; // the ring's dropped count when the history was asked for
  HistoryState state_ = HistoryState::None;
  std::string error_;
  std::int64_t retryAt_ = 0;
  std::uint64_t wanted_ = 0;
  std::uint64_t nextId_ = 1;
  HistoryRequest out_;
};

// A series for a chart: all points of the series in `range`, or, when more than `maxPoints`, the
// lowest and the highest of each of maxPoints / 2 equal slices of the range, in time order, so
// spikes stay visible.
struct SeriesPoint {
  std::int64_t time = 0;
  std::int32_t value = 0;
  bool operator==(const SeriesPoint&) const = default;
};
std::vector<SeriesPoint> seriesPoints(const std::vector<TrendPoint>& points, TrendSeries series, TimeRange range,
                                      std::size_t maxPoints);

// The points as CSV text: a header "RecordTime,PACK,I,SOC,CellMax,CellMin,TempMax,TempMin," and one
// line per point, every field ended by a comma, lines ended by CR LF (as the record files are).
std::string trendsCsv(const std::vector<TrendPoint>& points);

} // namespace bms::trends

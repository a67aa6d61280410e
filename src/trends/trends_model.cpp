#include "trends/trends_model.h"

#include <algorithm>
#include <limits>

#include "trends/local_time.h"

namespace bms::trends {

TrendsModel::TrendsModel(std::size_t ringPoints) : ringPoints_(ringPoints) {}

void TrendsModel::add(int address, const telemetry::TelemetryRecord& record, std::int64_t time) {
  add(address, trendPoint(time, record));
}

void TrendsModel::add(int address, const TrendPoint& point) {
  if (address < 0 || address > kMaxAddress) return;
  auto& ring = rings_[static_cast<std::size_t>(address)];
  if (!ring) ring = std::make_unique<TrendRing>(ringPoints_);
  ring->push(point);
  if (address == selected_) ++revision_;
}

const TrendRing* TrendsModel::ring(int address) const {
  if (address < 0 || address > kMaxAddress) return nullptr;
  return rings_[static_cast<std::size_t>(address)].get();
}

void TrendsModel::select(int address) {
  if (address == selected_) return;
  selected_ = address >= 0 && address <= kMaxAddress ? address : -1;
  history_.clear();
  history_.shrink_to_fit();
  state_ = HistoryState::None;
  error_.clear();
  retryAt_ = 0;
  wanted_ = 0; // an answer still on its way is for the module shown before
  ++revision_;
}

void TrendsModel::startLine(std::int64_t notBefore) {
  for (auto& ring : rings_) ring.reset();
  notBefore_ = notBefore;
  const int shown = selected_;
  selected_ = -1;
  select(shown); // the history is dropped and asked for again from notBefore
}

std::optional<HistoryRequest> TrendsModel::historyToLoad(std::int64_t now) {
  if (selected_ < 0 || state_ == HistoryState::Loading) return std::nullopt;
  const std::int64_t from = std::max(now - spanSeconds(range_.span()), notBefore_);
  if (state_ == HistoryState::Failed && now < retryAt_) return std::nullopt;
  if (state_ == HistoryState::Loaded && historyFrom_ <= from) {
    // Held, unless the ring has since let go of points the history does not reach.
    const TrendRing* r = ring(selected_);
    const bool gap = r && !r->empty() && r->dropped() > droppedAtRequest_ && r->oldest().time > historyTo_;
    if (!gap) return std::nullopt;
  }
  const TrendRing* r = ring(selected_);
  out_ = HistoryRequest{nextId_++, selected_, from, now};
  droppedAtRequest_ = r ? r->dropped() : 0;
  wanted_ = out_.id;
  state_ = HistoryState::Loading;
  return out_;
}

bool TrendsModel::historyLoaded(HistoryResult result, std::int64_t now) {
  if (result.id == 0 || result.id != wanted_) return false;
  wanted_ = 0;
  if (!result.error.empty()) {
    state_ = HistoryState::Failed;
    error_ = std::move(result.error);
    retryAt_ = now + kRetrySeconds;
    // What was held stays shown; it is asked for again after the pause.
    return true;
  }
  history_ = std::move(result.points);
  historyFrom_ = out_.from;
  historyTo_ = out_.to;
  state_ = HistoryState::Loaded;
  error_.clear();
  ++revision_;
  return true;
}

std::vector<TrendPoint> TrendsModel::points(TimeRange range) const {
  std::vector<TrendPoint> out;
  range.from = std::max(range.from, notBefore_);
  const TrendRing* r = ring(selected_);
  // The history reaches up to the ring's oldest point; from there on the ring holds every record.
  const std::int64_t boundary = r && !r->empty() ? r->oldest().time : std::numeric_limits<std::int64_t>::max();
  auto first = std::lower_bound(history_.begin(), history_.end(), range.from,
                                [](const TrendPoint& p, std::int64_t t) { return p.time < t; });
  for (auto it = first; it != history_.end() && it->time <= range.to && it->time < boundary; ++it) out.push_back(*it);
  if (r)
    for (std::size_t i = 0; i < r->size(); ++i)
      if (const TrendPoint& p = r->at(i); p.time >= range.from && p.time <= range.to) out.push_back(p);
  return out;
}

std::vector<SeriesPoint> seriesPoints(const std::vector<TrendPoint>& points, TrendSeries series, TimeRange range,
                                      std::size_t maxPoints) {
  std::vector<SeriesPoint> all;
  all.reserve(points.size());
  for (const TrendPoint& p : points)
    if (p.time >= range.from && p.time <= range.to)
      if (const auto v = value(p, series)) all.push_back({p.time, *v});
  const std::size_t slices = maxPoints / 2;
  if (all.size() <= maxPoints || slices == 0) return all;

  std::vector<SeriesPoint> out;
  out.reserve(2 * slices);
  const std::int64_t width = range.to - range.from + 1;
  auto it = all.begin();
  for (std::size_t s = 0; s < slices && it != all.end(); ++s) {
    const std::int64_t end = range.from + static_cast<std::int64_t>((static_cast<double>(width) * (s + 1)) / slices);
    auto low = all.end(), high = all.end();
    for (; it != all.end() && (it->time < end || s + 1 == slices); ++it) {
      if (low == all.end() || it->value < low->value) low = it;
      if (high == all.end() || it->value > high->value) high = it;
    }
    if (low == all.end()) continue;
    if (low == high) {
      out.push_back(*low);
    } else if (low < high) {
      out.push_back(*low);
      out.push_back(*high);
    } else {
      out.push_back(*high);
      out.push_back(*low);
    }
  }
  return out;
}

std::string trendsCsv(const std::vector<TrendPoint>& points) {
  std::string out = "RecordTime,";
  for (const TrendSeries s : kTrendSeries) out += std::string(seriesColumn(s)) + ",";
  out += "\r\n";
  for (const TrendPoint& p : points) {
    out += databaseTimeText(p.time) + ",";
    for (const TrendSeries s : kTrendSeries) {
      if (const auto v = value(p, s)) out += std::to_string(*v);
      out += ",";
    }
    out += "\r\n";
  }
  return out;
}

} // namespace bms::trends

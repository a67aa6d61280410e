/*
 * Keeps each module's recent points in rings made on first use, and for the selected module a
 * history and a finer detail read from the log. historyToLoad picks the next read from the state,
 * the span and the zoom and records it in out_ and wanted_; historyLoaded files the answer through
 * keep, as history or detail according to detailOut_. points joins history, detail and ring in
 * time order, and seriesPoints thins one series of it for a chart.
 */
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
  // Out-of-range addresses are ignored; a ring is made on the first record from its address.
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
  // An address out of range selects none.
  selected_ = address >= 0 && address <= kMaxAddress ? address : -1;
  dropHistory();
}

void TrendsModel::dropHistory() {
  history_.clear();
  history_.shrink_to_fit();
  detail_.clear();
  detail_.shrink_to_fit();
  detailTo_ = -1;
  state_ = HistoryState::None;
  error_.clear();
  retryAt_ = 0;
  wanted_ = 0; // an answer still on its way is for the module shown before
  ++revision_;
}

void TrendsModel::startLine(std::int64_t notBefore) {
  // Rings are destroyed, not cleared, so their dropped counts start again from zero when remade.
  for (auto& ring : rings_) ring.reset();
  notBefore_ = notBefore;
  if (selected_ >= 0) dropHistory(); // asked for again from notBefore
}

std::optional<HistoryRequest> TrendsModel::historyToLoad(std::int64_t now) {
  if (selected_ < 0 || state_ == HistoryState::Loading) return std::nullopt;
  const std::int64_t from = std::max(now - spanSeconds(range_.span()), notBefore_);
  if (state_ == HistoryState::Failed && now < retryAt_) return std::nullopt;
  // A held history is reused only if it starts at or before from; a wider span or a failed read
  // falls through to a full read.
  if (state_ == HistoryState::Loaded && historyFrom_ <= from) {
    // Held, unless the ring has since let go of points the history does not reach.
    const TrendRing* r = ring(selected_);
    const bool gap = r && !r->empty() && r->dropped() > droppedAtRequest_ && r->oldest().time > historyTo_;
    if (!gap) {
      // Zoomed in to where a column of the history covers more than two of the picture, inside
      // what the history holds: that range is read again, finer.
      const TimeRange shown = range_.shown(now);
      const std::int64_t to = std::min(shown.to, historyTo_);
      const bool covered = detailFrom_ <= shown.from && detailTo_ >= to &&
                           columnSeconds(detailFrom_, detailTo_) <= 2 * columnSeconds(shown.from, to);
      // Example: a history over 24 hours has 86400 / 1600 = 54 s a column; zoomed to an hour, 3600
      // / 1600 = 2.25 s, and 54 > 4.5, so the hour is read again.
      if (!range_.zoomed() || shown.from >= to || covered || columnSeconds(historyFrom_, historyTo_) <= 1 ||
          columnSeconds(historyFrom_, historyTo_) <= 2 * columnSeconds(shown.from, to))
        return std::nullopt;
      out_ = HistoryRequest{nextId_++, selected_, shown.from, to, kHistoryColumns};
      // keep then files the answer as detail, leaving the history in place.
      detailOut_ = true;
      wanted_ = out_.id;
      state_ = HistoryState::Loading;
      return out_;
    }
  }
  const TrendRing* r = ring(selected_);
  out_ = HistoryRequest{nextId_++, selected_, from, now, kHistoryColumns};
  detailOut_ = false;
  // Kept to tell later whether the ring has dropped points since this read began.
  droppedAtRequest_ = r ? r->dropped() : 0;
  wanted_ = out_.id;
  state_ = HistoryState::Loading;
  return out_;
}

bool TrendsModel::historyLoaded(HistoryResult result, std::int64_t now) {
  if (result.id == 0 || result.id != wanted_) return false;
  // A sample leaves wanted_ and the Loading state as they are, so the final answer is still taken.
  if (result.sample) {
    // A first picture while the rest is read: shown, the read stays out.
    if (!result.error.empty()) return false;
    keep(std::move(result.points));
    ++revision_;
    return true;
  }
  wanted_ = 0;
  if (!result.error.empty()) {
    state_ = HistoryState::Failed;
    error_ = std::move(result.error);
    // Failed blocks historyToLoad until retryAt_; after that a full read is asked for, even when
    // the failed read was a detail.
    retryAt_ = now + kRetrySeconds;
    // What was held stays shown; it is asked for again after the pause.
    return true;
  }
  keep(std::move(result.points));
  state_ = HistoryState::Loaded;
  error_.clear();
  ++revision_;
  return true;
}

void TrendsModel::keep(std::vector<TrendPoint> points) {
  if (detailOut_) {
    detail_ = std::move(points);
    detailFrom_ = out_.from;
    detailTo_ = out_.to;
    return;
  }
  history_ = std::move(points);
  historyFrom_ = out_.from;
  historyTo_ = out_.to;
  // With detailTo_ at -1 no positive time counts as inside the detail.
  detail_.clear(); // a new history: no detail over it yet
  detailTo_ = -1;
}

std::vector<TrendPoint> TrendsModel::points(TimeRange range) const {
  std::vector<TrendPoint> out;
  // Nothing before the line's start is shown, whatever the history holds.
  range.from = std::max(range.from, notBefore_);
  const TrendRing* r = ring(selected_);
  // The history reaches up to the ring's oldest point; from there on the ring holds every record.
  const std::int64_t boundary = r && !r->empty() ? r->oldest().time : std::numeric_limits<std::int64_t>::max();
  const auto byTime = [](const TrendPoint& p, std::int64_t t) { return p.time < t; };
  // The history, and within the detail's bounds the detail instead.
  const auto inDetail = [this](std::int64_t t) { return t >= detailFrom_ && t <= detailTo_; };
  for (auto it = std::lower_bound(history_.begin(), history_.end(), range.from, byTime);
       it != history_.end() && it->time <= range.to && it->time < boundary; ++it)
    if (!inDetail(it->time)) out.push_back(*it);
  // Both parts are sorted, so merging them at this split gives one time-ordered list.
  const std::size_t fromHistory = out.size();
  for (auto d = std::lower_bound(detail_.begin(), detail_.end(), range.from, byTime);
       d != detail_.end() && d->time <= range.to && d->time < boundary; ++d)
    if (inDetail(d->time)) out.push_back(*d);
  std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(fromHistory), out.end(),
                     [](const TrendPoint& a, const TrendPoint& b) { return a.time < b.time; });
  // Ring points come last: the history and detail parts stop before the ring's oldest time.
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
  // With maxPoints below 2 there are no slices and every point is returned.
  const std::size_t slices = maxPoints / 2;
  if (all.size() <= maxPoints || slices == 0) return all;

  std::vector<SeriesPoint> out;
  out.reserve(2 * slices);
  const std::int64_t width = range.to - range.from + 1;
  auto it = all.begin();
  for (std::size_t s = 0; s < slices && it != all.end(); ++s) {
    // Slice ends split the inclusive width evenly: range 0..999 with 5 slices ends at 200, 400,
    // ... 1000; the last slice also takes any point left.
    const std::int64_t end = range.from + static_cast<std::int64_t>((static_cast<double>(width) * (s + 1)) / slices);
    auto low = all.end(), high = all.end();
    for (; it != all.end() && (it->time < end || s + 1 == slices); ++it) {
      if (low == all.end() || it->value < low->value) low = it;
      if (high == all.end() || it->value > high->value) high = it;
    }
    if (low == all.end()) continue;
    // The two extremes go out in time order, and a single one once, so a non-empty slice adds one
    // or two points.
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
      // A point without cells leaves its cell fields empty.
      if (const auto v = value(p, s)) out += std::to_string(*v);
      out += ",";
    }
    out += "\r\n";
  }
  return out;
}

} // namespace bms::trends

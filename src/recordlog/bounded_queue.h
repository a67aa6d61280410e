#pragma once
// A first-in first-out queue with a fixed capacity: when it is full, the oldest item makes room for
// the new one and is counted as dropped. Items taken out for writing and then put back (the write
// failed) keep their place at the front. Not synchronised: the owner guards it.

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace bms::recordlog {

template <typename T> class BoundedQueue {
public:
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  void push(T&& item) {
    items_.push_back(std::move(item));
    trim();
  }
  void push(const T& item) { push(T(item)); }

  // Up to `count` items from the front, oldest first.
  std::vector<T> take(std::size_t count) {
    std::vector<T> out;
    const std::size_t n = count < items_.size() ? count : items_.size();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      out.push_back(std::move(items_.front()));
      items_.pop_front();
    }
    return out;
  }

  // Items taken earlier go back in front of everything queued since, in their order. Items pushed
  // meanwhile may have filled the queue: then the oldest, the restored ones first, are dropped.
  void restore(std::vector<T> items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) items_.push_front(std::move(*it));
    trim();
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::size_t capacity() const { return capacity_; }
  // Items dropped since the queue was made.
  std::size_t dropped() const { return dropped_; }

private:
  void trim() {
    while (items_.size() > capacity_) {
      items_.pop_front();
      ++dropped_;
    }
  }

  std::deque<T> items_;
  std::size_t capacity_;
  std::size_t dropped_ = 0;
};

} // namespace bms::recordlog

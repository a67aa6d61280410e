/*
 * Stores grid text in a row-major vector with a side map of captions keyed by cell index, and
 * keeps both in step on every write and resize. setCell drops any caption before writing, so
 * setCaption writes its text first and records the caption afterwards. onChange fires only for
 * real text changes, onReshape after every resize.
 */
#include "link/text_grid.h"

#include <algorithm>
#include <utility>

namespace bms::link {

namespace {
// A shared empty text lets cell return a reference for positions outside the grid.
const std::string kNoText;
}

TextGrid::TextGrid(int columns, int rows) { resize(columns, rows); }

bool TextGrid::contains(int column, int row) const {
  return column >= 0 && row >= 0 && column < columns_ && row < rows_;
}

std::size_t TextGrid::index(int column, int row) const {
  // Row-major: in a 4-column grid, (1, 2) is 2*4+1 = 9. Callers check contains first.
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
}

const std::string& TextGrid::cell(int column, int row) const {
  return contains(column, row) ? cells_[index(column, row)] : kNoText;
}

bool TextGrid::setCell(int column, int row, std::string text) {
  if (!contains(column, row)) return false;
  // The caption is dropped even when the text is unchanged, so rewriting a caption's own text
  // makes the cell plain.
  captions_.erase(index(column, row));
  std::string& slot = cells_[index(column, row)];
  if (slot == text) return true;
  slot = std::move(text);
  if (onChange) onChange(column, row);
  return true;
}

bool TextGrid::setCaption(int column, int row, Message caption) {
  // onChange may fire before the caption is recorded, so a listener reading caption() at that
  // moment sees none for this cell.
  if (!setCell(column, row, caption.text())) return false;
  captions_[index(column, row)] = std::move(caption);
  return true;
}

const Message* TextGrid::caption(int column, int row) const {
  if (!contains(column, row)) return nullptr;
  const auto found = captions_.find(index(column, row));
  return found == captions_.end() ? nullptr : &found->second;
}

void TextGrid::resize(int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  std::vector<std::string> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  // Example: shrinking 4x3 to 2x5 keeps columns 0-1 of rows 0-2, and each kept text moves to its
  // new index r*2+c.
  const int keepColumns = std::min(columns, columns_);
  const int keepRows = std::min(rows, rows_);
  for (int r = 0; r < keepRows; ++r)
    for (int c = 0; c < keepColumns; ++c)
      cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] =
          std::move(cells_[index(c, r)]);
  std::map<std::size_t, Message> captions; // none without columns: no cell held one
  for (auto& [at, caption] : captions_) {
    // Positions are decoded with the old width; captions_ holds entries only when columns_ is
    // above zero, so the modulo never divides by zero.
    const int c = static_cast<int>(at % static_cast<std::size_t>(columns_));
    const int r = static_cast<int>(at / static_cast<std::size_t>(columns_));
    if (c < keepColumns && r < keepRows)
      captions.emplace(static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c),
                       std::move(caption));
  }
  captions_ = std::move(captions);
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  if (onReshape) onReshape();
}

void TextGrid::clear() {
  captions_.clear();
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      std::string& slot = cells_[index(c, r)];
      // Empty cells are skipped, so onChange reports only cells that held text.
      if (slot.empty()) continue;
      slot.clear();
      if (onChange) onChange(c, r);
    }
}

} // namespace bms::link

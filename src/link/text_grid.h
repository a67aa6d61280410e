#pragma once
// A grid of text cells, the one store behind every grid of the tool. The window shows it through a
// table-model adapter; edits made there come back through setCell. Positions are (column, row) and
// every access outside the grid is harmless: reads give an empty text, writes are refused.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/message.h"

namespace bms::link {

class TextGrid {
public:
  TextGrid() = default;
  TextGrid(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool contains(int column, int row) const;

  // The cell's text; an empty text outside the grid.
  const std::string& cell(int column, int row) const;
  // Writes a cell. Returns false (and changes nothing) outside the grid. onChange is called when the
  // text differs from what the cell held.
  bool setCell(int column, int row, std::string text);
  // Writes a caption the tool builds from parts ("CELL [3]   TEMP."): the cell holds its text, the
  // window shows the message in its language. A later setCell makes the cell plain text again.
  bool setCaption(int column, int row, Message caption);
  // The caption of the cell, or nullptr when it holds a plain text.
  const Message* caption(int column, int row) const;

  // New size; cells inside both sizes keep their texts, new cells are empty. Negative sizes count as 0.
  // onReshape is called afterwards, even when the size stays.
  void resize(int columns, int rows);
  // Empties every cell; onChange is called for each cell that held a text.
  void clear();

  std::function<void(int column, int row)> onChange; // one cell's text changed
  std::function<void()> onReshape;                   // size changed: the view rebuilds

private:
  std::size_t index(int column, int row) const;

  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::string> cells_; // row-major
  std::map<std::size_t, Message> captions_; // by cell index; few cells have one
};

} // namespace bms::link

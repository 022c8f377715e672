#pragma once
// The result list as the engine keeps it: row k describes pair k of the pair list (a row leaves
// together with its pair), and the selected row. The window's list and the command line's
// output both read it; the observer only hears that it changed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace duovex {

struct ResultRow {
  std::int32_t pair = 0;  // index into the pair list
  std::string text;       // "<first file name> and <second file name>"
};

class ResultRows {
 public:
  int Count() const { return static_cast<int>(texts_.size()); }
  bool Empty() const { return texts_.empty(); }
  // -1 when no row is selected.
  int Selected() const { return selected_; }
  ResultRow Row(int row) const { return {row, texts_.at(static_cast<std::size_t>(row))}; }
  const std::vector<std::string>& Texts() const { return texts_; }

  void Clear() {
    texts_.clear();
    selected_ = -1;
  }
  void Add(std::string text) { texts_.push_back(std::move(text)); }
  // Rows below move up by one; the selection follows its row and is lost with it.
  void Remove(int row) {
    if (row < 0 || row >= Count()) return;
    texts_.erase(texts_.begin() + row);
    if (selected_ == row)
      selected_ = -1;
    else if (selected_ > row)
      --selected_;
  }
  // Every row k with leaving[k] set goes in one pass (rows beyond `leaving` stay); the others
  // keep their order, and the selection follows its row or is lost with it.
  void RemoveRows(const std::vector<bool>& leaving) {
    std::size_t kept = 0;
    int selected = selected_;
    for (std::size_t k = 0; k < texts_.size(); ++k) {
      if (k < leaving.size() && leaving[k]) {
        const int row = static_cast<int>(k);
        if (row == selected_) selected = -1;
        if (row < selected_ && selected >= 0) --selected;
        continue;
      }
      if (kept != k) texts_[kept] = std::move(texts_[k]);
      ++kept;
    }
    texts_.resize(kept);
    selected_ = selected;
  }
  // A row outside the list selects nothing.
  void Select(int row) { selected_ = row >= 0 && row < Count() ? row : -1; }

 private:
  std::vector<std::string> texts_;
  int selected_ = -1;
};

}  // namespace duovex

/*
 * Keeps the order of children under a parent through their position column, for whichever table
 * and parent column the caller names. New children get the next free position at the end, and a
 * reorder rewrites all positions from 0.
 */
#include "resources/ordering.h"

#include <algorithm>

#include "errors/api_error.h"

namespace lectorin {

// Table and column names below are compile-time constants of this program,
// never text from a request.
std::vector<std::string> child_ids(Store& s, const char* table, const char* parent_column, const std::string& parent) {
  // The rowid keeps the order stable when two children share a position.
  auto st = s.db.prepare(std::string("SELECT id FROM ") + table + " WHERE " + parent_column +
                         " = ? ORDER BY position, rowid");
  st.bind(1, parent);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

void store_order(Store& s, const char* table, const char* parent_column, const std::string& parent,
                 const std::vector<std::string>& order) {
  std::vector<std::string> held = child_ids(s, table, parent_column, parent);
  std::vector<std::string> sorted_order = order;
  // Comparing sorted copies checks the contents apart from the order. Against held ids a and b,
  // the list a, a fails although its length is right.
  std::sort(held.begin(), held.end());
  std::sort(sorted_order.begin(), sorted_order.end());
  if (held != sorted_order) throw ApiError(err::kBadRequest, "order.mismatch");
  auto st = s.db.prepare(std::string("UPDATE ") + table + " SET position = ? WHERE id = ?");
  for (size_t i = 0; i < order.size(); ++i) {
    st.reset().bind(1, static_cast<int64_t>(i)).bind(2, order[i]).run();
  }
}

int64_t next_position(Store& s, const char* table, const char* parent_column, const std::string& parent) {
  // MAX over no rows is NULL, so the first child gets 0. Positions 0 and 2 give 3; gaps aren't
  // filled.
  auto st = s.db.prepare(std::string("SELECT COALESCE(MAX(position) + 1, 0) FROM ") + table + " WHERE " +
                         parent_column + " = ?");
  st.bind(1, parent);
  st.step();
  return st.integer(0);
}

}  // namespace lectorin

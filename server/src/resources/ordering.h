#pragma once
#include <string>
#include <vector>

#include "resources/store.h"

namespace lectorin {

// Ids of a parent's children in their stored order (chapters of a document
// or paragraphs of a chapter).
std::vector<std::string> child_ids(Store& s, const char* table, const char* parent_column, const std::string& parent);

// Checks that `order` names every current child exactly once, then stores
// that order. A partial or repeated list is refused: it could only come from
// a stale page and would otherwise hide or duplicate the writer's text.
void store_order(Store& s, const char* table, const char* parent_column, const std::string& parent,
                 const std::vector<std::string>& order);

int64_t next_position(Store& s, const char* table, const char* parent_column, const std::string& parent);

}  // namespace lectorin

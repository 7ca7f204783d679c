#pragma once
// How much the writer wrote: the change each save or deletion made to the
// count of a document's text (word_count), kept per document, and the
// figures goals and the chart are drawn from.
#include <string>

#include "resources/store.h"

namespace lectorin {

// Notes that a change took the count of one paragraph's text from `before`
// to `after` (0 for a new or deleted paragraph).
void record_word_change(Store& s, const std::string& doc_id, int64_t before, int64_t after);

// {total, perDay: [{date, added, removed}] for the last `days` local days,
// oldest first and ending today, target, deadline, today (today's added)}.
json document_stats(Store& s, const std::string& doc_id, int64_t days);

// The count of the current text of every paragraph of a chapter, and of one
// paragraph.
int64_t chapter_word_count(Store& s, const std::string& chapter_id);
int64_t paragraph_word_count(Store& s, const std::string& paragraph_id);

}  // namespace lectorin

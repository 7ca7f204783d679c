#pragma once
// "Did my revision answer the review?": what a revision check gives the model
// besides the conversation, read from what is stored.
#include <string>

#include "resources/store.h"

namespace lectorin {

struct RevisionMaterial {
  std::string reviewed;  // the version the conversation is about
  std::string current;   // the text as it stands now
  std::string review;    // the review's answer
};

// Throws BAD_REQUEST when the conversation holds no revision to check: it is
// not about a version, the text is still the reviewed one, or the review has
// no answer yet.
RevisionMaterial revision_material(Store& s, const std::string& doc_id, const std::string& conv_id);

}  // namespace lectorin

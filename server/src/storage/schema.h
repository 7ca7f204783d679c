#pragma once
#include "storage/database.h"

namespace lectorin {

// Brings the database up to the newest schema, one forward step at a time,
// each step in its own transaction together with its version number.
void migrate(Database& db);
// The same, stopping at schema `last` (for tests of a later step).
void migrate_to(Database& db, int64_t last);
int64_t schema_version();

}  // namespace lectorin

#pragma once
// What every resource module works with: the database connection (its lock
// already held by the caller) and the source of ids and times.
#include <nlohmann/json.hpp>

#include "storage/clock_ids.h"
#include "storage/database.h"

namespace lectorin {

using nlohmann::json;

struct Store {
  Database& db;
  ClockIds& clock;
};

}  // namespace lectorin

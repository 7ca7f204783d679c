#pragma once
// Reading the environment through a function, so tests can give a table.
#include <cstdlib>
#include <functional>

namespace lectorin {

// Returns the variable's value, or nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

inline EnvironmentLookup process_environment() {
  return [](const char* name) { return std::getenv(name); };
}

}  // namespace lectorin

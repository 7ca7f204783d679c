#pragma once
// The error code a call refused with, for tests that compare refusals.
#include <functional>
#include <string>

#include "errors/api_error.h"

namespace lectorin {

// `work`'s ApiError code, or "none" when it went through.
inline std::string code_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const ApiError& error) {
    return error.code();
  }
  return "none";
}

}  // namespace lectorin

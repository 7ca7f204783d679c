#pragma once
// The shell's own start-up error: one ready-made message, no cause.
#include <optional>
#include <string>
#include <utility>

namespace lectorin {

struct FatalError {
  std::string message;
};

// A value, or the FatalError that kept it from being made.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(FatalError error) : error_(std::move(error)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const FatalError& error() const { return error_; }

 private:
  std::optional<T> value_;
  FatalError error_;
};

// The outcome of a step that gives nothing back: no error is success.
using Status = std::optional<FatalError>;

// What a failed start-up reports: a FatalError travels as the setup error of
// the application framework, whose text carries this prefix.
inline std::string setup_error_text(const FatalError& error) {
  return "error encountered during setup hook: " + error.message;
}

// The message handed to the crash log for any failed start-up.
inline std::string startup_failure_message(const std::string& error_text) {
  return "程序启动失败，原因：" + error_text;
}

}  // namespace lectorin

#pragma once
// Typed access to the fields of a request body, with the errors the writer sees.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace lectorin {

using nlohmann::json;

class Fields {
 public:
  explicit Fields(const json& body) : body_(body) {}

  std::string text(const char* name) const;  // required, may be empty
  std::string id(const char* name) const;    // required, not empty
  std::optional<std::string> optional_text(const char* name) const;
  std::optional<bool> optional_boolean(const char* name) const;
  std::optional<int64_t> optional_integer(const char* name) const;
  int64_t integer(const char* name) const;
  std::vector<std::string> id_list(const char* name) const;
  bool has(const char* name) const { return body_.contains(name) && !body_.at(name).is_null(); }
  const json& raw(const char* name) const { return body_.at(name); }
  const json& body() const { return body_; }

 private:
  const json& body_;
};

// Length of a text as the page counts it (UTF-16 code units), so that the
// server's limits and the editor's agree.
size_t utf16_length(const std::string& utf8);

}  // namespace lectorin

/*
 * Reads single values out of a JSON body and turns an absent or wrongly typed one into a
 * kBadRequest ApiError. The optional readers give no value for a key that is absent or null but
 * still throw on a wrong type; text and integer build on them and throw when nothing came back.
 * Only a reference to the body is held, so the body must outlive the Fields object.
 */
#include "api/fields.h"

#include "errors/api_error.h"

namespace lectorin {

std::string Fields::text(const char* name) const {
  auto value = optional_text(name);
  if (!value) throw missing_field(name);
  return *value;
}

std::string Fields::id(const char* name) const {
  std::string value = text(name);
  if (value.empty()) throw ApiError(err::kBadRequest, "field.empty", {name});
  return value;
}

std::optional<std::string> Fields::optional_text(const char* name) const {
  if (!has(name)) return std::nullopt;
  const json& value = body_.at(name);
  if (!value.is_string()) throw mistyped_field(name, "text");
  return value.get<std::string>();
}

std::optional<bool> Fields::optional_boolean(const char* name) const {
  if (!has(name)) return std::nullopt;
  const json& value = body_.at(name);
  if (!value.is_boolean()) throw mistyped_field(name, "boolean");
  return value.get<bool>();
}

std::optional<int64_t> Fields::optional_integer(const char* name) const {
  if (!has(name)) return std::nullopt;
  const json& value = body_.at(name);
  // A number written as 3.0 parses as a float and is refused, not rounded.
  if (!value.is_number_integer()) throw mistyped_field(name, "integer");
  return value.get<int64_t>();
}

int64_t Fields::integer(const char* name) const {
  auto value = optional_integer(name);
  if (!value) throw missing_field(name);
  return *value;
}

std::vector<std::string> Fields::id_list(const char* name) const {
  if (!has(name)) throw missing_field(name);
  const json& value = body_.at(name);
  if (!value.is_array()) throw mistyped_field(name, "list of ids");
  std::vector<std::string> ids;
  for (const json& item : value) {
    if (!item.is_string()) throw mistyped_field(name, "list of ids");
    ids.push_back(item.get<std::string>());
  }
  return ids;
}

size_t utf16_length(const std::string& utf8) {
  size_t units = 0;
  // Read as unsigned, because a signed char would be negative here and fail the test against 0xf0.
  for (unsigned char byte : utf8) {
    if ((byte & 0xc0) == 0x80) continue;  // continuation byte
    // For "a中😀" the lead bytes add 1 + 1 + 2, giving 4 units from 8 bytes.
    units += byte >= 0xf0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

}  // namespace lectorin

#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lectorin {

// Length in bytes of the UTF-8 sequence starting with this byte (1 for a
// stray continuation byte, so that walking never stalls).
inline size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

// The code point at `at`, whose sequence length is utf8_sequence_length.
uint32_t utf8_code_point(std::string_view text, size_t at);
size_t utf8_count(std::string_view text);  // code points

}  // namespace lectorin

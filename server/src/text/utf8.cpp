/*
 * Decodes and counts UTF-8 code points by stepping from lead byte to lead byte, without checking
 * continuation bytes.
 */
#include "text/utf8.h"

namespace lectorin {

uint32_t utf8_code_point(std::string_view text, size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  size_t length = utf8_sequence_length(lead);
  if (length == 1 || at + length > text.size()) return lead;
  // The mask keeps the lead's payload bits: for three bytes, 0xff >> 4 is 0x0f.
  uint32_t value = lead & (0xff >> (length + 1));
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  return value;
}

size_t utf8_count(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += utf8_sequence_length(static_cast<unsigned char>(text[at]))) ++count;
  return count;
}

}  // namespace lectorin

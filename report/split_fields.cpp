/*
 * Splits a text into fields at each delimiter that is not inside quotes, stepping one UTF-8
 * character at a time so that a multi-byte delimiter or quote is compared whole. A quote toggles
 * the quoted state wherever it appears, and each delimiter that splits resets it.
 */
#include "split_fields.h"

namespace kelvanor {
namespace {

// A character's byte count: the byte at i plus any continuation bytes of the form 10xxxxxx after
// it; a byte that cannot start a character still counts as 1.
std::size_t CharLength(std::string_view text, std::size_t i) {
  std::size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

std::vector<std::string> SplitFields(std::string_view text, std::string_view delimiter, std::string_view quote) {
  std::vector<std::string> fields;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view c = text.substr(i, CharLength(text, i));
    if (!quote.empty() && c == quote) quoted = !quoted;
    i += c.size();
    if (!delimiter.empty() && c == delimiter && !quoted) {
      fields.emplace_back(text.substr(start, i - c.size() - start));
      start = i;
      quoted = false;  // every field starts unquoted
    }
  }
  // The text after the last split is always added, so "" gives one empty field and "Aÿ" gives "A"
  // and "".
  fields.emplace_back(text.substr(start));
  return fields;
}

}  // namespace kelvanor

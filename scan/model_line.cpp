#include "model_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text.h"

namespace kelvanor {
namespace {

constexpr std::string_view kBlanks = " \t";
using detail::kFieldsBeforeName;

// Plain loops: find_first_of with a two-character set costs a call per byte.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool IsReferenceLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i + 1 < line.size() && line[i] == '1' && IsBlank(line[i + 1]);
}

namespace {

std::string_view ScalarToken(std::string_view line, std::size_t end) {
  std::size_t last_field = std::string_view::npos;
  for (std::size_t i = 0, field = 0;; ++field) {
    while (i < end && IsBlank(line[i])) ++i;
    if (i >= end) break;
    if (field == kFieldsBeforeName) return line.substr(i, end - i);
    last_field = i;
    while (i < end && !IsBlank(line[i])) ++i;
  }
  return last_field == std::string_view::npos ? std::string_view{} : line.substr(last_field, end - last_field);
}

#ifdef __SSE2__
// Reference lines are short: with one bit per character for "is blank", the
// field starts of a line of up to 64 characters are found without a branch
// per character.
// Bit k set when byte k of the 16 at p is a space or a tab.
std::uint64_t BlankBits(const char* p) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hit =
      _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(hit));
}

std::string_view ShortLineToken(std::string_view line, std::size_t end) {
  // Reads only bytes of the line: whole 16-byte pieces, then the last 16
  // bytes again for the rest. Bits past the end stay "blank".
  std::uint64_t blank = ~std::uint64_t{0};
  std::size_t k = 0;
  for (; k + 16 <= end; k += 16) blank = (blank & ~(std::uint64_t{0xFFFF} << k)) | (BlankBits(line.data() + k) << k);
  if (k < end) {
    std::uint64_t bits;
    if (end >= 16) {
      bits = BlankBits(line.data() + end - 16) << (end - 16);
    } else {
      char piece[16];
      std::memset(piece, ' ', sizeof piece);
      std::memcpy(piece, line.data(), end);
      bits = BlankBits(piece);
    }
    const std::uint64_t range = ((std::uint64_t{1} << (end - k)) - 1) << k;
    blank = (blank & ~range) | (bits & range);
  }
  return detail::NameOf(line, end, ~blank);
}
#endif

}  // namespace

std::string_view ReferenceToken(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) --end;
#ifdef __SSE2__
  if (end <= 64) return ShortLineToken(line, end);
#endif
  return ScalarToken(line, end);
}

std::string_view ReferenceColour(std::string_view line) {
  std::size_t i = 0;
  for (int field = 0; field < 2; ++field) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (field == 1) return line.substr(start, i - start);
  }
  return {};
}

MetaLine ClassifyMetaLine(std::string_view line, std::string_view* name) {
  // Most lines start with their line type: only "0" and blanks can lead here.
  if (line.empty() || (line[0] != '0' && !IsBlank(line[0]))) return MetaLine::kNone;
  std::size_t pos = line.find_first_not_of(kBlanks);
  if (pos == std::string_view::npos || line[pos] != '0') return MetaLine::kNone;
  const std::size_t keyword = line.find_first_not_of(kBlanks, pos + 1);
  if (keyword == pos + 1 || keyword == std::string_view::npos) return MetaLine::kNone;
  std::size_t end = line.find_first_of(kBlanks, keyword);
  if (end == std::string_view::npos) end = line.size();
  const std::string upper = text::ToUpper(line.substr(keyword, end - keyword));
  if (upper == "NOFILE") return MetaLine::kNoFile;
  if (upper == "!DATA") return MetaLine::kData;
  if (upper != "FILE") return MetaLine::kNone;
  if (name != nullptr) {
    std::string_view rest = line.substr(end);
    const std::size_t first = rest.find_first_not_of(kBlanks);
    *name = first == std::string_view::npos ? rest.substr(rest.size())
                                            : rest.substr(first, rest.find_last_not_of(kBlanks) - first + 1);
  }
  return MetaLine::kFile;
}

CommentText CutCommentText(std::string_view line) {
  std::size_t cut = 0;
  if (line.substr(0, 2) == " 0") {
    cut = 3;
  } else if (line.substr(0, 1) == "0") {
    cut = 2;
  } else {
    return {CommentText::Kind::kNotComment, {}};
  }
  const auto rest = text::DropChars(line, cut);
  if (!rest) return {CommentText::Kind::kTooShort, {}};
  return {CommentText::Kind::kText, std::string(text::TrimSpaces(*rest))};
}

}  // namespace kelvanor

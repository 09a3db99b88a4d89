#include "profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "safe_file.h"
#include "text.h"

namespace kelvanor::profile {
namespace {

constexpr std::size_t kMaxValueLength = 254;

struct Line {
  std::string_view text;  // without its line end
  std::size_t end;        // offset just past its line end
};

// The whole file, or nothing with errno set.
std::optional<std::string> ReadBytes(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string data;
  char chunk[4096];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) {
    errno = error;
    return std::nullopt;
  }
  return data;
}

std::vector<Line> SplitLines(std::string_view data) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < data.size()) {
    std::size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back({data.substr(pos), data.size()});
      break;
    }
    std::size_t after = end + 1;
    if (data[end] == '\r' && after < data.size() && data[after] == '\n') ++after;
    lines.push_back({data.substr(pos, end - pos), after});
    pos = after;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  return text::ToLower(text::DecodeFileText(a)) == text::ToLower(text::DecodeFileText(b));
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  return TrimBlanks(line.substr(1, (close == std::string_view::npos ? line.size() : close) - 1));
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

struct Location {
  std::optional<std::size_t> section;  // index of the section's header line
  std::optional<std::size_t> key;      // index of the key's line
  std::size_t section_last = 0;        // last non-blank line of the section
};

Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location where;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i].text)) {
      if (inside) break;  // the first matching section is the one
      inside = SameName(*name, section);
      if (inside) where.section = where.section_last = i;
      continue;
    }
    if (!inside) continue;
    if (!TrimBlanks(lines[i].text).empty()) where.section_last = i;
    if (auto k = KeyName(lines[i].text); k && SameName(*k, key)) {
      where.key = i;
      return where;
    }
  }
  return where;
}

std::string_view LineEnding(std::string_view data) {
  const auto end = data.find_first_of("\r\n");
  if (end == std::string_view::npos) return "\r\n";
  if (data[end] == '\n') return "\n";
  return data.substr(end + 1, 1) == "\n" ? "\r\n" : "\r";
}

}  // namespace

std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view fallback) {
  const auto data = ReadBytes(file);
  if (!data) return std::string(fallback);
  const auto lines = SplitLines(*data);
  const auto where = Find(lines, section, key);
  if (!where.key) return std::string(fallback);
  std::string_view line = lines[*where.key].text;
  std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string decoded = text::DecodeFileText(value);
  if (const auto beyond = text::DropChars(decoded, kMaxValueLength)) decoded.resize(decoded.size() - beyond->size());
  return decoded;
}

std::optional<std::string> WriteString(const std::string& file, std::string_view section, std::string_view key,
                                       std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return file + ": the value holds a line break";
  const auto existing = ReadBytes(file);
  if (!existing && errno != ENOENT) return file + ": " + std::strerror(errno);
  const std::string data = existing.value_or("");
  const std::string_view eol = LineEnding(data);
  const auto lines = SplitLines(data);
  const auto where = Find(lines, section, key);
  std::string key_line;
  key_line.append(key).append("=").append(value);

  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // chains of operator+ that start with a literal.
  std::string out;
  if (where.key) {
    const Line& line = lines[*where.key];
    const std::size_t start = static_cast<std::size_t>(line.text.data() - data.data());
    out.append(data, 0, start).append(key_line).append(data, start + line.text.size());
  } else if (where.section) {
    const Line& last = lines[where.section_last];
    const bool has_eol = last.end > static_cast<std::size_t>(last.text.data() - data.data()) + last.text.size();
    out.append(data, 0, last.end);
    if (!has_eol) out.append(eol);
    out.append(key_line).append(eol).append(data, last.end);
  } else {
    out = data;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append(eol);
    out.append("[").append(section).append("]").append(eol).append(key_line).append(eol);
  }
  return WriteFileAtomically(file, out);
}

}  // namespace kelvanor::profile

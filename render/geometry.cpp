/*
 * Parses LDraw lines of types 1 to 5 into FileGeometry and keeps parsed files in GeometryLibrary,
 * a cache keyed by lower-cased name with "/". Find creates or stamps an entry under the mutex,
 * reads the file at most once through call_once outside the lock, then counts its bytes under the
 * lock and, past the budget, drops entries no caller holds, the oldest stamp first. Names found in
 * no folder are kept too, with null geometry and no bytes.
 */
#include "geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "line_reader.h"
#include "text.h"

namespace kelvanor::render {
namespace {

// Splits a line at blanks into at most N fields; the last one keeps the
// rest of the line (a file name may hold blanks).
template <std::size_t N>
std::size_t SplitFields(std::string_view line, std::string_view (&fields)[N]) {
  // With N = 15, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 my part.dat" gives 15 fields, the last "my
  // part.dat", with trailing blanks trimmed.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t count = 0, i = 0;
  while (count < N) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    std::size_t end = i;
    if (count + 1 == N) {
      end = line.size();
      while (end > i && blank(line[end - 1])) --end;
    } else {
      while (end < line.size() && !blank(line[end])) ++end;
    }
    fields[count++] = line.substr(i, end - i);
    i = end;
  }
  return count;
}

// The whole field must be consumed, so "1.5x" fails; from_chars accepts "inf" and "nan", which
// isfinite then rejects.
bool ParseNumber(std::string_view field, float& value) {
  const char* end = field.data() + field.size();
  const auto [ptr, error] = std::from_chars(field.data(), end, value);
  return error == std::errc() && ptr == end && std::isfinite(value);
}

// Fields first to first + count as numbers, all finite.
bool ParseNumbers(const std::string_view* fields, std::size_t count, float* out) {
  for (std::size_t k = 0; k < count; ++k)
    if (!ParseNumber(fields[k], out[k])) return false;
  return true;
}

// A code ColourCodes cannot read still keeps its line, coloured kUnknownColour.
ColourId ParseColour(std::string_view field) { return ColourCodes::Number(field).value_or(kUnknownColour); }

}  // namespace

void FileGeometry::AddLine(std::string_view line) {
  std::string_view fields[15];
  const std::size_t count = SplitFields(line, fields);
  // Comment lines (type 0) and any first field longer than one character are dropped before the
  // limit below counts them.
  if (count < 2 || fields[0].size() != 1) return;
  const char type = fields[0][0];
  if (type < '1' || type > '5') return;
  // The limit is checked before parsing, so any further line of types 1 to 5 marks the file
  // truncated, even one that would not parse.
  if (size() >= kMostPrimitives) {
    truncated = true;
    return;
  }
  const ColourId colour = ParseColour(fields[1]);
  float v[12];
  switch (type) {
    case '1':
      // Exactly 15 fields means a name follows the twelve numbers; the name field keeps any blanks
      // in it.
      if (count == 15 && ParseNumbers(fields + 2, 12, v)) {
        Reference& r = references.emplace_back(Reference{std::string(fields[14]), colour, {}});
        std::copy(v, v + 12, r.m);
      }
      break;
    case '2':
      // For types 2 to 5 any fields past the numbers are ignored, as the last field swallows the
      // rest.
      if (count >= 8 && ParseNumbers(fields + 2, 6, v))
        edges.push_back({colour, {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}}});
      break;
    case '3':
      if (count >= 11 && ParseNumbers(fields + 2, 9, v))
        faces.push_back({colour, {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}});
      break;
    case '4':
      // A quad becomes triangles 0-1-2 and 0-2-3, sharing the diagonal from corner 0 to corner 2.
      if (count >= 14 && ParseNumbers(fields + 2, 12, v)) {
        const Vec3 p[4] = {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}, {v[9], v[10], v[11]}};
        faces.push_back({colour, {p[0], p[1], p[2]}});
        faces.push_back({colour, {p[0], p[2], p[3]}});
      }
      break;
    case '5':
      if (count >= 14 && ParseNumbers(fields + 2, 12, v))
        optional_lines.push_back(
            {colour, {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}}, {{v[6], v[7], v[8]}, {v[9], v[10], v[11]}}});
      break;
  }
}

FileGeometry ReadGeometry(const std::string& path) {
  LineReader reader(path);
  return ReadGeometry(reader);
}

FileGeometry ReadGeometry(LineReader& reader) {
  FileGeometry geometry;
  if (!reader.IsOpen()) return geometry;
  std::string_view line;
  while (reader.ReadLine(line)) geometry.AddLine(line);
  return geometry;
}

namespace {

// Counts capacities rather than sizes, since that is what the vectors and names hold in memory.
std::size_t BytesOf(const FileGeometry& g) {
  std::size_t bytes = sizeof g + g.references.capacity() * sizeof(FileGeometry::Reference) +
                      g.edges.capacity() * sizeof(FileGeometry::Edge) +
                      g.faces.capacity() * sizeof(FileGeometry::Face) +
                      g.optional_lines.capacity() * sizeof(FileGeometry::OptionalLine);
  for (const auto& r : g.references) bytes += r.name.capacity();
  return bytes;
}

}  // namespace

GeometryLibrary::GeometryLibrary(std::vector<TreeFolder> folders, std::size_t budget)
    : folders_(std::move(folders)), budget_(budget) {}

GeometryLibrary::GeometryLibrary(const std::vector<std::string>& folders, std::size_t budget)
    : own_tree_(std::make_unique<FolderTree>()), budget_(budget) {
  // Each folder points into own_tree_, which lives as long as the library.
  for (const std::string& folder : folders) folders_.push_back({own_tree_.get(), folder});
}

std::shared_ptr<const FileGeometry> GeometryLibrary::Find(std::string_view name) {
  // For example "S\\3001S01.DAT" becomes the key "s/3001s01.dat".
  std::string key = text::ToLower(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  std::shared_ptr<Entry> entry;
  {
    const std::lock_guard lock(mutex_);
    // operator[] inserts an entry on first ask, so a name found nowhere is remembered and not
    // looked up again.
    auto& slot = entries_[key];
    if (!slot) slot = std::make_shared<Entry>();
    slot->used = ++clock_;
    entry = slot;
  }
  // Read outside the lock, so that threads read different files at once.
  std::call_once(entry->read, [&] {
    for (const TreeFolder& folder : folders_) {
      if (const auto file = folder.tree->Find(folder.folder, key)) {
        auto geometry = std::make_shared<FileGeometry>(ReadGeometry(*folder.tree->Open(*file, 64 * 1024)));
        entry->bytes = BytesOf(*geometry);
        entry->geometry = std::move(geometry);
        return;
      }
    }
  });
  const std::lock_guard lock(mutex_);
  // Each entry is added to held_ once, by whichever caller gets here first after the read.
  if (!entry->counted) {
    entry->counted = true;
    held_ += entry->bytes;
    // The entry just found is kept even when nothing else can be dropped.
    if (held_ > budget_) DropUnused(entry.get());
  }
  return entry->geometry;
}

// Drops files that only the library holds, the least lately used first,
// until a quarter of the budget is free again.
void GeometryLibrary::DropUnused(const Entry* keep) {
  std::vector<std::pair<std::uint64_t, const std::string*>> unused;
  for (const auto& [key, entry] : entries_) {
    // Held by the library alone: no thread is reading it or drawing from it.
    if (entry.get() != keep && entry->counted && entry.use_count() == 1 &&
        (!entry->geometry || entry->geometry.use_count() == 1))
      unused.emplace_back(entry->used, &key);
  }
  std::sort(unused.begin(), unused.end());
  for (const auto& [used, key] : unused) {
    // With the 64 MiB default budget, dropping stops once held_ is 48 MiB or less.
    if (held_ <= budget_ / 4 * 3) break;
    const auto it = entries_.find(*key);
    held_ -= it->second->bytes;
    entries_.erase(it);
  }
}

std::size_t GeometryLibrary::held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace kelvanor::render

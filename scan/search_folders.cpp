#include "search_folders.h"

#include <algorithm>
#include <cstdio>

#include "profile.h"
#include "text.h"

namespace kelvanor {
namespace {

// Consecutive numbered entries stop at the first missing or empty one.
constexpr int kMostNumbered = 99;

}  // namespace

std::vector<std::string> LDrawIniFiles(const EnvironmentLookup& environment, std::vector<std::string> others) {
  if (auto named = environment("LDRAWINI"); named && !named->empty()) others.insert(others.begin(), std::move(*named));
  return others;
}

std::vector<SearchEntry> SearchEntries(const EnvironmentLookup& environment,
                                       const std::vector<std::string>& ini_files) {
  std::vector<SearchEntry> entries;
  if (auto all = environment("LDRAWSEARCH"); all && !all->empty()) {
    std::string_view rest = *all;
    for (int k = 1;; ++k) {
      const std::size_t bar = rest.find('|');
      entries.push_back({std::string(rest.substr(0, bar)), "LDRAWSEARCH, entry " + std::to_string(k)});
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
    return entries;
  }
  for (int k = 1; k <= kMostNumbered; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "LDRAWSEARCH%02d", k);
    auto value = environment(name);
    if (!value || value->empty()) break;
    entries.push_back({std::move(*value), name});
  }
  if (!entries.empty()) return entries;
  for (const std::string& ini : ini_files) {
    if (ini.empty()) continue;
    for (int k = 1; k <= kMostNumbered; ++k) {
      std::string value = profile::ReadString(ini, "LDrawSearch", std::to_string(k), "");
      if (value.empty()) break;
      entries.push_back({std::move(value), "[LDrawSearch] " + std::to_string(k) + " in " + ini});
    }
    if (!entries.empty()) break;
  }
  return entries;
}

std::optional<std::string> SearchEntryFolder(std::string_view entry, const EntryPrefixes& prefixes) {
  entry = text::TrimBlanks(entry);
  const std::optional<std::string>* prefix = nullptr;
  while (!entry.empty() && entry.front() == '<') {
    const std::size_t close = entry.find('>');
    if (close == std::string_view::npos) break;  // not a flag: part of the path
    const std::string flag = text::ToLower(entry.substr(1, close - 1));
    if (flag == "skip") return std::nullopt;
    if (flag == "ldrawdir") prefix = &prefixes.library;
    if (flag == "modeldir") prefix = &prefixes.model;
    if (flag == "homedir") prefix = &prefixes.home;
    entry = text::TrimBlanks(entry.substr(close + 1));
    if (prefix != nullptr) break;  // the path follows the prefix
  }
  if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
  std::string folder(entry);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  if (prefix != nullptr) {
    if (!prefix->has_value()) return std::nullopt;
    std::string_view path = folder;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    folder = **prefix + std::string(path);
  }
  if (folder.empty()) return std::nullopt;
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace kelvanor

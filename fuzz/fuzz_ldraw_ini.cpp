// Fuzzes the settings file: whatever it holds, a read never fails, and a
// write changes the one key and keeps every other line.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "profile.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvanor;
  const std::string before(fuzz::AsText(data, size));
  const std::string path = fuzz::WriteFile("ldraw.ini", before);
  profile::ReadString(path, "LDraw", "BaseDirectory", "ERROR");
  if (profile::WriteString(path, "LDraw", "BaseDirectory", "/fuzzed/library folder")) std::abort();
  if (profile::ReadString(path, "LDraw", "BaseDirectory", "ERROR") != "/fuzzed/library folder") std::abort();
  // Only one line changed: what the write took away holds no line break.
  const std::string after = Read(path);
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  if (before.substr(prefix, before.size() - prefix - suffix).find_first_of("\r\n") != std::string::npos) std::abort();
  return 0;
}

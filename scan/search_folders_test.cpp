#include "search_folders.h"

#include <gtest/gtest.h>

#include <map>

#include "temp_dir.h"

namespace kelvanor {
namespace {

EnvironmentLookup Env(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

std::string Joined(const std::vector<SearchEntry>& entries) {
  std::string text;
  for (const SearchEntry& e : entries) text += e.text + " <- " + e.origin + "\n";
  return text;
}

TEST(SearchEntries, TheFirstSourceSetGivesThemAll) {
  testing::TempDir dir;
  const std::string ini = dir.Write("ldraw.ini", "[LDrawSearch]\r\n1=C:\\ini one\r\n2=/ini/two\r\n4=/after/gap\r\n");
  const std::string other = dir.Write("other.ini", "[LDrawSearch]\r\n1=/other\r\n");
  const std::string none = dir.Write("none.ini", "[LDraw]\r\nBaseDirectory=/lib\r\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> ini_files;
    std::string expected;
  } cases[] = {
      {"the variable, split at |",
       {{"LDRAWSEARCH", "/a|<SKIP>/b||c"}, {"LDRAWSEARCH01", "/numbered"}},
       {ini},
       "/a <- LDRAWSEARCH, entry 1\n<SKIP>/b <- LDRAWSEARCH, entry 2\n <- LDRAWSEARCH, entry 3\nc <- LDRAWSEARCH, "
       "entry 4\n"},
      {"numbered variables, stopping at a gap",
       {{"LDRAWSEARCH01", "/one"}, {"LDRAWSEARCH02", "/two"}, {"LDRAWSEARCH04", "/four"}},
       {ini},
       "/one <- LDRAWSEARCH01\n/two <- LDRAWSEARCH02\n"},
      {"an empty variable is not set", {{"LDRAWSEARCH", ""}, {"LDRAWSEARCH01", "/one"}}, {}, "/one <- LDRAWSEARCH01\n"},
      {"numbering starts at 01", {{"LDRAWSEARCH02", "/two"}}, {}, ""},
      {"ini keys, stopping at a gap",
       {},
       {"", none, ini, other},
       "C:\\ini one <- [LDrawSearch] 1 in " + ini + "\n/ini/two <- [LDrawSearch] 2 in " + ini + "\n"},
      {"the first file with key 1", {}, {other, ini}, "/other <- [LDrawSearch] 1 in " + other + "\n"},
      {"nothing set", {}, {none, dir.path() + "missing.ini"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Joined(SearchEntries(Env(c.env), c.ini_files)), c.expected);
  }
}

TEST(SearchEntries, LDRAWINIIsReadFirst) {
  EXPECT_EQ(LDrawIniFiles(Env({{"LDRAWINI", "/etc/my.ini"}}), {"/home/u/ldraw.ini", ""}),
            (std::vector<std::string>{"/etc/my.ini", "/home/u/ldraw.ini", ""}));
  EXPECT_EQ(LDrawIniFiles(Env({{"LDRAWINI", ""}}), {"/home/u/ldraw.ini"}),
            (std::vector<std::string>{"/home/u/ldraw.ini"}));
}

TEST(SearchEntryFolder, FlagsPrefixesQuotesAndSlashes) {
  const EntryPrefixes prefixes{"/lib/", "/models/car/", "/home/u/"};
  struct Case {
    std::string entry;
    std::optional<std::string> folder;
  } cases[] = {
      {"/parts/custom", "/parts/custom/"},
      {"/parts/custom/", "/parts/custom/"},
      {"C:\\LDraw\\My Parts", "C:/LDraw/My Parts/"},
      {"\"/with space/x\"", "/with space/x/"},
      {"  <HIDE> /spaced ", "/spaced/"},
      {"<SKIP>/skipped", std::nullopt},
      {"<hide><Skip>/skipped", std::nullopt},
      {"<HIDE><SHOW><DEFPART><DEFPRIM><UNOFFIC><WHATEVER>/kept", "/kept/"},
      {"<LDRAWDIR>\\Unofficial\\mine", "/lib/Unofficial/mine/"},
      {"<ldrawdir>/x", "/lib/x/"},
      {"<MODELDIR>parts", "/models/car/parts/"},
      {"<MODELDIR>", "/models/car/"},
      {"<HOMEDIR>\\LDraw\\custom", "/home/u/LDraw/custom/"},
      {"<UNOFFIC><HOMEDIR>\"\\quoted dir\"", "/home/u/quoted dir/"},
      {"<HOMEDIR>/a<b>", "/home/u/a<b>/"},
      {"<not a flag", "<not a flag/"},
      {"", std::nullopt},
      {"<HIDE>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(SearchEntryFolder(c.entry, prefixes), c.folder);
  }
  // A prefix with nothing to stand for names no folder.
  EXPECT_EQ(SearchEntryFolder("<MODELDIR>parts", {"/lib/", std::nullopt, "/home/u/"}), std::nullopt);
  // The current folder's prefix leaves the path relative.
  EXPECT_EQ(SearchEntryFolder("<MODELDIR>\\parts", {"/lib/", "", std::nullopt}), "parts/");
}

}  // namespace
}  // namespace kelvanor

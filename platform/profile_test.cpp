#include "profile.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvanor::profile {
namespace {

TEST(ProfileRead, FollowsTheWindowsRules) {
  struct Case {
    const char* name;
    std::string ini;
    std::string value;
  } cases[] = {
      {"plain", "[LDraw]\r\nBaseDirectory=C:\\LDraw\r\n", "C:\\LDraw"},
      {"names in other case", "[ldraw]\nbasedirectory=/lib\n", "/lib"},
      {"blanks around", "  [ LDraw ]  \n  BaseDirectory  =  /my lib  \t\n", "/my lib"},
      {"double quotes", "[LDraw]\nBaseDirectory=\"/quoted \"\n", "/quoted "},
      {"single quotes", "[LDraw]\nBaseDirectory='/q'\n", "/q"},
      {"unmatched quote kept", "[LDraw]\nBaseDirectory=\"/q\n", "\"/q"},
      {"empty value", "[LDraw]\nBaseDirectory=\n", ""},
      {"first key wins", "[LDraw]\nBaseDirectory=/one\nBaseDirectory=/two\n", "/one"},
      {"first section wins", "[LDraw]\nOther=1\n[LDraw]\nBaseDirectory=/two\n", "ERROR"},
      {"other section", "[Other]\nBaseDirectory=/x\n[LDraw]\nBaseDirectory=/y\n", "/y"},
      {"no section", "BaseDirectory=/x\n", "ERROR"},
      {"missing key", "[LDraw]\nColour=1\n", "ERROR"},
      {"byte order mark", "\xEF\xBB\xBF[LDraw]\r\nBaseDirectory=/bom\r\n", "/bom"},
      {"comment line", "[LDraw]\n;BaseDirectory=/no\nBaseDirectory=/yes\n", "/yes"},
      {"cut to 254", "[LDraw]\nBaseDirectory=" + std::string(300, 'a') + "\n", std::string(254, 'a')},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Write("ldraw.ini", c.ini);
    EXPECT_EQ(ReadString(file, "LDraw", "BaseDirectory", "ERROR"), c.value);
  }
  EXPECT_EQ(ReadString(dir.path() + "none.ini", "LDraw", "BaseDirectory", "ERROR"), "ERROR");
}

TEST(ProfileWrite, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"replaces the value",
       "; my settings\r\n[Other]\r\nBaseDirectory=keep\r\n\r\n[LDRAW]\r\n  basedirectory = old \r\nX=1\r\n",
       "; my settings\r\n[Other]\r\nBaseDirectory=keep\r\n\r\n[LDRAW]\r\nBaseDirectory=/new\r\nX=1\r\n"},
      {"adds the key after the section's last line", "[LDraw]\nX=1\n\n[Next]\nY=2\n",
       "[LDraw]\nX=1\nBaseDirectory=/new\n\n[Next]\nY=2\n"},
      {"adds the section", "[Other]\r\nA=1", "[Other]\r\nA=1\r\n[LDraw]\r\nBaseDirectory=/new\r\n"},
      {"keeps a byte order mark", "\xEF\xBB\xBF[LDraw]\nBaseDirectory=x\n",
       "\xEF\xBB\xBF[LDraw]\nBaseDirectory=/new\n"},
      {"only the first of duplicate keys", "[LDraw]\nBaseDirectory=a\nBaseDirectory=b\n",
       "[LDraw]\nBaseDirectory=/new\nBaseDirectory=b\n"},
      {"very long values elsewhere",
       "[A]\nK=" + std::string(100000, 'v') + "\n[LDraw]\nBaseDirectory=" + std::string(100000, 'w') + "\r\nZ=1",
       "[A]\nK=" + std::string(100000, 'v') + "\n[LDraw]\nBaseDirectory=/new\r\nZ=1"},
      {"no line end at the end", "[LDraw]\nX=1", "[LDraw]\nX=1\nBaseDirectory=/new\n"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Write("ldraw.ini", c.before);
    EXPECT_EQ(WriteString(file, "LDraw", "BaseDirectory", "/new"), std::nullopt);
    EXPECT_EQ(dir.Read("ldraw.ini"), c.after);
  }
}

TEST(ProfileWrite, CreatesTheFileAndRefusesLineBreaks) {
  testing::TempDir dir;
  const std::string file = dir.path() + "ldraw.ini";
  EXPECT_EQ(WriteString(file, "LDraw", "BaseDirectory", "/lib"), std::nullopt);
  EXPECT_EQ(dir.Read("ldraw.ini"), "[LDraw]\r\nBaseDirectory=/lib\r\n");
  EXPECT_EQ(ReadString(file, "LDraw", "BaseDirectory", "ERROR"), "/lib");

  EXPECT_EQ(WriteString(file, "LDraw", "BaseDirectory", "/a\n[Evil]"), file + ": the value holds a line break");
  EXPECT_EQ(dir.Read("ldraw.ini"), "[LDraw]\r\nBaseDirectory=/lib\r\n");

  EXPECT_EQ(WriteString(dir.path() + "no/such/ldraw.ini", "LDraw", "BaseDirectory", "/x"),
            dir.path() + "no/such/ldraw.ini: " + testing::MissingFolderWords());
}

}  // namespace
}  // namespace kelvanor::profile

#include "library_setting.h"

#include <gtest/gtest.h>

#include "scripted_services.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

constexpr const char* kTitle = "LDRAW folder not found.  Browse for LDraw folder:";

TEST(FindLibraryRoot, UsesTheStoredFolder) {
  struct Case {
    std::string ini;
    std::string root;
  } cases[] = {
      {"[LDraw]\r\nBaseDirectory=/opt/ldraw\r\n", "/opt/ldraw/"},
      {"[LDraw]\r\nBaseDirectory=/opt/ldraw/\r\n", "/opt/ldraw/"},
      {"[LDRAW]\nbasedirectory = \"/my lib\" \n", "/my lib/"},
      {"[LDraw]\nBaseDirectory=/does/not/exist\n", "/does/not/exist/"},  // not tested here
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    dir.Write("ldraw.ini", c.ini);
    testing::ScriptedFolderBrowser browser;
    const auto setting = FindLibraryRoot(dir.path(), browser, "");
    ASSERT_TRUE(setting.has_value());
    EXPECT_EQ(setting->strLDrawDir, c.root);
    EXPECT_EQ(setting->strWinDir, dir.path());
    EXPECT_TRUE(browser.calls.empty());
    EXPECT_EQ(dir.Read("ldraw.ini"), c.ini);
  }
}

TEST(FindLibraryRoot, AsksAndStoresTheFolderExactlyAsChosen) {
  const std::string other = "; my tools\r\n[Colours]\r\nBrick=Red\r\n\r\n";
  struct Case {
    const char* name;
    std::string ini;  // "" for no file
    std::string after;
  } cases[] = {
      {"no file", "", "[LDraw]\r\nBaseDirectory=/home/me/ldraw\r\n"},
      {"no key", other, other + "[LDraw]\r\nBaseDirectory=/home/me/ldraw\r\n"},
      {"ERROR", "[LDraw]\nBaseDirectory=ERROR\n", "[LDraw]\nBaseDirectory=/home/me/ldraw\n"},
      {"empty", other + "[LDraw]\r\nBaseDirectory=\r\n[Z]\r\n",
       other + "[LDraw]\r\nBaseDirectory=/home/me/ldraw\r\n[Z]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    if (!c.ini.empty()) dir.Write("ldraw.ini", c.ini);
    testing::ScriptedFolderBrowser browser;
    browser.answer = "/home/me/ldraw";
    const auto setting = FindLibraryRoot(dir.path(), browser, "/usr/share/ldraw");
    ASSERT_TRUE(setting.has_value());
    EXPECT_EQ(setting->strLDrawDir, "/home/me/ldraw/");
    EXPECT_EQ(browser.calls, std::vector<std::string>{std::string("/usr/share/ldraw|") + kTitle});
    EXPECT_EQ(dir.Read("ldraw.ini"), c.after);
  }
}

TEST(FindLibraryRoot, NoFolderChosenLeavesTheSettingsUntouched) {
  testing::TempDir dir;
  dir.Write("ldraw.ini", "[LDraw]\nBaseDirectory=ERROR\n");
  testing::ScriptedFolderBrowser browser;
  EXPECT_FALSE(FindLibraryRoot(dir.path(), browser, "").has_value());
  EXPECT_EQ(dir.Read("ldraw.ini"), "[LDraw]\nBaseDirectory=ERROR\n");
  EXPECT_EQ(browser.calls, std::vector<std::string>{std::string("|") + kTitle});
}

TEST(FindLibraryRoot, ReadsTheSharedFileWhenTheUsersNamesNone) {
  struct Case {
    const char* name;
    std::string user_ini;    // "" for no file
    std::string shared_ini;  // "" for no file
    std::string root;        // "" when the user is asked
  } cases[] = {
      {"user's wins", "[LDraw]\nBaseDirectory=/mine\n", "[LDraw]\nBaseDirectory=/shared\n", "/mine/"},
      {"no user's file", "", "[LDraw]\nBaseDirectory=/shared\n", "/shared/"},
      {"user's says ERROR", "[LDraw]\nBaseDirectory=ERROR\n", "[LDraw]\nBaseDirectory=/shared\n", "/shared/"},
      {"neither", "", "[LDraw]\nBaseDirectory=\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir user, shared;
    if (!c.user_ini.empty()) user.Write("ldraw.ini", c.user_ini);
    if (!c.shared_ini.empty()) shared.Write("ldraw.ini", c.shared_ini);
    testing::ScriptedFolderBrowser browser;
    browser.answer = "/chosen";
    const auto setting = FindLibraryRoot(user.path(), browser, "", shared.path() + "ldraw.ini");
    ASSERT_TRUE(setting.has_value());
    EXPECT_EQ(setting->strLDrawDir, c.root.empty() ? "/chosen/" : c.root);
    EXPECT_EQ(browser.calls.size(), c.root.empty() ? 1u : 0u);
    // What is chosen goes to the user's file; the shared one is only read.
    EXPECT_EQ(user.Read("ldraw.ini"), c.root.empty() ? "[LDraw]\r\nBaseDirectory=/chosen\r\n"
                                                     : (c.user_ini.empty() ? "<missing>" : c.user_ini));
    EXPECT_EQ(shared.Read("ldraw.ini"), c.shared_ini.empty() ? "<missing>" : c.shared_ini);
  }
}

}  // namespace
}  // namespace kelvanor

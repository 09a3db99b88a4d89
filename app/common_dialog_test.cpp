#include "common_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "file_system.h"
#include "scripted_services.h"
#include "temp_dir.h"
#include "text.h"

namespace kelvanor {
namespace {

using testing::ScriptedChooser;

const BoundedTexts kNames{1, {"LDraw Models (*.dat, *.ldr)"}};
const BoundedTexts kTypes{1, {"*.dat;*.ldr"}};

bool Open(CommonDialog& d, bool multi = false, const std::string& default_file = "") {
  return d.ShowOpen(7, default_file, "/start", kNames, kTypes, 1, "ldr", "Open it", multi);
}

TEST(CommonDialog, EachOptionOwnsItsBit) {
  using Getter = bool (CommonDialog::*)() const;
  using Setter = void (CommonDialog::*)(bool);
  struct Case {
    const char* name;
    Getter get;
    Setter set;
    std::uint32_t bit;
  } cases[] = {
      {"PromptCreateIfNotExists", &CommonDialog::OSPPromptCreateIfNotExists, &CommonDialog::OSPPromptCreateIfNotExists,
       0x2000},
      {"FileMustExist", &CommonDialog::OSPFileMustExist, &CommonDialog::OSPFileMustExist, 0x1000},
      {"HideReadOnly", &CommonDialog::OSPHideReadOnly, &CommonDialog::OSPHideReadOnly, 0x4},
      {"PreserveCurrentDirectory", &CommonDialog::OSPPreserveCurrentDirectory,
       &CommonDialog::OSPPreserveCurrentDirectory, 0x8},
      {"ReturnShortcutFile", &CommonDialog::OSPReturnShortcutFile, &CommonDialog::OSPReturnShortcutFile, 0x100000},
      {"HideNetworkButton", &CommonDialog::OSPHideNetworkButton, &CommonDialog::OSPHideNetworkButton, 0x20000},
      {"NoTestFile", &CommonDialog::OSPNoTestFile, &CommonDialog::OSPNoTestFile, 0x10000},
      {"NoValidate", &CommonDialog::OSPNoValidate, &CommonDialog::OSPNoValidate, 0x100},
      {"PromptIfExists", &CommonDialog::OSPPromptIfExists, &CommonDialog::OSPPromptIfExists, 0x2},
      {"PathMustExist", &CommonDialog::OSPPathMustExist, &CommonDialog::OSPPathMustExist, 0x800},
      {"CheckReadOnly", &CommonDialog::OSPCheckReadOnly, &CommonDialog::OSPCheckReadOnly, 0x1},
      {"IgnoreSharing", &CommonDialog::OSPIgnoreSharing, &CommonDialog::OSPIgnoreSharing, 0x4000},
  };
  ScriptedChooser chooser;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommonDialog d(chooser);
    // Another option is set first; it must survive every change.
    if (c.bit == CommonDialog::kShareAware) {
      d.OSPCheckReadOnly(true);
    } else {
      d.OSPIgnoreSharing(true);
    }
    const std::uint32_t before = d.lngOSPFlags();
    (d.*c.set)(false);
    EXPECT_EQ(d.lngOSPFlags(), before);
    (d.*c.set)(true);
    EXPECT_TRUE((d.*c.get)());
    EXPECT_EQ(d.lngOSPFlags(), before | c.bit);
    (d.*c.set)(false);
    EXPECT_FALSE((d.*c.get)());
    EXPECT_EQ(d.lngOSPFlags(), before);
  }
}

TEST(CommonDialog, OptionsAccumulateAcrossDialogs) {
  ScriptedChooser chooser;
  chooser.answers = {"/work/car.ldr", "/work/car.txt"};
  CommonDialog d(chooser);
  d.OSPFileMustExist(true);
  d.OSPHideReadOnly(true);
  d.OSPPathMustExist(true);
  Open(d);
  d.OSPHideReadOnly(true);
  d.OSPPathMustExist(true);
  d.OSPPromptIfExists(true);
  d.ShowSave(7, "", "/work/", kNames, kTypes, 1, "txt", "Save it");
  ASSERT_EQ(chooser.calls.size(), 2u);
  EXPECT_EQ(chooser.calls[0].record.Flags, 0x1804u);
  EXPECT_EQ(chooser.calls[1].record.Flags, 0x1806u);
  EXPECT_TRUE(chooser.calls[1].save);
}

TEST(CommonDialog, FillsTheRecord) {
  ScriptedChooser chooser;
  CommonDialog d(chooser);
  Open(d, true, "car");
  ASSERT_EQ(chooser.calls.size(), 1u);
  const OpenFileNameRecord& r = chooser.calls[0].record;
  EXPECT_EQ(r.lStructSize, 76u);
  EXPECT_EQ(r.hwndOwner, 7u);
  EXPECT_EQ(r.lpstrFilter, std::string("LDraw Models (*.dat, *.ldr)\0*.dat;*.ldr\0\0", 41));
  EXPECT_EQ(r.nFilterIndex, 1u);
  EXPECT_EQ(r.lpstrFile, "car" + std::string(1024, ' ') + std::string(2, '\0'));
  EXPECT_EQ(r.nMaxFile, 1029u);
  EXPECT_EQ(r.lpstrDefExt, std::string("ldr\0\0", 5));
  EXPECT_EQ(r.lpstrFileTitle, std::string(1, '\0') + std::string(512, ' ') + std::string(2, '\0'));
  EXPECT_EQ(r.nMaxFileTitle, 515u);
  EXPECT_EQ(r.lpstrInitialDir, std::string("/start\0\0", 8));
  EXPECT_EQ(r.lpstrTitle, "Open it");
  EXPECT_EQ(r.Flags, 0x200u);  // multi-select asked for

  Open(d);
  EXPECT_EQ(chooser.calls[1].record.nMaxFile, 1026u);
  EXPECT_EQ(chooser.calls[1].record.Flags, 0u);
}

TEST(CommonDialog, MismatchedFiltersRaiseError1000AndChangeNothing) {
  ScriptedChooser chooser;
  chooser.answers = {"/work/car.ldr"};
  CommonDialog d(chooser);
  const BoundedTexts two{1, {"A", "B"}};
  const BoundedTexts from_zero{0, {"A"}};
  struct Case {
    bool save;
    BoundedTexts types;
  } cases[] = {{false, two}, {true, two}, {false, from_zero}};
  for (const auto& c : cases) {
    try {
      if (c.save) {
        d.ShowSave(7, "", "", kNames, c.types, 1, "txt", "Save");
      } else {
        d.ShowOpen(7, "", "", kNames, c.types, 1, "ldr", "Open", false);
      }
      ADD_FAILURE() << "no error raised";
    } catch (const DialogError& e) {
      EXPECT_EQ(e.number(), 1000);
      EXPECT_EQ(e.source(), c.save ? "ShowSave" : "ShowOpen");
      EXPECT_STREQ(e.what(), "The boundaries and sizes of the Filter arrays must be the same.");
    }
  }
  EXPECT_TRUE(chooser.calls.empty());
  EXPECT_EQ(d.OSRPathFile(), "");
  EXPECT_FALSE(d.OSRReadOnly());
}

TEST(CommonDialog, SplitsTheChosenPath) {
  struct Case {
    std::string chosen;
    std::uint32_t flags;
    std::string path, file, extension;
    bool read_only;
  } cases[] = {
      {"/work/car.ldr", 0, "/work/", "car.ldr", "ldr", false},
      {"/work/my models/Café.LDR", 0x1, "/work/my models/", "Café.LDR", "LDR", true},
      {"/work/README", 0, "/work/", "README", "", false},
      {"/work/v1.2/car", 0, "/work/v1.2/", "car", "", false},
      {"car.ldr", 0, "", "car.ldr", "ldr", false},
  };
#ifdef _WIN32
  const Case windows_cases[] = {
      {R"(C:\work\car.ldr)", 0, R"(C:\work\)", "car.ldr", "ldr", false},
      {R"(C:\v1.2\my models/car)", 0, R"(C:\v1.2\my models/)", "car", "", false},
      {R"(\\server\share\Café.LDR)", 0, R"(\\server\share\)", "Café.LDR", "LDR", false},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(windows_cases), std::end(windows_cases));
#else
  const auto& all = cases;
#endif
  for (const auto& c : all) {
    SCOPED_TRACE(c.chosen);
    ScriptedChooser chooser;
    chooser.answers = {c.chosen};
    chooser.returned_flags = c.flags;
    CommonDialog d(chooser);
    EXPECT_TRUE(Open(d));
    EXPECT_EQ(d.OSRPathFile(), c.chosen);
    EXPECT_EQ(d.OSRPath(), c.path);
    EXPECT_EQ(d.OSRFile(), c.file);
    EXPECT_EQ(d.OSRExtension(), c.extension);
    EXPECT_EQ(d.OSR83PathFile(), "");  // none for a file that is not there
    EXPECT_EQ(d.OSR83File(), "");
    EXPECT_EQ(d.OSRReadOnly(), c.read_only);
  }
}

TEST(CommonDialog, ShortNamesWhereTheFileSystemKeepsThem) {
  testing::TempDir dir;
  const std::string chosen = dir.Write("My Brick Models/Café Racer Deluxe.ldr", "0 car\n");
  ScriptedChooser chooser;
  chooser.answers = {chosen};
  CommonDialog d(chooser);
  ASSERT_TRUE(Open(d));
#ifdef _WIN32
  // Lower case, a name of at most 8 + 3 characters, the same file.
  const std::string& file = d.OSR83File();
  EXPECT_LE(file.size(), 12u) << file;
  EXPECT_TRUE(file.ends_with(".ldr")) << file;
  EXPECT_EQ(d.OSR83PathFile(), text::ToLower(d.OSR83PathFile()));
  EXPECT_TRUE(d.OSR83PathFile().ends_with("\\" + file)) << d.OSR83PathFile();
  EXPECT_EQ(fs::IdentityOf(d.OSR83PathFile()), fs::IdentityOf(chosen));
#else
  EXPECT_EQ(d.OSR83PathFile(), "");  // no short names here
  EXPECT_EQ(d.OSR83File(), "");
#endif
}

TEST(CommonDialog, CancelSetsErrorInEveryResult) {
  ScriptedChooser chooser;
  chooser.answers = {"/work/car.ldr", std::nullopt};
  chooser.returned_flags = 0x1;
  CommonDialog d(chooser);
  ASSERT_TRUE(Open(d));
  EXPECT_FALSE(Open(d));
  for (const auto* result :
       {&d.OSRPathFile(), &d.OSRPath(), &d.OSRFile(), &d.OSRExtension(), &d.OSR83File(), &d.OSR83PathFile()})
    EXPECT_EQ(*result, "Error");
  EXPECT_FALSE(d.OSRReadOnly());
}

TEST(CommonDialog, MultipleSelectionKeepsPathAndNameOnly) {
  ScriptedChooser chooser;
  chooser.custom_answer = [](OpenFileNameRecord& r) {
    r.lpstrFile = std::string("/work \0a.ldr\0b.ldr\0\0", 20);
    r.nFileOffset = 7;
    r.nFileExtension = 9;
    r.Flags |= 0x1;
  };
  CommonDialog d(chooser);
  EXPECT_TRUE(Open(d, true));
  EXPECT_EQ(d.OSRPath(), "/work");
  EXPECT_EQ(d.OSRFile(), "a.ldr");
  EXPECT_EQ(d.OSRExtension(), "");
  EXPECT_EQ(d.OSR83PathFile(), "");
  EXPECT_FALSE(d.OSRReadOnly());
}

}  // namespace
}  // namespace kelvanor

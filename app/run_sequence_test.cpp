#include "run_sequence.h"

#include <gtest/gtest.h>

#include <map>

#include "report_job.h"
#include "scripted_services.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using Log = std::vector<std::string>;

using testing::Ref;

class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SetEnv("SOURCE_DATE_EPOCH", "1733933109");
    dir.Write("lib/parts/3001.dat", CrLf({"0 Brick  2 x  4", "0 BFC CERTIFY CCW"}));
    dir.Write("models/wall.ldr", CrLf({"0 Wall", Ref("3001.dat")}));
    model = dir.Write("models/car.ldr", CrLf({"0 Car", Ref("3001.dat"), Ref("wall.ldr"), Ref("3001.dat")}));
    dir.Write("config/ldraw.ini", "[LDraw]\nBaseDirectory=" + dir.path() + "lib\n");
  }
  void TearDown() override { testing::SetEnv("SOURCE_DATE_EPOCH", std::nullopt); }

  RunEnd Run(const std::string& argument) {
    RunContext context{window, folders, files, desktop, dir.path() + "config/", ""};
    context.environment = [this](const char* name) -> std::optional<std::string> {
      const auto it = environment.find(name);
      return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    return RunSequence(argument, context);
  }
  std::map<std::string, std::string> environment;

  testing::TempDir dir;
  std::string model;
  testing::ScriptedWindow window;
  testing::ScriptedFolderBrowser folders;
  testing::ScriptedChooser files;
  testing::ScriptedDesktop desktop;
};

TEST_F(RunSequenceTest, ModelFromTheCommandLineToTheViewer) {
  const std::string report = dir.path() + "models/car.txt";
  files.answers = {report};
  EXPECT_EQ(Run(model), RunEnd::kViewerStarted);
  EXPECT_EQ(ExitStatus(RunEnd::kViewerStarted), 0);
  EXPECT_EQ(window.log, (Log{"show " + model, "scan", "name Car", "scanned", "restore"}));
  EXPECT_EQ(window.last_count, 3);
  ASSERT_EQ(files.calls.size(), 1u);
  const OpenFileNameRecord& save = files.calls[0].record;
  EXPECT_TRUE(files.calls[0].save);
  EXPECT_EQ(save.lpstrTitle, "Save Parts List As...");
  using namespace std::string_literals;
  EXPECT_EQ(save.lpstrFilter,
            "Text Files (*.txt)\0*.txt\0Parts List with Pictures (*.html)\0*.html\0"
            "BrickLink Wanted List (*.xml)\0*.xml\0\0"s);
  EXPECT_EQ(save.nFilterIndex, 1u);
  EXPECT_EQ(save.lpstrInitialDir, dir.path() + "models/" + std::string(2, '\0'));
  EXPECT_EQ(save.lpstrDefExt, std::string("txt\0\0", 5));
  EXPECT_EQ(save.Flags, 0x806u);
  EXPECT_EQ(save.hwndOwner, 42u);
  EXPECT_EQ(desktop.log, Log{"viewer " + report});

  SilentObserver silent;
  ModelScan scan(dir.path() + "lib/", dir.path() + "models/", silent);
  ASSERT_TRUE(scan.Run(model));
  EXPECT_EQ(dir.Read("models/car.txt"), ReportText(model, scan));
}

// The user's own folders are searched after the library's, and the ldraw.ini
// LDRAWINI names is read first: here its library is an archive that cannot
// be read, which a message says.
TEST_F(RunSequenceTest, UsersSearchFoldersAndTheLDRAWINIFile) {
  dir.Write("custom/parts/mine.dat", CrLf({"0 My Own Part"}));
  dir.Write("models/car.ldr", CrLf({"0 Car", Ref("3001.dat"), Ref("mine.dat")}));
  environment["LDRAWSEARCH"] = "<MODELDIR>/../custom";
  files.answers = {dir.path() + "models/car.txt"};
  EXPECT_EQ(Run(model), RunEnd::kViewerStarted);
  EXPECT_NE(dir.Read("models/car.txt").find("My Own Part.....No .......mine"), std::string::npos)
      << dir.Read("models/car.txt");

  dir.Write("broken.zip", "not an archive");
  environment["LDRAWINI"] = dir.Write("my.ini", "[LDraw]\nBaseDirectory=" + dir.path() + "broken.zip\n");
  const std::size_t window_steps = window.log.size();
  EXPECT_EQ(Run(model), RunEnd::kLibraryUnreadable);
  EXPECT_EQ(ExitStatus(RunEnd::kLibraryUnreadable), 1);
  EXPECT_EQ(window.log.size(), window_steps);  // said before the window comes up
  EXPECT_EQ(desktop.log.back(), "box " + dir.path() + "broken.zip: not a zip archive that can be read");
}

// The save dialog's second file type writes the parts list with pictures,
// which then opens in its own viewer (the browser).
TEST_F(RunSequenceTest, TheSecondFileTypeWritesThePartsListWithPictures) {
  dir.Write("lib/LDConfig.ldr", CrLf({"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333"}));
  // Parts that share a primitive, drawn on threads at once.
  dir.Write("lib/p/face.dat", CrLf({"4 16 0 0 0 1 0 0 1 0 1 0 0 1", "2 24 0 0 0 1 0 0"}));
  for (const char* part : {"3001", "3002", "3003", "3004"})
    dir.Write("lib/parts/" + std::string(part) + ".dat",
              CrLf({"0 Brick " + std::string(part), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 face.dat"}));
  dir.Write("models/car.ldr", CrLf({"0 Car <1>", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", Ref("wall.ldr"),
                                    Ref("3002.dat"), Ref("3003.dat"), Ref("3004.dat")}));
  const std::string list = dir.path() + "models/car.html";
  files.custom_answer = [&](OpenFileNameRecord& record) {
    SetChosenPath(record, list);
    record.nFilterIndex = 2;
  };
  EXPECT_EQ(Run(model), RunEnd::kViewerStarted);
  EXPECT_EQ(desktop.log, Log{"viewer " + list});
  // The window stays up while the pictures are drawn, counting them.
  EXPECT_EQ(window.log, (Log{"show " + model, "scan", "name Car <1>", "scanned", "restore", "scan", "scanned"}));
  EXPECT_EQ(window.pictures, "5 of 5");
  const std::string html = dir.Read("models/car.html");
  EXPECT_EQ(html.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(html.find("<h1>Car &lt;1&gt;</h1>"), std::string::npos);
  EXPECT_NE(html.find("Total parts: 5"), std::string::npos);
  // Red from the model, 16 through the sub-model: a row each, with a picture.
  EXPECT_NE(html.find("alt=\"3001 in Red\""), std::string::npos);
  EXPECT_NE(html.find("alt=\"3001 in Colour 16\""), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
}

// Closed while the pictures are drawn: the run ends and an existing file
// stays as it was.
TEST_F(RunSequenceTest, ClosingTheWindowWhilePicturesAreDrawnKeepsTheOldFile) {
  dir.Write("models/car.html", "old list");
  files.custom_answer = [&](OpenFileNameRecord& record) {
    SetChosenPath(record, dir.path() + "models/car.html");
    record.nFilterIndex = 2;
  };
  window.close_when_drawing = true;
  EXPECT_EQ(Run(model), RunEnd::kWindowClosed);
  EXPECT_EQ(window.log, (Log{"show " + model, "scan", "name Car", "scanned", "restore", "scan", "scan stopped"}));
  EXPECT_EQ(desktop.log, Log{});
  EXPECT_EQ(dir.Read("models/car.html"), "old list");
  EXPECT_EQ(dir.List("models"), "car.html car.ldr wall.ldr");
}

// The third file type writes the BrickLink wanted list.
TEST_F(RunSequenceTest, TheThirdFileTypeWritesTheWantedList) {
  dir.Write("lib/LDConfig.ldr", CrLf({"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333"}));
  dir.Write("models/car.ldr", CrLf({"0 Car", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", Ref("wall.ldr")}));
  const std::string list = dir.path() + "models/car.xml";
  files.custom_answer = [&](OpenFileNameRecord& record) {
    SetChosenPath(record, list);
    record.nFilterIndex = 3;
  };
  EXPECT_EQ(Run(model), RunEnd::kViewerStarted);
  EXPECT_EQ(desktop.log, Log{"viewer " + list});
  EXPECT_EQ(dir.Read("models/car.xml"),
            "<INVENTORY>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><COLOR>5</COLOR><MINQTY>1</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><MINQTY>1</MINQTY>"
            "<REMARKS>LDraw colour 16</REMARKS></ITEM>\n"
            "</INVENTORY>\n");
}

TEST_F(RunSequenceTest, ModelFromTheOpenDialog) {
  files.answers = {model, dir.path() + "car.txt"};
  EXPECT_EQ(Run(""), RunEnd::kViewerStarted);
  ASSERT_EQ(files.calls.size(), 2u);
  const OpenFileNameRecord& open = files.calls[0].record;
  EXPECT_FALSE(files.calls[0].save);
  EXPECT_EQ(open.lpstrTitle, "Browse for Model to Generate Parts List For...");
  EXPECT_EQ(open.lpstrFilter, std::string("LDraw Models (*.dat, *.ldr)\0*.dat;*.ldr\0\0", 41));
  EXPECT_EQ(open.lpstrDefExt, std::string("ldr\0\0", 5));
  EXPECT_EQ(open.lpstrInitialDir, std::string(2, '\0'));
  EXPECT_EQ(open.Flags, 0x1804u);
  EXPECT_EQ(files.calls[1].record.Flags, 0x1806u);  // the open dialog's options stay set
  EXPECT_EQ(files.calls[1].record.lpstrInitialDir, dir.path() + "models/" + std::string(2, '\0'));
  EXPECT_NE(dir.Read("car.txt").find("Total parts: 3\r\n"), std::string::npos);
}

TEST_F(RunSequenceTest, EveryOtherEnd) {
  struct Case {
    const char* name;
    std::string argument;
    bool forget_library;
    std::deque<std::optional<std::string>> answers;
    int close_after;
    RunEnd end;
    Log window_log;
    Log desktop_log;
  } cases[] = {
      {"no library folder", model, true, {}, 1 << 30, RunEnd::kNoLibraryFolder, {}, {}},
      {"open dialog cancelled", "", false, {std::nullopt}, 1 << 30, RunEnd::kOpenCancelled, {}, {}},
      {"model not found",
       dir.path() + "models/none.ldr",
       false,
       {},
       1 << 30,
       RunEnd::kFileNotFound,
       {},
       {"box File not found!"}},
      {"model in quotes", "\"" + model + "\"", false, {}, 1 << 30, RunEnd::kFileNotFound, {}, {"box File not found!"}},
      {"window closed",
       model,
       false,
       {dir.path() + "r.txt"},
       2,
       RunEnd::kWindowClosed,
       {"show " + model, "scan", "scan stopped"},
       {}},
      {"save dialog cancelled",
       model,
       false,
       {std::nullopt},
       1 << 30,
       RunEnd::kSaveCancelled,
       {"show " + model, "scan", "name Car", "scanned", "restore"},
       {}},
      {"report not written",
       model,
       false,
       {dir.path() + "gone/r.txt"},
       1 << 30,
       RunEnd::kReportNotWritten,
       {"show " + model, "scan", "name Car", "scanned", "restore"},
       {"box " + dir.path() + "gone/r.txt: " + testing::MissingFolderWords()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window = {};
    desktop = {};
    files = {};
    files.answers = c.answers;
    window.close_after = c.close_after;
    if (c.forget_library) dir.Write("config/ldraw.ini", "");
    EXPECT_EQ(Run(c.argument), c.end);
    EXPECT_EQ(window.log, c.window_log);
    EXPECT_EQ(desktop.log, c.desktop_log);
    EXPECT_EQ(dir.List(), "config lib models");  // nothing written
    EXPECT_EQ(dir.List("models"), "car.ldr wall.ldr");
    if (c.forget_library) SetUp();
  }
  EXPECT_EQ(ExitStatus(RunEnd::kFileNotFound), 1);
  EXPECT_EQ(ExitStatus(RunEnd::kReportNotWritten), 1);
  for (RunEnd end : {RunEnd::kNoLibraryFolder, RunEnd::kOpenCancelled, RunEnd::kWindowClosed, RunEnd::kSaveCancelled})
    EXPECT_EQ(ExitStatus(end), 0);
}

TEST_F(RunSequenceTest, OutOfMemoryIsAMessageNotACrash) {
  dir.Write("r.txt", "old report");
  files.answers = {dir.path() + "r.txt"};
  window.out_of_memory = true;
  const RunEnd end = Run(model);
  EXPECT_EQ(end, RunEnd::kOutOfMemory);
  EXPECT_EQ(ExitStatus(end), 1);
  EXPECT_EQ(desktop.log, Log{"box out of memory"});
  EXPECT_EQ(dir.Read("r.txt"), "old report");
}

TEST_F(RunSequenceTest, ModelNameWithoutFolderIsReadFromTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir((dir.path() + "models").c_str()), 0);
  files.answers = {dir.path() + "r.txt"};
  const RunEnd end = Run("car.ldr");
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(end, RunEnd::kViewerStarted);
  EXPECT_EQ(files.calls[0].record.lpstrInitialDir, std::string(2, '\0'));
  EXPECT_NE(dir.Read("r.txt").find("Parts list for LDraw file car.ldr\r\n"), std::string::npos);
  EXPECT_NE(dir.Read("r.txt").find("Total parts: 3\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kelvanor

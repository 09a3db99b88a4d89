// End-to-end tests of the kelvanor-cli program on small fixture libraries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run_program.h"
#include "temp_dir.h"
#include "zip_writer.h"

namespace kelvanor {
namespace {

using testing::CrLf;
using testing::ProgramResult;
using Env = std::map<std::string, std::optional<std::string>>;

using testing::Ref;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("lib/parts/3001.dat", CrLf({"0 Brick  2 x  4", "0 BFC CERTIFY CCW"}));
    dir.Write("lib/parts/3003.dat", CrLf({"0 Brick  2 x  2", "0 BFC NOCERTIFY"}));
    dir.Write("lib/parts/3024.dat", CrLf({"0 Plate  1 x  1, Round \"Dot\""}));
    dir.Write("other/parts/3001.dat", CrLf({"0 Other Library Brick"}));
    dir.Write("work/sub.ldr", CrLf({"0 Wall", Ref("3001.dat"), Ref("3001.dat")}));
    dir.Write("work/house.ldr", CrLf({"0 House", Ref("sub.ldr"), Ref("3003.dat"), Ref("sub.ldr"), Ref("3024.dat")}));
    dir.MakeDir("config");
  }

  // Runs the program in the fixture folder with a fixed clock, locale and
  // settings folder, and no LDRAWDIR unless a test sets one.
  ProgramResult Run(const std::vector<std::string>& args, Env env = {}) {
    Env fixed = {{"SOURCE_DATE_EPOCH", "1733933109"},
                 {"TZ", "UTC"},
                 {"LC_ALL", "C"},
                 {"XDG_CONFIG_HOME", dir.path() + "config"},
                 {"USERPROFILE", dir.path() + "config"},  // the settings folder on Windows
                 {"LDRAWDIR", std::nullopt},
                 {"LDRAWINI", std::nullopt},
                 {"LDRAWSEARCH", std::nullopt},
                 {"LDRAWSEARCH01", std::nullopt}};
    env.merge(fixed);
    ProgramResult r = testing::RunProgram(KELVANOR_CLI, args, env, dir.path());
#ifdef _WIN32
    // Messages end their lines the system's way.
    for (std::size_t at; (at = r.err.find("\r\n")) != std::string::npos;) r.err.erase(at, 1);
#endif
    r.out = SameDate(std::move(r.out));
    return r;
  }
  // A report or list as on Linux: on Windows its date is in the user's
  // Windows format; everything else must be the same bytes.
  static std::string SameDate(std::string text) {
#ifdef _WIN32
    if (const auto date = text.find("Generated at "); date != std::string::npos) {
      const auto end = text.find_first_of("\r<", date);
      text.replace(date + 13, end - date - 13, "12/11/24 16:05:09");
    }
#endif
    return text;
  }

  testing::TempDir dir;
};

TEST_F(CliTest, PrintsTheTextReport) {
  const ProgramResult r = Run({"--library", "lib", "work/house.ldr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Parts list for LDraw file work/house.ldr\r\n"
            "Generated at 12/11/24 16:05:09\r\n"
            "Kelvanor 1.0.0\r\n"
            "Website: https://kelvanor.example.org/\r\n"
            "Email: parts-list@kelvanor.example.org\r\n"
            "---------------------------------------\r\n"
            "Total parts: 6\r\n"
            "\r\n"
            "SORT BY NAME\r\n"
            "Part Name                    BFC Comp  Part #   # Parts\r\n"
            "----------------------------------------------------------\r\n"
            "Brick  2 x  2................No .......3003.....1\r\n"
            "Brick  2 x  4................Yes.......3001.....4\r\n"
            "Plate  1 x  1, Round \"Dot\"...No .......3024.....1\r\n"
            "\r\n"
            "\r\n"
            "SORT BY PART #\r\n"
            "Part #   Part Name                    BFC Comp  # Parts\r\n"
            "----------------------------------------------------------\r\n"
            "3001.....Brick  2 x  4................Yes.......4\r\n"
            "3003.....Brick  2 x  2................No .......1\r\n"
            "3024.....Plate  1 x  1, Round \"Dot\"...No .......1\r\n"
            "\r\n"
            "\r\n"
            "SORT BY # OF PARTS\r\n"
            "# Parts   Part Name                    BFC Comp  Part #\r\n"
            "----------------------------------------------------------\r\n"
            "1.........Brick  2 x  2................No .......3003\r\n"
            "1.........Plate  1 x  1, Round \"Dot\"...No .......3024\r\n"
            "4.........Brick  2 x  4................Yes.......3001\r\n");
}

TEST_F(CliTest, WritesCsvAndJson) {
  const ProgramResult csv = Run({"-L", "lib", "--format", "csv", "work/house.ldr"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out,
            "part,description,colour_code,colour,count,bfc\r\n"
            "3001,Brick  2 x  4,16,,4,Yes\r\n"
            "3003,Brick  2 x  2,16,,1,No\r\n"
            "3024,\"Plate  1 x  1, Round \"\"Dot\"\"\",16,,1,No\r\n");

  const ProgramResult json = Run({"-L", "lib", "-f", "json", "work/house.ldr"});
  EXPECT_EQ(json.status, 0);
  const std::string start = R"({
  "model": "work/house.ldr",
  "total": 6,
  "parts": [
    {
      "part": "3001",
      "file": "3001.dat",
      "bricklink_item": "3001",
      "description": "Brick  2 x  4",
      "bfc": true,
      "count": 4,
      "colours": [
        {
          "code": "16",
          "name": null,)";
  EXPECT_EQ(json.out.substr(0, start.size()), start);
  EXPECT_NE(json.out.find("\"part\": \"3024\""), std::string::npos);
  const std::string end = "\n  ],\n  \"not_found\": []\n}\n";
  EXPECT_EQ(json.out.substr(json.out.size() - end.size()), end);
}

// The buying list with the library's colour names, and a warning for the
// files not found in every format, even when quiet.
TEST_F(CliTest, BuyingListNamesColoursAndWarnsOfFilesNotFound) {
  dir.Write("lib/ldconfig.ldr", CrLf({"0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333",
                                      "0 !COLOUR Light_Bluish_Grey CODE 71 VALUE #A0A5A9 EDGE #333333"}));
  dir.Write("lib/parts/old.dat", CrLf({"0 ~Moved to 3001", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"}));
  dir.Write("work/car.ldr",
            CrLf({"0 Car", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr", "1 71 0 0 0 1 0 0 0 1 0 0 0 1 old.dat",
                  "1 4 0 0 0 1 0 0 0 1 0 0 0 1 Ghost.dat", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 ghost.DAT"}));
  const std::string warning = "kelvanor-cli: 2 references to 1 file not found: Ghost.dat (2)\n";
  const ProgramResult csv = Run({"-q", "-L", "lib", "-f", "csv", "work/car.ldr"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.err, warning);
  EXPECT_EQ(csv.out,
            "part,description,colour_code,colour,count,bfc\r\n"
            "3001,Brick  2 x  4,4,Red,2,Yes\r\n"
            "3001,Brick  2 x  4,71,Light Bluish Grey,1,Yes\r\n");
  const ProgramResult json = Run({"-L", "lib", "-f", "json", "work/car.ldr"});
  EXPECT_EQ(json.err, warning);
  EXPECT_NE(json.out.find("\"not_found\": [\n    {\n      \"file\": \"Ghost.dat\",\n      \"count\": 2\n    }\n  ]"),
            std::string::npos)
      << json.out;
  // The parts list with pictures: the moved part followed, a picture per
  // row, the file not found listed.
  const ProgramResult html = Run({"-q", "-L", "lib", "-f", "html", "work/car.ldr"});
  EXPECT_EQ(html.status, 0);
  EXPECT_EQ(html.err, warning);
  EXPECT_NE(html.out.find("<title>Parts list: Car</title>"), std::string::npos);
  EXPECT_NE(html.out.find("alt=\"3001 in Red\""), std::string::npos);
  EXPECT_NE(html.out.find("alt=\"3001 in Light Bluish Grey\""), std::string::npos);
  EXPECT_EQ(html.out.find("alt=\"old"), std::string::npos);
  EXPECT_NE(html.out.find("<li>Ghost.dat (2 references)</li>"), std::string::npos);
  // The BrickLink wanted list, with a warning of its own, even when quiet.
  const ProgramResult bricklink = Run({"-q", "-L", "lib", "-f", "bricklink", "work/car.ldr"});
  EXPECT_EQ(bricklink.status, 0);
  EXPECT_EQ(bricklink.err, warning +
                               "kelvanor-cli: BrickLink wanted list: 2 lots; item numbers: 0 from the parts' own "
                               "cross-references, 0 from the table of other numbers, 1 as numbered\n");
  EXPECT_EQ(bricklink.out,
            "<INVENTORY>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><COLOR>5</COLOR><MINQTY>2</MINQTY></ITEM>\n"
            "<ITEM><ITEMTYPE>P</ITEMTYPE><ITEMID>3001</ITEMID><COLOR>86</COLOR><MINQTY>1</MINQTY></ITEM>\n"
            "</INVENTORY>\n");
  // The text report counts the stub as itself, and warns too.
  const ProgramResult text = Run({"-L", "lib", "work/car.ldr"});
  EXPECT_EQ(text.err, warning);
  EXPECT_NE(text.out.find("\r\nold......~Moved to 3001...No .......1\r\n"), std::string::npos) << text.out;
}

TEST_F(CliTest, FindsTheLibraryByOptionThenEnvironmentThenSettings) {
  const std::string other = dir.path() + "other";
  const std::string lib = dir.path() + "lib/";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> ldrawdir;
    std::string ini;
    std::string description;  // of 3001 in the report
  } cases[] = {
      {"option", {"--library", "lib"}, other, "[LDraw]\nBaseDirectory=" + other + "\n", "Brick  2 x  4"},
      {"environment", {}, lib, "[LDraw]\nBaseDirectory=" + other + "\n", "Brick  2 x  4"},
      {"settings", {}, std::nullopt, "[ldraw]\r\nbasedirectory = \"" + lib + "\"\r\n", "Brick  2 x  4"},
      {"empty environment falls through", {}, "", "[LDraw]\nBaseDirectory=" + other + "\n", "Other Library Brick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("config/ldraw.ini", c.ini);
    auto args = c.args;
    args.insert(args.end(), {"--format", "csv", "work/house.ldr"});
    const ProgramResult r = Run(args, {{"LDRAWDIR", c.ldrawdir}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3001," + c.description + ","), std::string::npos) << r.out;
  }
}

TEST_F(CliTest, ExitStatusAndMessageForEachFailure) {
  dir.Write("config/ldraw.ini", "[LDraw]\nBaseDirectory=ERROR\n");
  dir.Write("folder.ldr/x", "");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err_start;
  } cases[] = {
      {"no library", {"work/house.ldr"}, 2, "kelvanor-cli: no LDraw library folder: give --library DIR"},
      {"missing model", {"-L", "lib", "work/none.ldr"}, 1, "kelvanor-cli: work/none.ldr: No such file or directory\n"},
      {"model is a folder", {"-L", "lib", "folder.ldr"}, 1, "kelvanor-cli: folder.ldr: Is a directory\n"},
      {"report folder missing",
       {"-L", "lib", "-o", "nowhere/r.txt", "work/house.ldr"},
       1,
       "kelvanor-cli: nowhere/r.txt: " + testing::MissingFolderWords() + "\n"},
      {"no model", {"-L", "lib"}, 2, "MODEL is required"},
      {"unknown option", {"--colour", "work/house.ldr"}, 2, "The following argument was not expected: --colour"},
      {"bad format", {"-f", "xml", "work/house.ldr"}, 2, "--format: xml not in {text,csv,json,html,bricklink}"},
      {"library archive damaged",
       {"-L", "config/ldraw.ini", "work/house.ldr"},
       1,
       "kelvanor-cli: config/ldraw.ini: not a zip archive that can be read\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << r.err;
  }
  EXPECT_EQ(dir.List(), "config folder.ldr lib other work");  // nothing written, not even from an archive
}

// The user's own folders, from the first source set, after the library's;
// --print-search-folders says which, and why others are not searched.
TEST_F(CliTest, PartsInTheUsersOwnFolders) {
  dir.Write("home/custom/parts/mine.dat", CrLf({"0 My Own Part", "0 BFC CERTIFY CCW"}));
  dir.Write("home/custom/parts/3001.dat", CrLf({"0 Custom Brick That Loses"}));
  dir.Write("flat/Flat.dat", CrLf({"0 Flat Folder Part"}));
  dir.Write("work/custom.ldr", CrLf({Ref("3001.dat"), Ref("MINE.dat"), Ref("flat.dat")}));
  dir.Write("my.ini", "[LDrawSearch]\r\n1=<HOMEDIR>\\custom\r\n2=<MODELDIR>\\..\\flat\r\n");
  const Env home = {{"HOME", dir.path() + "home"}, {"USERPROFILE", dir.path() + "home"}};
  struct Case {
    const char* name;
    Env env;
    std::vector<std::string> args;
    std::string searched;  // the lines after the library's own
  } cases[] = {
      {"LDRAWSEARCH",
       {{"LDRAWSEARCH", "<HIDE><HOMEDIR>\\custom|<MODELDIR>\\..\\flat|gone"}, {"LDRAWSEARCH01", "unused"}},
       {},
       "  HOME/custom/  LDRAWSEARCH, entry 1\n"
       "  HOME/custom/parts/  LDRAWSEARCH, entry 1\n"
       "  work/../flat/  LDRAWSEARCH, entry 2\n"
       "Not searched:\n"
       "  gone/  LDRAWSEARCH, entry 3: not there\n"},
      {"LDRAWSEARCHnn, then the option",
       {{"LDRAWSEARCH01", "<HOMEDIR>/custom/parts"}, {"LDRAWSEARCH02", "\"flat\""}},
       {"--search-dir", "lib/parts", "--search-dir", "flat"},
       "  HOME/custom/parts/  LDRAWSEARCH01\n"
       "  flat/  LDRAWSEARCH02\n"
       "Not searched:\n"
       "  lib/parts/  --search-dir: searched already\n"
       "  flat/  --search-dir: searched already\n"},
      {"the ldraw.ini LDRAWINI names",
       {{"LDRAWINI", dir.path() + "my.ini"}},
       {},
       "  HOME/custom/  [LDrawSearch] 1 in " + dir.path() +
           "my.ini\n"
           "  HOME/custom/parts/  [LDrawSearch] 1 in " +
           dir.path() +
           "my.ini\n"
           "  work/../flat/  [LDrawSearch] 2 in " +
           dir.path() + "my.ini\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.env.insert(home.begin(), home.end());
    auto args = c.args;
    args.insert(args.end(), {"-L", "lib", "--print-search-folders", "work/custom.ldr"});
    ProgramResult r = Run(args, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    for (std::size_t at; (at = r.out.find(dir.path() + "home")) != std::string::npos;)
      r.out.replace(at, dir.path().size() + 4, "HOME");
    // Columns as wide as the longest folder: compared as two spaces.
    for (std::size_t at; (at = r.out.find("   ")) != std::string::npos;) r.out.erase(at, 1);
    const std::string library =
        "Searched, in this order:\n"
        "  lib/models/  the library's models (--library), not there\n"
        "  lib/parts/  the library (--library)\n"
        "  lib/parts/s/  the library (--library), not there\n"
        "  lib/p/  the library (--library), not there\n"
        "  lib/p/48/  the library (--library), not there\n"
        "  work/  the model's folder\n"
        "  lib/Unofficial/parts/  the library (--library), not there\n"
        "  lib/Unofficial/parts/s/  the library (--library), not there\n"
        "  lib/Unofficial/p/  the library (--library), not there\n"
        "  lib/Unofficial/p/48/  the library (--library), not there\n";
    EXPECT_EQ(r.out.substr(0, library.size()), library);
    EXPECT_EQ(r.out.substr(std::min(library.size(), r.out.size())), c.searched);
    // And the parts are found there: the official one first.
    args.erase(args.end() - 2);
    args.insert(args.end() - 1, {"-f", "csv"});
    r = Run(args, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n3001,Brick  2 x  4,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nMINE,My Own Part,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nflat,Flat Folder Part,"), std::string::npos) << r.out;
  }
}

// A library as LDraw's complete.zip or as a zip of its folder gives the
// same lists as the folder, in every format.
TEST_F(CliTest, LibraryFromAZipArchive) {
  const std::string quad = "4 16 0 0 0 10 0 0 10 10 0 0 10 0";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"parts/3001.dat", CrLf({"0 Brick  2 x  4", "0 BFC CERTIFY CCW", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat"})},
      {"parts/s/3001s01.dat", CrLf({"0 ~Brick  2 x  4 Side", quad})},
      {"parts/3003.dat", CrLf({"0 Brick  2 x  2", "0 BFC NOCERTIFY", quad})},
      {"parts/3024.dat", CrLf({"0 Plate  1 x  1, Round \"Dot\"", "0 !KEYWORDS Bricklink 4073", quad})},
      {"LDConfig.ldr", CrLf({"0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080",
                             "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333 ALPHA 128"})}};
  std::vector<testing::ZipEntry> complete, root;
  for (const auto& [name, text] : files) {
    dir.Write("folder/" + name, text);
    complete.push_back({"ldraw/" + name, text});
    root.push_back({name, text});
  }
  dir.Write("complete.zip", testing::MakeZip(complete));
  dir.Write("root.zip", testing::MakeZip(root));
  dir.Write("work/coloured.ldr", CrLf({"0 Coloured", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", Ref("sub.ldr"),
                                       "1 0 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat", Ref("3003.dat")}));
  for (const char* format : {"text", "csv", "json", "html", "bricklink"}) {
    SCOPED_TRACE(format);
    const ProgramResult folder = Run({"-q", "-f", format, "-L", "folder", "work/coloured.ldr"});
    EXPECT_EQ(folder.status, 0) << folder.err;
    EXPECT_GT(folder.out.size(), 150u);
    for (const char* zip : {"complete.zip", "root.zip"}) {
      const ProgramResult zipped = Run({"-q", "-f", format, "-L", zip, "work/coloured.ldr"});
      EXPECT_EQ(zipped.status, 0) << zipped.err;
      EXPECT_EQ(zipped.out, folder.out) << zip;
      EXPECT_EQ(zipped.err, folder.err) << zip;
    }
  }
}

#ifndef _WIN32  // a terminal of its own, by script(1)
// On a terminal, one progress line on standard error, cleared at the end.
TEST_F(CliTest, ProgressLineOnATerminal) {
  auto on_terminal = [&](const std::string& options) {
    return testing::RunProgram(
        "/usr/bin/script",
        {"-qefc", std::string(KELVANOR_CLI) + " -L lib -o out.txt " + options + " work/house.ldr", "/dev/null"},
        {{"LDRAWDIR", std::nullopt}}, dir.path());
  };
  const ProgramResult shown = on_terminal("");
  EXPECT_EQ(shown.status, 0);
  // Drawn at most ten times a second: a model this small shows its first state.
  EXPECT_EQ(shown.out.substr(0, 21), "\r\033[Kwork/house.ldr - ") << shown.out;
  EXPECT_NE(shown.out.find(" parts"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.substr(shown.out.size() - 4), "\r\033[K");
  EXPECT_EQ(on_terminal("--quiet").out, "");
  EXPECT_NE(dir.Read("out.txt").find("Total parts: 6"), std::string::npos);
  // The parts list with pictures counts them as they are drawn.
  const ProgramResult html = on_terminal("-f html");
  EXPECT_EQ(html.status, 0);
  EXPECT_NE(html.out.find("work/house.ldr - House - drawing pictures 3 of 3"), std::string::npos) << html.out;
  EXPECT_EQ(html.out.substr(html.out.size() - 4), "\r\033[K");
}
#endif

TEST_F(CliTest, HelpAndVersion) {
  const ProgramResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kelvanor-cli 1.0.0\n");
  const ProgramResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--library DIR"), std::string::npos) << help.out;
}

TEST_F(CliTest, OutputFileReplacesTheOldReportOnlyWhenComplete) {
  dir.Write("out/report.txt", "old report");
  const ProgramResult r = Run({"-L", "lib", "-o", "out/report.txt", "work/house.ldr"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SameDate(dir.Read("out/report.txt")), Run({"-L", "lib", "work/house.ldr"}).out);
  EXPECT_EQ(dir.List("out"), "report.txt");
}

TEST(CliExample, MultiPartModelReportsLikeTheSameModelInSeparateFiles) {
  const std::string examples = KELVANOR_EXAMPLES;
  const Env env = {{"SOURCE_DATE_EPOCH", "1733933109"}, {"LDRAWDIR", std::nullopt}};
  const auto lib = std::vector<std::string>{"--library", examples + "/library"};
  auto args = [&](const std::string& model) {
    auto a = lib;
    a.push_back(examples + "/models/" + model);
    return a;
  };
  const ProgramResult separate = testing::RunProgram(KELVANOR_CLI, args("lighthouse.ldr"), env);
  const ProgramResult multi = testing::RunProgram(KELVANOR_CLI, args("lighthouse.mpd"), env);
  ASSERT_EQ(separate.status, 0);
  ASSERT_EQ(multi.status, 0);
  EXPECT_NE(separate.out.find("Total parts: 23\r\n"), std::string::npos);
  // Everything but the first line, which names the model file.
  EXPECT_EQ(multi.out.substr(multi.out.find('\n')), separate.out.substr(separate.out.find('\n')));
}

#ifndef _WIN32  // folder permissions of POSIX
// Root ignores folder permissions, so the program runs as nobody there.
TEST_F(CliTest, ReadOnlyFolderKeepsTheOldReport) {
  const std::string out = dir.MakeDir("ro");
  dir.Write("ro/report.txt", "old report");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0555), 0);
  std::vector<std::string> args = {"-L", dir.path() + "lib", "-o", out + "report.txt", dir.path() + "work/house.ldr"};
  std::string program = KELVANOR_CLI;
  if (::geteuid() == 0) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  const ProgramResult r = testing::RunProgram(program, args, {{"XDG_CONFIG_HOME", dir.path() + "config"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kelvanor-cli: " + out + "report.txt: Permission denied\n");
  EXPECT_EQ(dir.Read("ro/report.txt"), "old report");
  EXPECT_EQ(dir.List("ro"), "report.txt");
}
#endif

}  // namespace
}  // namespace kelvanor

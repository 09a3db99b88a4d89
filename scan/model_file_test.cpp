/*
 * Checks how ReadModelFile splits plain and multi-part files into sections. Each case's text is
 * written to the same temporary file and read back. The sections are then rendered as one string
 * each, giving their name, first-line text and reference tokens, and compared with the expected
 * strings.
 */
#include "model_file.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kelvanor {
namespace {

using testing::CrLf;

using testing::Ref;

// "name: first-line-text [tokens]" for every section.
std::vector<std::string> Describe(const ModelFile& file, const StringTable& tokens) {
  // Describe writes "-" when the first line is not comment text and nothing when the section has
  // no first line. Tokens are space-separated, with no space right after "[".
  std::vector<std::string> out;
  for (const auto& s : file.sections) {
    std::string d = s.name + ":";
    if (s.first_line) {
      if (s.first_line->kind == CommentText::Kind::kText)
        d.append(" ").append(s.first_line->text);
      else
        d.append(" -");
    }
    d += " [";
    for (auto t : s.references) d.append(d.back() == '[' ? "" : " ").append(tokens.Text(t));
    out.push_back(d.append("]"));
  }
  return out;
}

// Lines before the first FILE line, and after NOFILE until the next FILE line, belong to no
// section. A "!DATA" block hides references until the next FILE line. A file with no lines still
// yields one empty section with no first line. "0 STEP" is never taken as the description, because
// only the first line is.
TEST(ModelFile, SplitsMultiPartFilesIntoEmbeddedFiles) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string text;
    bool multi_part;
    V sections;
  } cases[] = {
      {"plain", CrLf({"0 Car", Ref("a.dat"), "0 STEP", Ref("b.dat")}), false, {": Car [a.dat b.dat]"}},
      {"plain, reference first", CrLf({Ref("a.dat"), "0 Car"}), false, {": - [a.dat]"}},
      {"empty", "", false, {": []"}},
      {"multi-part",
       CrLf({"0 FILE main.ldr", "0 Main", Ref("sub.ldr"), "0 FILE sub.ldr", "0 Sub", Ref("a.dat")}),
       true,
       {"main.ldr: Main [sub.ldr]", "sub.ldr: Sub [a.dat]"}},
      {"text before the first FILE line",
       CrLf({"0 Preamble", Ref("x.dat"), "0 FILE m.ldr", Ref("a.dat")}),
       true,
       {"m.ldr: - [a.dat]"}},
      {"NOFILE ends the embedded file",
       CrLf({"0 FILE m.ldr", Ref("a.dat"), "0 NOFILE", Ref("lost.dat"), "0 FILE n.ldr", Ref("b.dat")}),
       true,
       {"m.ldr: - [a.dat]", "n.ldr: - [b.dat]"}},
      {"DATA blocks are skipped",
       CrLf({"0 FILE m.ldr", Ref("a.dat"), "0 !DATA logo.png", "0 !: iVBORw0KGgo=", Ref("hidden.dat"), "0 FILE n.ldr",
             "0 !DATA x", Ref("hidden2.dat"), "0 !DATA y", "0 NOFILE", Ref("lost.dat")}),
       true,
       {"m.ldr: - [a.dat]", "n.ldr: []"}},
      {"FILE in any case, names trimmed", CrLf({"0 file  My Car.ldr  ", "0 Car"}), true, {"My Car.ldr: Car []"}},
      {"FILES is a comment", CrLf({"0 FILES x", Ref("a.dat")}), false, {": FILES x [a.dat]"}},
      {"NOFILE in a plain file is a comment", CrLf({"0 NOFILE", Ref("a.dat")}), false, {": NOFILE [a.dat]"}},
      {"DATA in a plain file is a comment",
       CrLf({"0 !DATA logo.png", Ref("a.dat"), "0 !DATA x", Ref("b.dat")}),
       false,
       {": !DATA logo.png [a.dat b.dat]"}},
  };
  // One directory serves every case: each case overwrites m.mpd.
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringTable tokens;
    SilentObserver observer;
    ModelFile file;
    // Colours are passed so that the colour-reading path runs, though only names are compared.
    ColourCodes colours;
    // dir.Write returns the written file's path, which goes straight to ReadModelFile.
    ASSERT_TRUE(ReadModelFile(dir.Write("m.mpd", c.text), tokens, &colours, observer, file));
    EXPECT_EQ(file.multi_part, c.multi_part);
    EXPECT_EQ(Describe(file, tokens), c.sections);
  }
}

}  // namespace
}  // namespace kelvanor

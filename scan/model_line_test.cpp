/*
 * Tests the line helpers against fixed cases. They cover reference lines, whose first field is
 * "1", a reference's colour and file-name token, the FILE, NOFILE and !DATA meta lines, and
 * comment text. ReferenceTokenOf, the variant fed a mask of blanks, is held to the results of
 * IsReferenceLine, ReferenceToken and ReferenceColour, and a field-by-field splitter checks every
 * field count up to twenty; blanks are spaces and tabs only.
 */
#include "model_line.h"

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

// The first field must be "1" alone, after any blanks, followed by a blank: a bare "1", "1x" and a
// "0" line containing "1 16" are all rejected.
TEST(ModelLine, RecognisesReferenceLines) {
  struct Case {
    std::string_view line;
    bool reference;
  } cases[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", true},
      {" 1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", true},
      {"  1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", true},
      {"\t1\t16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", true},
      {"1 ", true},
      {"0 1 16 0 0 0 3001.dat", false},
      {"16 0 0 0 3001.dat", false},
      {"1", false},
      {"1x 3001.dat", false},
      {"2 24 0 0 0 1 1 1", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(IsReferenceLine(c.line), c.reference);
  }
}

// The token runs from the fifteenth field to the end of the last, keeping inner blanks such as in
// "my  big\tcar.ldr" but not trailing ones; with fewer fields it is the last field, so "1 " gives
// "1".
TEST(ModelLine, TakesTheFileNameToken) {
  struct Case {
    std::string_view line;
    std::string_view token;
  } cases[] = {
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "3001.dat"},
      {" 1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "3001.dat"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat   ", "3001.dat"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\t \t", "3001.dat"},
      {"1\t16  0 0 0\t1 0 0 0 1 0 0 0 1   my car.ldr", "my car.ldr"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 my  big\tcar.ldr ", "my  big\tcar.ldr"},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\3001s01.dat", "s\\3001s01.dat"},
      {"1 16 3001.dat", "3001.dat"},  // short line: the last field
      {"1 ", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ReferenceToken(c.line), c.token);
  }
}

// Bit k set when byte k is a space or a tab.
std::uint64_t BlanksOf(std::string_view line) {
  // Shifting by k needs k below 64, so only lines of at most 64 bytes are passed in, as the length
  // test checks before calling.
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < line.size(); ++k)
    if (line[k] == ' ' || line[k] == '\t') bits |= std::uint64_t{1} << k;
  return bits;
}

TEST(ModelLine, ReadsShortLinesFromTheirBlanks) {
  for (const std::string_view line :
       {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", " \t1 16 3001.dat \t", "1\t16 0 0 0 1 0 0 0 1 0 0 0 1 my car.ldr",
        "1 ", " 1 ", "1", "1x 3001.dat", "0 FILE a.ldr", "2 24 0 0 0 1 1 1", "", "   ", "11 16 a.dat", "\t1\ta"}) {
    SCOPED_TRACE(line);
    std::string_view colour;
    // ReferenceTokenOf reports the colour field through its out-parameter and gives no value where
    // IsReferenceLine is false, such as for "11 16 a.dat".
    const auto token = ReferenceTokenOf(line, BlanksOf(line), &colour);
    EXPECT_EQ(token.has_value(), IsReferenceLine(line));
    if (token) {
      EXPECT_EQ(*token, ReferenceToken(line));
      // The same field, in the same place: a line of two fields names its
      // file where its colour would be.
      EXPECT_EQ(colour, ReferenceColour(line));
      EXPECT_EQ(colour.data(), ReferenceColour(line).data());
    }
  }
}

// The second field comes back as written, whatever it holds: a two-field line gives its file name,
// and a one-field line an empty view.
TEST(ModelLine, ColourIsTheSecondField) {
  const struct {
    std::string_view line, colour;
  } cases[] = {{"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "16"},
               {" 	1	0x2FF00AA 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", "0x2FF00AA"},
               {"1 a.dat", "a.dat"},
               {" 1 ", ""},
               {"1", ""}};
  for (const auto& c : cases) EXPECT_EQ(ReferenceColour(c.line), c.colour) << c.line;
}

// Lines up to 64 characters take a fast path; every length and field count
// must give what the plain field-by-field rule gives.
TEST(ModelLine, TokenIsTheSameForEveryLineLength) {
  // plain splits on every run of blanks. For sixteen one-letter fields "1 b … o p", fields[14] is
  // "o", so the view runs from "o" to the end of "p", giving "o p" with the gap kept as written.
  auto plain = [](std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    if (fields.empty()) return std::string_view{};
    if (fields.size() < 15) return fields.back();
    const char* begin = fields[14].data();
    return std::string_view(begin, static_cast<std::size_t>(fields.back().data() + fields.back().size() - begin));
  };
  // The first field is width copies of '1', so only width 1 makes a reference line; for the others
  // the fast path must give no value.
  for (int fields = 1; fields <= 20; ++fields) {
    for (int width = 1; width <= 5; ++width) {
      for (const char* gap : {" ", "\t", "  \t "}) {
        std::string line;
        for (int f = 0; f < fields; ++f)
          line += (f ? gap : "") +
                  std::string(static_cast<std::size_t>(width), f == 0 ? '1' : static_cast<char>('a' + f % 26));
        for (const char* tail : {"", " ", "\t \t"}) {
          const std::string full = line + tail;
          SCOPED_TRACE(full);
          for (const std::string& text : {full, "  " + full, "\t" + full}) {
            EXPECT_EQ(ReferenceToken(text), plain(text));
            // Prefixes, tails and wide gaps can push a line past 64 bytes, more than BlanksOf can
            // hold.
            if (text.size() <= 64) {
              const auto expected = IsReferenceLine(text) ? std::optional(plain(text)) : std::nullopt;
              EXPECT_EQ(ReferenceTokenOf(text, BlanksOf(text)), expected);
            }
          }
        }
      }
    }
  }
}

// The keywords match in any letter case only as the whole second field after "0", so "FILES",
// "FILE-x", "0FILE" and a reference ending in FILE match none.
TEST(ModelLine, RecognisesTheMetaLinesOfMultiPartFiles) {
  struct Case {
    std::string_view line;
    MetaLine kind;
    std::string_view name;
  } cases[] = {
      {"0 FILE main.ldr", MetaLine::kFile, "main.ldr"},
      {"  0\tfile   My Car.ldr \t", MetaLine::kFile, "My Car.ldr"},
      {"0 File s\\sub.dat", MetaLine::kFile, "s\\sub.dat"},
      {"0 FILE", MetaLine::kFile, ""},
      {"0 FILE \t ", MetaLine::kFile, ""},
      {"0 NOFILE", MetaLine::kNoFile, ""},
      {"0 nofile trailing words", MetaLine::kNoFile, ""},
      {"0 !DATA logo.png", MetaLine::kData, ""},
      {"0 !data", MetaLine::kData, ""},
      {"0 FILES x", MetaLine::kNone, ""},
      {"0 FILE-x", MetaLine::kNone, ""},
      {"0FILE x", MetaLine::kNone, ""},
      {"0 // FILE x", MetaLine::kNone, ""},
      {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 FILE", MetaLine::kNone, ""},
      {"0 !DATAX", MetaLine::kNone, ""},
      {"", MetaLine::kNone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A non-empty seed makes a nameless FILE line prove that it sets an empty view.
    std::string_view name = "unset";
    EXPECT_EQ(ClassifyMetaLine(c.line, &name), c.kind);
    if (c.kind == MetaLine::kFile) {
      EXPECT_EQ(name, c.name);
      // The name is a part of the line, even when empty.
      EXPECT_GE(name.data(), c.line.data());
      EXPECT_LE(name.data() + name.size(), c.line.data() + c.line.size());
    }
  }
}

// The "0" may follow at most one space and no tab. The "0" and the one character after it are
// dropped whatever that character is, as "0Car" shows, and trailing spaces are trimmed while inner
// blanks stay; a bare "0" counts as too short, not as a non-comment.
TEST(ModelLine, CutsCommentText) {
  using Kind = CommentText::Kind;
  struct Case {
    std::string_view line;
    Kind kind;
    std::string_view text;
  } cases[] = {
      {"0 Car Model", Kind::kText, "Car Model"},
      {" 0 Car Model", Kind::kText, "Car Model"},
      {"0 Brick  2 x  4  ", Kind::kText, "Brick  2 x  4"},
      {"0Car", Kind::kText, "ar"},  // exactly two characters go
      {"0 \tTabbed", Kind::kText, "\tTabbed"},
      {"0 Café", Kind::kText, "Café"},
      {"0 ", Kind::kText, ""},
      {" 0 ", Kind::kText, ""},
      {"0", Kind::kTooShort, ""},
      {" 0", Kind::kTooShort, ""},
      {"  0 Brick", Kind::kNotComment, ""},
      {"\t0 Brick", Kind::kNotComment, ""},
      {"Car Model", Kind::kNotComment, ""},
      {"", Kind::kNotComment, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CommentText cut = CutCommentText(c.line);
    EXPECT_EQ(cut.kind, c.kind);
    EXPECT_EQ(cut.text, c.text);
  }
}

}  // namespace
}  // namespace kelvanor

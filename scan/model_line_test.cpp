#include "model_line.h"

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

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

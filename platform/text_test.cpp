#include "text.h"

#include <gtest/gtest.h>

namespace kelvanor::text {
namespace {

TEST(DecodeFileText, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  struct Case {
    std::string_view bytes;
    std::string_view utf8;
  } cases[] = {
      {"Brick 2 x 4", "Brick 2 x 4"},
      {"Caf\xC3\xA9", "Café"},                   // valid UTF-8 stays
      {"Caf\xE9", "Café"},                       // Latin-1 byte
      {"\x80 \x93quoted\x94", "€ “quoted”"},     // Windows-1252 upper half
      {"\xC3", "Ã"},                             // truncated sequence
      {"\xE0\x80\x80", "à€€"},                   // overlong form is not UTF-8
      {"\xED\xA0\x80", "í\xC2\xA0€"},            // a surrogate is not UTF-8 either
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte sequence
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(DecodeFileText(c.bytes), c.utf8);
  }
}

TEST(Text, LengthCountsCodePoints) {
  EXPECT_EQ(Length(""), 0u);
  EXPECT_EQ(Length("Café"), 4u);
  EXPECT_EQ(Length("ÿ€\xF0\x9F\x98\x80"), 3u);
}

TEST(Text, DropCharsCutsWholeCharactersAndFailsWhenTooShort) {
  EXPECT_EQ(DropChars("0 Car", 2), "Car");
  EXPECT_EQ(DropChars("0éCar", 2), "Car");
  EXPECT_EQ(DropChars("0 ", 2), "");
  EXPECT_EQ(DropChars("0", 2), std::nullopt);
}

TEST(Text, CaseMappingCoversWindows1252Letters) {
  EXPECT_EQ(ToLower("3001.DAT"), "3001.dat");
  EXPECT_EQ(ToLower("ÉCOLE Ÿ Š"), "école ÿ š");
  EXPECT_EQ(ToUpper("0 bfc nocertify"), "0 BFC NOCERTIFY");
  EXPECT_EQ(ToUpper("café ÿ ×÷"), "CAFÉ Ÿ ×÷");
}

TEST(Text, TrimRemovesSpacesOnly) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimLeftSpaces("  0 BFC  "), "0 BFC  ");
}

}  // namespace
}  // namespace kelvanor::text

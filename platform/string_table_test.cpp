#include "string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvanor {
namespace {

TEST(StringTable, NumbersEachDistinctStringOnceInOrderAdded) {
  // Short strings (up to 23 bytes) are compared a word at a time, long ones
  // as texts: both kinds, and strings that differ only past the 23rd byte or
  // only in letter case.
  const std::string long_a = "parts/s/a-very-long-name-of-a-subpart.dat";
  const std::string long_b = "parts/s/a-very-long-name-of-a-subpart.DAT";
  const std::vector<std::string> strings = {"3001.dat",
                                            "3001.DAT",
                                            "",
                                            "12345678901234567890123",   // 23 bytes: the longest held in a slot
                                            "123456789012345678901234",  // 24 bytes
                                            long_a,
                                            long_b,
                                            std::string("a\0b", 3)};
  StringTable table;
  for (std::size_t k = 0; k < strings.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(table.Intern(strings[k]), k);
  }
  for (std::size_t k = 0; k < strings.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(table.Intern(strings[k]), k);
    EXPECT_EQ(table.Find(strings[k]), k);
    EXPECT_EQ(table.Text(static_cast<std::uint32_t>(k)), strings[k]);
  }
  EXPECT_EQ(table.size(), strings.size());
  EXPECT_EQ(table.Find("3001.da"), std::nullopt);
  EXPECT_EQ(table.Find(long_a + "x"), std::nullopt);
}

TEST(StringTable, KeysReadInWholeWordsAreTheSameKeys) {
  // Every length up to past the short limit, with bytes after the text that
  // must not count; each is found whichever way its key was made.
  const std::string tail =
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
  std::string text;
  StringTable table;
  for (std::size_t n = 0; n <= 30; ++n) {
    SCOPED_TRACE(n);
    const std::string padded = text + tail;
    const std::string_view view(padded.data(), n);
    const std::uint32_t id = table.Intern(StringTable::Key::OfPadded(view));
    EXPECT_EQ(table.Text(id), text);
    EXPECT_EQ(table.Intern(text), id);
    EXPECT_EQ(table.Intern(StringTable::Key::OfPadded(view)), id);
    text += static_cast<char>('a' + n % 26);
  }
  EXPECT_EQ(table.size(), 31u);
}

TEST(StringTable, StringsDifferingInTheirLastByteAreDistinct) {
  // Every length a word compare ends in a different place, and a text as
  // long as 255 bytes, whose size no longer fits the byte it is kept after.
  StringTable table;
  std::vector<std::string> strings;
  for (std::size_t n : {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 254, 255, 256}) {
    strings.push_back(std::string(n, 'a'));
    strings.push_back(std::string(n - 1, 'a') + 'b');
  }
  for (const std::string& s : strings) table.Intern(s);
  ASSERT_EQ(table.size(), strings.size());
  for (std::uint32_t k = 0; k < strings.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(table.Find(strings[k]), k);
    EXPECT_EQ(table.Text(k), strings[k]);
  }
}

TEST(StringTable, KeepsEveryStringInPlaceAsItGrowsAndTellsTheListenerOfNewOnes) {
  StringTable table;
  std::vector<std::string> heard;
  table.SetListener([&](std::uint32_t id, std::string_view text) {
    EXPECT_EQ(id, heard.size());
    heard.emplace_back(text);
  });
  const auto name = [](int k) { return (k % 2 ? "s\\part-with-a-long-name-" : "p") + std::to_string(k) + ".dat"; };
  table.Intern(name(0));
  const std::string_view first = table.Text(0);  // stays valid: texts are never moved
  for (int k = 1; k < 20000; ++k) table.Intern(name(k));
  EXPECT_EQ(first, name(0));
  EXPECT_EQ(first.data(), table.Text(0).data());
  for (int k = 0; k < 20000; k += 7) EXPECT_EQ(table.Intern(name(k)), static_cast<std::uint32_t>(k));
  ASSERT_EQ(heard.size(), 20000u);
  EXPECT_EQ(heard[12345], name(12345));
  EXPECT_EQ(table.Text(19999), name(19999));
}

}  // namespace
}  // namespace kelvanor

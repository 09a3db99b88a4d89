#include "quick_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelvanor {
namespace {

using Rows = std::vector<std::string>;

void Sort(Rows& rows, std::ptrdiff_t lo, std::ptrdiff_t hi) {
  PivotSource random;
  QuickSort(rows, lo, hi, std::less<std::string>{}, random);
}

TEST(QuickSort, SortsAscending) {
  Rows many;
  for (int i = 0; i < 1000; ++i) many.push_back(std::to_string((i * 7919) % 1000));
  struct Case {
    const char* name;
    Rows rows;
  } cases[] = {
      {"all equal", Rows(50, "same")},
      {"already sorted", {"a", "b", "c", "d", "e", "f"}},
      {"reversed", {"f", "e", "d", "c", "b", "a"}},
      {"duplicates", {"b", "a", "b", "a", "c", "a", "b"}},
      {"two", {"b", "a"}},
      {"many", many},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rows expected = c.rows;
    std::sort(expected.begin(), expected.end());
    Sort(c.rows, 0, static_cast<std::ptrdiff_t>(c.rows.size()) - 1);
    EXPECT_EQ(c.rows, expected);
  }
}

TEST(QuickSort, EmptyRangesAndSubRangesLeaveTheRestAlone) {
  Rows rows = {"d", "c", "b", "a"};
  Sort(rows, 2, 2);
  Sort(rows, 2, 1);
  EXPECT_EQ(rows, (Rows{"d", "c", "b", "a"}));
  Sort(rows, 1, 2);
  EXPECT_EQ(rows, (Rows{"d", "b", "c", "a"}));
}

}  // namespace
}  // namespace kelvanor

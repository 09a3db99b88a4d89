#include "split_fields.h"

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

TEST(SplitFields, SplitsAtDelimitersOutsideQuotes) {
  using V = std::vector<std::string>;
  struct Case {
    std::string_view text, delimiter, quote;
    V fields;
  } cases[] = {
      {"", "ÿ", "", {""}},
      {"AÿBÿÿC", "ÿ", "", {"A", "B", "", "C"}},
      {"Aÿ", "ÿ", "", {"A", ""}},
      {"Brick 2 x 4ÿYesÿ3001ÿ12", "ÿ", "", {"Brick 2 x 4", "Yes", "3001", "12"}},
      {"a,#b,c#,d", ",", "#", {"a", "#b,c#", "d"}},
      {"a,#b,c", ",", "#", {"a", "#b,c"}},      // an open quote runs to the end
      {"#a,b#c,d", ",", "#", {"#a,b#c", "d"}},  // quotes toggle anywhere in a field
      {"a,b", "", "", {"a,b"}},                 // an empty delimiter never splits
      {"é,é", ",", "é", {"é,é"}},               // multi-byte quote character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitFields(c.text, c.delimiter, c.quote), c.fields);
  }
}

}  // namespace
}  // namespace kelvanor

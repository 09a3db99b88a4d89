#include <gtest/gtest.h>

#include "picture.h"

namespace kelvanor::render {
namespace {

TEST(RenderTest, Placeholder) { EXPECT_TRUE(true); }

}  // namespace
}  // namespace kelvanor::render

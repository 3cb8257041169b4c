// The result type: a value and an error text never stand for each other, even of one type.
#include "gameformats/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

lw::Result<std::string> named(bool good) {
    if (!good) return lw::fail("no name");
    return std::string("kit.fsh");
}

lw::Result<void> step(bool good) {
    if (!good) return lw::fail(std::string("the step failed"));
    return {};
}

} // namespace

TEST(Result, AValueOfTheErrorsTypeIsAValue) {
    const lw::Result<std::string> value = named(true);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, "kit.fsh");
    EXPECT_EQ(value->size(), 7u);
    const lw::Result<std::string> error = named(false);
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error(), "no name");
    // An empty value is still a value.
    const lw::Result<std::string> empty = std::string();
    EXPECT_TRUE(empty.ok());
}

TEST(Result, ANothingResultCarriesOnlyTheFailure) {
    EXPECT_TRUE(step(true).ok());
    EXPECT_EQ(lw::errorText(step(true)), "");
    EXPECT_FALSE(step(false).ok());
    EXPECT_EQ(lw::errorText(step(false)), "the step failed");
}

TEST(Result, AValueThatOnlyMovesIsMovedOut) {
    lw::Result<std::unique_ptr<int>> held = std::make_unique<int>(7);
    ASSERT_TRUE(held);
    const std::unique_ptr<int> taken = std::move(held).value();
    EXPECT_EQ(*taken, 7);
}

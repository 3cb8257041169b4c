// The program-wide job lock: one job at a time.
#include "frame/joblock.h"

#include <gtest/gtest.h>

TEST(JobLock, SecondJobWaitsUntilTheFirstEnds) {
    {
        lw::JobLock first("MAKE A KIT");
        ASSERT_TRUE(first.held());
        EXPECT_TRUE(lw::JobLock::busy());
        EXPECT_EQ(lw::JobLock::runningJob(), "MAKE A KIT");
        lw::JobLock second("export");
        EXPECT_FALSE(second.held());
        EXPECT_EQ(lw::JobLock::runningJob(), "MAKE A KIT"); // a refused lock releases nothing
    }
    EXPECT_FALSE(lw::JobLock::busy());
    lw::JobLock third("export");
    EXPECT_TRUE(third.held());
}

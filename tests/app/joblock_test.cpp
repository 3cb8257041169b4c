// The program-wide job lock: one job at a time.
#include "frame/joblock.h"

#include "frame/dialogs.h"
#include "frame/launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// End Program cannot be taken back, so this runs in a child process of its own.
TEST(JobLockDeathTest, NoneOnceEndProgramIsPending) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            lw::ScriptedDialogs dialogs;
            lw::setDialogs(&dialogs);
            bool refused = true;
            {
                lw::JobLock running("MAKE A KIT");
                lw::quitWhenIdle();
                lw::JobLock second("export");
                refused = running.held() && !second.held() && lw::refuseJob(second, nullptr);
            }
            // Nor once the running job has ended; and the refusal says nothing.
            lw::JobLock later("minikit import");
            refused = refused && !later.held() && lw::refuseJob(later, nullptr) && dialogs.messages().isEmpty();
            std::_Exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

/*
 * Checks the timer's countdown rules on a virtual clock, so the expected tick times are exact and
 * no test really waits. The fixture collects the clock's time at each tick, and the tests compare
 * that list after moving the clock forward.
 */
#include "platform/ui/timer.h"

#include "platform/core/error.h"
#include "platform/ui/testing/fakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

class TimerTest : public ::testing::Test {
protected:
    testing::VirtualClock clock;
    std::vector<long long> ticks;
    void Watch(Timer& timer) {
        // The clock already stands at the due time when a tick runs, so this records when it was
        // due, not where Advance ends.
        timer.Tick = [this] { ticks.push_back(clock.Now()); };
    }
};

TEST_F(TimerTest, TicksOncePerIntervalWhileEnabled) {
    Timer timer(clock, 600, true);
    Watch(timer);
    clock.Advance(1900);
    EXPECT_EQ(ticks, (std::vector<long long>{600, 1200, 1800}));
    timer.setEnabled(false);
    clock.Advance(5000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, IntervalZeroNeverTicks) {
    Timer timer(clock, 0, true);
    Watch(timer);
    clock.Advance(100000);
    EXPECT_TRUE(ticks.empty());
    // Already enabled, so this changes nothing, and the zero interval keeps the backend stopped.
    timer.setEnabled(true);
    clock.Advance(100000);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerTest, EnablingOrANewIntervalRestartsTheCountdown) {
    Timer timer(clock, 1000, true);
    Watch(timer);
    clock.Advance(700);
    // The first countdown would have ended at 1000; the new one runs from 700 to 1400.
    timer.setInterval(700);  // while enabled: a fresh countdown from now
    clock.Advance(699);
    EXPECT_TRUE(ticks.empty());
    clock.Advance(1);
    EXPECT_EQ(ticks, std::vector<long long>{1400});
    // Now 1700, partway to the tick due at 2100; the restart below moves it to 1700 + 700 = 2400.
    clock.Advance(300);
    timer.setEnabled(false);
    timer.setEnabled(true);  // enabling a stopped timer restarts it
    clock.Advance(699);
    EXPECT_EQ(ticks.size(), 1u);
    clock.Advance(1);
    EXPECT_EQ(ticks.back(), 2400);
}

TEST_F(TimerTest, EnablingATimerThatRunsKeepsItsCountdown) {
    Timer timer(clock, 1500, true);
    Watch(timer);
    clock.Advance(1000);
    timer.setEnabled(true);
    // Reaches 1500, the original due time; a restart at 1000 would have put the tick at 2500.
    clock.Advance(500);
    EXPECT_EQ(ticks, std::vector<long long>{1500});
}

TEST_F(TimerTest, AnIntervalSetWhileDisabledWaitsForEnabling) {
    Timer timer(clock, 1500, false);
    Watch(timer);
    timer.setInterval(300);
    clock.Advance(10000);
    EXPECT_TRUE(ticks.empty());
    timer.setEnabled(true);
    clock.Advance(300);
    EXPECT_EQ(ticks, std::vector<long long>{10300});
}

TEST_F(TimerTest, IntervalOutOfRangeFails) {
    Timer timer(clock, 600, true);
    EXPECT_THROW(timer.setInterval(-1), Error);
    EXPECT_THROW(timer.setInterval(65536), Error);
    // The refused values left the old interval in place.
    EXPECT_EQ(timer.Interval(), 600);
    EXPECT_NO_THROW(timer.setInterval(65535));
}

// The clock has already set the next tick for 200 when this one runs, so stopping from inside must
// cancel it.
TEST_F(TimerTest, ATickThatStopsItsTimerEndsTheTicks) {
    Timer timer(clock, 100, true);
    timer.Tick = [&] {
        ticks.push_back(clock.Now());
        timer.setEnabled(false);
        timer.setInterval(0);
    };
    clock.Advance(1000);
    EXPECT_EQ(ticks, std::vector<long long>{100});
}

}  // namespace
}  // namespace platform

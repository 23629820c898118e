/*
 * Checks how ComboManager counts hits per key and reports runs through a listener that records
 * every progress and end notice. The fixture ticks the manager one step at a time and bumps the
 * listener's tick counter before each step, so each notice carries the number of ticks run when it
 * came. The cases cover when a run reaches its threshold, when its window runs out, replacing a
 * key, unknown keys and running with no listener.
 */
#include "game/board/ComboManager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One recorded listener call; the defaulted equality lets whole vectors of notices be compared in
// one EXPECT_EQ.
struct Notice {
    std::string kind;
    int key;
    int count;
    int column;
    int row;
    // Ticks run when the notice came.
    int tick;
    bool operator==(const Notice&) const = default;
};

// Found by googletest through the argument's namespace, so a failed comparison prints each notice
// in readable form.
void PrintTo(const Notice& n, std::ostream* out)
{
    *out << n.kind << "(key " << n.key << ", count " << n.count << ", at " << n.column << "," << n.row
         << ", tick " << n.tick << ")";
}

class RecordingListener : public ComboManagerListener {
public:
    void OnComboProgress(int key, int count, int column, int row) override
    {
        notices.push_back({"progress", key, count, column, row, ticks});
    }
    void OnComboEnd(int key, int count, int column, int row) override
    {
        notices.push_back({"end", key, count, column, row, ticks});
    }

    std::vector<Notice> notices;
    // Raised before each ComboManager::Tick, so a notice raised inside tick n is stamped n rather
    // than n - 1.
    int ticks = 0;
};

class ComboManagerTest : public testing::Test {
protected:
    void Tick(int count)
    {
        // Each step counts one tick first and then runs the manager, so Tick(140) moves the stamp
        // by exactly 140.
        for (int i = 0; i < count; ++i) {
            ++listener.ticks;
            combos.Tick();
        }
    }

    RecordingListener listener;
    ComboManager combos{&listener};
};

TEST_F(ComboManagerTest, ThreeHitsWithinTheWindowMakeACombo)
{
    // Window 1.5 s and threshold 3, with hits 140 ticks (1.4 s) apart, so the run never lapses and
    // the third hit at tick 280 gives progress at count 3.
    combos.AddCombo(0, 1.5f, 3);
    combos.RegisterHit(0, 1, 2);
    Tick(140);
    combos.RegisterHit(0, 3, 4);
    Tick(140);
    combos.RegisterHit(0, 5, 6);
    EXPECT_EQ(listener.notices, (std::vector<Notice>{{"progress", 0, 3, 5, 6, 280}}));
    // The end comes once the gap exceeds 1.5 s: 150 ticks on, where the float
    // clock has gathered 1.5000057 s.
    Tick(149);
    EXPECT_EQ(listener.notices.size(), 1u);
    Tick(1);
    ASSERT_EQ(listener.notices.size(), 2u);
    EXPECT_EQ(listener.notices[1], (Notice{"end", 0, 3, 5, 6, 430}));
    EXPECT_EQ(combos.GetCount(0), 0);
    // A hit 1.6 s after the third starts a new run.
    Tick(10);
    combos.RegisterHit(0, 0, 0);
    EXPECT_EQ(combos.GetCount(0), 1);
    EXPECT_EQ(listener.notices.size(), 2u);
}

TEST_F(ComboManagerTest, ProgressFromTheThresholdOn)
{
    combos.AddCombo(3, 1.0f, 12);
    // The hits come 99 ticks (0.99 s) apart, inside the 1.0 s window. Progress starts at the 12th
    // hit, after 11 * 99 = 1089 ticks, and repeats at the 13th (1188). The last 99 ticks stay
    // inside the window, so no end notice comes.
    for (int hit = 1; hit <= 13; ++hit) {
        combos.RegisterHit(3, hit, 0);
        Tick(99);
    }
    EXPECT_EQ(listener.notices, (std::vector<Notice>{{"progress", 3, 12, 12, 0, 1089},
                                                    {"progress", 3, 13, 13, 0, 1188}}));
}

TEST_F(ComboManagerTest, RunBelowThresholdEndsSilently)
{
    // Two hits against a threshold of 5; 200 ticks (2 s) is well past the 0.4 s window, yet no end
    // notice comes because the run never reached its threshold.
    combos.AddCombo(6, 0.4f, 5);
    combos.RegisterHit(6, 1, 1);
    combos.RegisterHit(6, 1, 1);
    Tick(200);
    EXPECT_TRUE(listener.notices.empty());
    // Its count stays until the next hit restarts it.
    EXPECT_EQ(combos.GetCount(6), 2);
    // The stale count of 2 is dropped rather than extended: the hit after the lapse restarts at 1.
    combos.RegisterHit(6, 1, 1);
    EXPECT_EQ(combos.GetCount(6), 1);
}

TEST_F(ComboManagerTest, AddingAnExistingKeyReplacesIt)
{
    combos.AddCombo(0, 1.1f, 3);
    combos.AddCombo(4, 1.4f, 3);
    combos.RegisterHit(0, 0, 0);
    combos.RegisterHit(0, 0, 0);
    EXPECT_EQ(combos.GetCount(0), 2);
    // Re-adding key 0 resets its count to 0 and brings the new threshold of 2 into force, so the
    // second hit after it gives progress at tick 0.
    combos.AddCombo(0, 0.8f, 2);
    EXPECT_EQ(combos.GetCount(0), 0);
    combos.RegisterHit(0, 2, 2);
    EXPECT_TRUE(listener.notices.empty());
    combos.RegisterHit(0, 2, 3);
    EXPECT_EQ(listener.notices, (std::vector<Notice>{{"progress", 0, 2, 2, 3, 0}}));
    // The new window applies: the end comes after 0.8 s.
    Tick(81);
    EXPECT_EQ(listener.notices.back(), (Notice{"end", 0, 2, 2, 3, 81}));
}

TEST_F(ComboManagerTest, UnknownKeysAndFirstHit)
{
    // A hit on a key that was never added is ignored, and its count reads 0.
    combos.RegisterHit(9, 0, 0);
    EXPECT_EQ(combos.GetCount(9), 0);
    combos.AddCombo(1, 3.0f, 2);
    combos.RegisterHit(1, 0, 0);
    EXPECT_EQ(combos.GetCount(1), 1);
    EXPECT_TRUE(listener.notices.empty());
}

TEST(ComboManager, WorksWithoutListener)
{
    // A null listener is allowed. The 400 ticks (4 s) pass the 3 s window, and the run that
    // reached its threshold of 2 is ended and reset to 0 with nothing to notify.
    ComboManager combos(nullptr);
    combos.AddCombo(1, 3.0f, 2);
    combos.RegisterHit(1, 0, 0);
    combos.RegisterHit(1, 0, 0);
    for (int i = 0; i < 400; ++i)
        combos.Tick();
    EXPECT_EQ(combos.GetCount(1), 0);
}

} // namespace

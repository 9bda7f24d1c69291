/*
 * Table-driven tests of the skill rules: the xp-to-level curve, the quality factor, the key table,
 * add_xp, idle decay and lesson picking. Each case builds a SkillSet with with_skill, calls one
 * function and compares the whole returned set, so a change to any field the function should leave
 * alone also fails. As the tests index skills[], coleta is 0, olaria 1, alvenaria 2 and
 * carpintaria 3.
 */
#include "skills/skill_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ilvo {
namespace {

constexpr std::int64_t DAY = 86400;
// NOW is the current time passed to every call, so the results do not depend on the clock.
constexpr std::int64_t NOW = 1700000000;

// Only the one skill is set; the others and training keep SkillSet's defaults.
SkillSet with_skill(SkillId id, SkillProgress progress, std::int64_t checked = 0) {
    SkillSet set;
    set.skills[static_cast<std::size_t>(id)] = progress;
    set.checked = checked;
    return set;
}

TEST(SkillLevel, LogarithmicCurve) {
    struct Case {
        float xp;
        float level;
    };
    // Every ten levels the value xp + 200 doubles: 200, 400, 800 and 1600 give levels 0, 10, 20
    // and 30. Negative xp and NaN both give level 0.
    const Case cases[] = {
        {0.0f, 0.0f},     {200.0f, 10.0f}, {600.0f, 20.0f},
        {1400.0f, 30.0f}, {-50.0f, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f},  // max ignores NaN
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skill_level(c.xp), c.level) << c.xp;
    }
}

TEST(QualityFactor, FromLevel) {
    EXPECT_EQ(quality_factor(0.0f), 0.85f);
    EXPECT_EQ(quality_factor(30.0f), 1.0f);
    // Level 10 sits halfway between 0.85 and 1.0 rather than a third of the way, so the factor is
    // not linear in level; the midpoint is compared with a float tolerance, the ends exactly.
    EXPECT_FLOAT_EQ(quality_factor(10.0f), 0.925f);
}

TEST(SkillTable, KeysAndNames) {
    EXPECT_EQ(find_skill("coleta"), SkillId::coleta);
    EXPECT_EQ(find_skill("olaria"), SkillId::olaria);
    EXPECT_EQ(find_skill("alvenaria"), SkillId::alvenaria);
    EXPECT_EQ(find_skill("carpintaria"), SkillId::carpintaria);
    // Keys match exactly, so a capitalised or empty key finds nothing, while the table's display
    // name is the capitalised form.
    EXPECT_EQ(find_skill("Olaria"), std::nullopt);
    EXPECT_EQ(find_skill(""), std::nullopt);
    EXPECT_EQ(skill_key(SkillId::alvenaria), "alvenaria");
    EXPECT_EQ(SKILL_TABLE[3].name, "Carpintaria");
}

TEST(AddXp, RaisesXpPeakAndLastUse) {
    struct Case {
        const char* name;
        SkillProgress before;
        float amount;
        SkillProgress after;
    };
    // Every call sets the last-use time to NOW, even when nothing is added; the peak rises only
    // when the new xp passes it.
    const Case cases[] = {
        {"xp above the peak raises the peak", {5, 100.0f, 100.0f}, 12.5f, {NOW, 112.5f, 112.5f}},
        {"xp below the peak keeps it", {5, 50.0f, 300.0f}, 10.0f, {NOW, 60.0f, 300.0f}},
        {"a negative amount adds nothing but counts as use", {5, 50.0f, 300.0f}, -5.0f, {NOW, 50.0f, 300.0f}},
        {"a NaN amount adds nothing",
         {5, 50.0f, 300.0f},
         std::numeric_limits<float>::quiet_NaN(),
         {NOW, 50.0f, 300.0f}},
    };
    for (const Case& c : cases) {
        // checked, training and skills[0] get other values so the comparison also shows add_xp
        // leaves them untouched; only skills[1] differs in the expected set.
        SkillSet before = with_skill(SkillId::olaria, c.before, 77);
        before.training = SkillId::coleta;
        before.skills[0] = {1, 2.0f, 3.0f};
        const SkillSet after = add_xp(before, SkillId::olaria, c.amount, NOW);
        SkillSet expected = before;
        expected.skills[1] = c.after;
        EXPECT_EQ(after, expected) << c.name;
    }
}

TEST(SkillDecay, AfterThreeIdleDaysNeverBelowHalfThePeak) {
    struct Case {
        const char* name;
        SkillProgress before;
        std::int64_t checked;
        float xp_after;
    };
    // Decay is 1% a day, compounding and by fractional days, and counts only from the later of
    // three days after the last use and the last check: used 4 days ago gives 1 day, 1000 to 990;
    // with a check half a day ago, 0.5 day. It stops at half the peak, xp already below that is
    // left as it is, and times that would overflow give no decay.
    const Case cases[] = {
        {"ten days since the last check",
         {0, 1000.0f, 1000.0f},
         NOW - 10 * DAY,
         1000.0f * static_cast<float>(std::pow(0.99, 10.0))},
        {"used two days ago", {NOW - 2 * DAY, 1000.0f, 1000.0f}, 0, 1000.0f},
        {"used four days ago: one day's decay", {NOW - 4 * DAY, 1000.0f, 1000.0f}, 0, 990.0f},
        {"the later check limits the decay",
         {NOW - 4 * DAY, 1000.0f, 1000.0f},
         NOW - DAY / 2,
         1000.0f * static_cast<float>(std::pow(0.99, 0.5))},
        {"floored at half the peak", {0, 510.0f, 1000.0f}, NOW - 30 * DAY, 500.0f},
        {"already at the floor", {0, 400.0f, 1000.0f}, NOW - 30 * DAY, 400.0f},
        {"a check in the future", {0, 1000.0f, 1000.0f}, NOW + DAY, 1000.0f},
        {"extreme times do not overflow",
         {std::numeric_limits<std::int64_t>::max(), 800.0f, 1000.0f},
         std::numeric_limits<std::int64_t>::min(),
         800.0f},
        {"the earliest check decays to the floor",
         {std::numeric_limits<std::int64_t>::min(), 800.0f, 1000.0f},
         std::numeric_limits<std::int64_t>::min(),
         500.0f},
    };
    for (const Case& c : cases) {
        SkillSet before = with_skill(SkillId::carpintaria, c.before, c.checked);
        before.training = SkillId::olaria;
        const SkillSet after = apply_skill_decay(before, NOW);
        SkillSet expected = before;
        expected.skills[3].xp = c.xp_after;
        // Whatever the decay, checked moves to NOW, even back from a check in the future.
        expected.checked = NOW;
        EXPECT_EQ(after, expected) << c.name;
    }
    // Pins the ten-day expectation near 904.4, so the formula above cannot drift unnoticed.
    EXPECT_NEAR(1000.0f * static_cast<float>(std::pow(0.99, 10.0)), 904.4f, 0.05f);
}

TEST(SkillDecay, OftenOrSeldomTheSameTotal) {
    const SkillSet start = with_skill(SkillId::coleta, {0, 1000.0f, 1000.0f}, NOW - 4 * DAY);
    SkillSet daily = start;
    // Four one-day steps, from NOW - 3 days up to NOW, against one four-day step below.
    for (int day = 3; day >= 0; --day) daily = apply_skill_decay(daily, NOW - day * DAY);
    const SkillSet once = apply_skill_decay(start, NOW);
    EXPECT_NEAR(daily.skills[0].xp, once.skills[0].xp, 0.01f);
    // 1000 × 0.99^4 = 960.596: the last use is at time 0, so only the check four days ago bounds
    // the decay.
    EXPECT_NEAR(once.skills[0].xp, 960.596f, 0.01f);
}

TEST(PickLesson, MasterAtLeastTenLevelsAbove) {
    struct Case {
        const char* name;
        SkillSet pupil;
        SkillSet master;
        std::optional<Lesson> lesson;
    };
    // Both skills are far more than ten levels above an empty pupil, so both lessons reach the cap
    // of 400 and the tie goes to alvenaria, the later index.
    SkillSet both_capped;
    both_capped.skills[1].xp = 10000.0f;
    both_capped.skills[2].xp = 20000.0f;
    // The amounts in these cases are 8% of the xp gap: a gap of 200 gives 16, a gap of 400 gives
    // 32. 199 xp stays below level 10, so it gives no lesson.
    const Case cases[] = {
        {"level 10 against 0", {}, with_skill(SkillId::olaria, {0, 200.0f, 200.0f}), Lesson{SkillId::olaria, 16.0f}},
        {"just short of ten levels", {}, with_skill(SkillId::olaria, {0, 199.0f, 199.0f}), std::nullopt},
        {"equal capped amounts go to the later skill", {}, both_capped, Lesson{SkillId::alvenaria, 400.0f}},
        {"the pupil's own xp counts", with_skill(SkillId::coleta, {0, 200.0f, 200.0f}),
         with_skill(SkillId::coleta, {0, 600.0f, 600.0f}), Lesson{SkillId::coleta, 32.0f}},
        {"a pupil as good as the master", with_skill(SkillId::coleta, {0, 600.0f, 600.0f}),
         with_skill(SkillId::coleta, {0, 600.0f, 600.0f}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_lesson(c.pupil, c.master), c.lesson) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

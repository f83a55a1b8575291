/*
 * Covers the information object around a single value: its stored format numbers and type, its
 * defaults and flags, and above all forcing. A forced value is converted when it is set, waits
 * beside the current value, and becomes current when it is applied, at which point the caller
 * chooses whether it is cleared. Tables list forces that must be refused without touching a
 * waiting value, and forces that must be accepted with a given result. The closing test lets
 * several threads force while another applies, and then proves from its records that no force was
 * lost, repeated or reordered.
 */
#include "model/values/XCVSValueInfo.h"
#include "model/values/createXCVSValueInfo.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Flag 3 is the one isForceable() answers for; objects built without it refuse to be forced.
XCVSFlagSet forceable() {
    XCVSFlagSet flags;
    flags.set(3);
    return flags;
}

TEST(XCVSValueInfo, ConstructionKeepsPlainFormatNumbers) {
    // A factor of 500 or -500 is stored as 0. For the decimals this holds for 500 alone, as -500
    // is kept. The neighbours 499 and 501 pass through unchanged, so the match is exact and not a
    // range.
    struct Case {
        int32_t unitsFactor, decimals, storedFactor, storedDecimals;
    } cases[] = {
        {-500, 500, 0, 0}, {500, -500, 0, -500}, {3, 2, 3, 2}, {-6, 0, -6, 0}, {499, 501, 499, 501},
    };
    for (const auto& c : cases) {
        XCVSValueInfo info(XCVSValue::TypeLONG, 4, c.unitsFactor, c.decimals, XCVSFlagSet());
        EXPECT_EQ(info.getUnits(), 4);
        EXPECT_EQ(info.getUnitsFactor(), c.storedFactor) << c.unitsFactor;
        EXPECT_EQ(info.getDecimals(), c.storedDecimals) << c.decimals;
    }
}

TEST(XCVSValueInfo, TypesOfTheHeldValues) {
    // The last three numbers are not types a value can have, and fall back to DOUBLE instead of
    // failing.
    struct Case {
        int32_t given, type;
    } cases[] = {{XCVSValue::TypeLONG, XCVSValue::TypeLONG},
                 {XCVSValue::TypeCHAR, XCVSValue::TypeCHAR},
                 {XCVSValue::TypeDATE, XCVSValue::TypeDATE},
                 {0, XCVSValue::TypeDOUBLE},
                 {0x1009, XCVSValue::TypeDOUBLE},
                 {-1, XCVSValue::TypeDOUBLE}};
    for (const auto& c : cases) {
        std::unique_ptr<XCVSValueInfo> info(createXCVSValueInfo(0, c.given, 1, 0, 0, XCVSFlagSet()));
        EXPECT_EQ(info->getType(), c.type) << c.given;
        EXPECT_EQ(info->aggregateValue().getType(), c.type) << c.given;
        // The averages sum in a double whatever the type.
        std::unique_ptr<XCVSValueInfo> average(createXCVSValueInfo(3, c.given, 1, 0, 0, XCVSFlagSet()));
        EXPECT_EQ(average->getType(), c.type) << c.given;
        EXPECT_EQ(average->aggregateValue().getType(), XCVSValue::TypeDOUBLE) << c.given;
    }
}

TEST(XCVSValueInfo, NewInformationReportsDefaults) {
    XCVSValueInfo text(XCVSValue::TypeWCHAR, 0, 0, 0, XCVSFlagSet());
    // The output arguments start out filled, here with a text and below with a valid date, so the
    // getters must overwrite them with the default and may not just leave them alone.
    XCWString w(L"previous");
    EXPECT_STREQ(text.aggregateToWText(w).data(), L"");
    XCVSValueInfo date(XCVSValue::TypeDATE, 0, 0, 0, XCVSFlagSet());
    XCDateTime d(2024, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_FALSE(date.getAggregateDate(d).isValid());
    EXPECT_EQ(date.getCurrentStatus(), 0);
}

TEST(XCVSValueInfo, CurrentValueWithoutAggregation) {
    std::unique_ptr<XCVSValueInfo> info(
        createXCVSValueInfo(1, XCVSValue::TypeDOUBLE, 1, 0, 0, XCVSFlagSet()));
    // Only this reading goes through the maximum. The 20 and the 30 that follow set the current
    // value directly, so the period stays at 10 although both are greater.
    info->addSampleDouble(10);
    XCValue variant;
    variant.setDouble(20);
    EXPECT_TRUE(info->setCurrentValue(variant));
    info->assignCurrentDouble(30.0);
    double out = 0;
    EXPECT_EQ(info->getCurrentDouble(out), 30.0);
    EXPECT_EQ(info->getAggregateDouble(out), 10.0) << "neither reached the maximum";
    EXPECT_TRUE(info->currentEqualsLong(30));
    EXPECT_FALSE(info->currentEqualsDouble(30.5));
    XCValue empty;
    // A variant that holds nothing is refused, and the 30 stays current, as the check after the
    // invalidation shows.
    EXPECT_FALSE(info->setCurrentValue(empty));

    // An invalidated value keeps its number.
    info->invalidateCurrent();
    EXPECT_EQ(info->getCurrentStatus(), 0);
    EXPECT_EQ(info->asDouble(), 30.0);
}

TEST(XCVSValueInfo, Flags) {
    XCVSValueInfo info(XCVSValue::TypeLONG, 0, 0, 0, XCVSFlagSet());
    EXPECT_FALSE(info.isForceable());
    // -1 is a special case: setting it is accepted and changes nothing, whereas -2 throws.
    info.setFlag(-1);
    EXPECT_TRUE(info.getFlags().none());
    // 33 is the highest flag that can be set. Asking for 34 merely answers false, but setting it
    // throws.
    info.setFlag(33);
    EXPECT_TRUE(info.hasFlag(33));
    EXPECT_FALSE(info.hasFlag(34));
    EXPECT_FALSE(info.hasFlag(-1));
    EXPECT_THROW(info.setFlag(34), std::out_of_range);
    EXPECT_THROW(info.setFlag(-2), std::out_of_range);
    info.setFlag(3);
    EXPECT_TRUE(info.isForceable());
}

TEST(XCVSValueInfo, NotForceable) {
    XCVSValueInfo info(XCVSValue::TypeLONG, 0, 0, 0, XCVSFlagSet());
    EXPECT_FALSE(info.setForcedDouble(7.5));
    EXPECT_FALSE(info.hasForcedValue());
    // With nothing forced, the getter returns its argument as it came in, so 1.25 coming back
    // shows that the refused 7.5 was not stored.
    double out = 1.25;
    EXPECT_EQ(info.getForcedDouble(out), 1.25);
    EXPECT_FALSE(info.applyForcedValue(true));
    EXPECT_EQ(info.getCurrentStatus(), 0);
}

TEST(XCVSValueInfo, ForcedValueIsAppliedAndCleared) {
    XCVSValueInfo info(XCVSValue::TypeLONG, 0, 0, 0, forceable());
    // The value is converted to the object's own type while it is being set: 7.5 becomes 7 in a
    // LONG, so the text and the variant read below also show 7.
    EXPECT_TRUE(info.setForcedDouble(7.5));
    EXPECT_TRUE(info.hasForcedValue());
    int32_t l = 0;
    EXPECT_EQ(info.getForcedLong(l), 7);
    XCString text;
    EXPECT_STREQ(info.forcedToText(text).data(), "7");
    XCValue variant;
    EXPECT_EQ(info.forcedToValue(variant).getDouble(), 7.0);

    // With false the forced value is applied but goes on waiting, and could be applied again. With
    // true it is cleared as well, which is why the second call with true further down finds
    // nothing and returns false.
    EXPECT_TRUE(info.applyForcedValue(false));
    EXPECT_TRUE(info.hasForcedValue());
    EXPECT_EQ(info.asLong(), 7);
    EXPECT_EQ(info.getCurrentStatus(), 1);

    // Blanks around the number do not make the text invalid, and it replaces the 7 that was still
    // waiting.
    EXPECT_TRUE(info.setForcedText(XCString(" 12 ")));
    EXPECT_TRUE(info.applyForcedValue(true));
    EXPECT_EQ(info.asLong(), 12);
    EXPECT_FALSE(info.hasForcedValue());
    EXPECT_FALSE(info.applyForcedValue(true));

    EXPECT_TRUE(info.setForcedLong(5));
    info.clearForcedValue();
    EXPECT_FALSE(info.hasForcedValue());
    // After clearing, the getter has no forced value to give and hands back the 99.
    l = 99;
    EXPECT_EQ(info.getForcedLong(l), 99);
}

// A force that the value cannot take reports failure and stores nothing: a
// value forced earlier still waits, unchanged.
TEST(XCVSValueInfo, RefusedForceStoresNothing) {
    // These variants are declared before the table because its lambdas capture them by reference,
    // so they have to outlive it.
    XCValue emptyVariant;
    XCValue abcVariant;
    abcVariant.setWString(L"abc");
    XCValue narrowAbc;
    narrowAbc.setString("4x");
    struct Case {
        const char* what;
        int32_t type;
        std::function<bool(XCVSValueInfo&)> force;
    } cases[] = {
        {"text abc into LONG", XCVSValue::TypeLONG,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("abc")); }},
        {"text abc into DOUBLE", XCVSValue::TypeDOUBLE,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("abc")); }},
        {"wide text with trailing letters into INT", XCVSValue::TypeINT,
         [](XCVSValueInfo& i) { return i.setForcedWText(XCWString(L"12abc")); }},
        {"empty text into WORD", XCVSValue::TypeWORD,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("")); }},
        {"nan text into FLOAT", XCVSValue::TypeFLOAT,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("nan")); }},
        {"wide-text variant abc into UINT", XCVSValue::TypeUINT,
         [&](XCVSValueInfo& i) { return i.setForcedValue(abcVariant); }},
        {"narrow-text variant 4x into BYTE", XCVSValue::TypeBYTE,
         [&](XCVSValueInfo& i) { return i.setForcedValue(narrowAbc); }},
        {"empty variant into LONG", XCVSValue::TypeLONG,
         [&](XCVSValueInfo& i) { return i.setForcedValue(emptyVariant); }},
        {"unreadable text into DATE", XCVSValue::TypeDATE,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("yesterday")); }},
        {"a LONG into DATE", XCVSValue::TypeDATE, [](XCVSValueInfo& i) { return i.setForcedLong(5); }},
        {"invalid date into WCHAR", XCVSValue::TypeWCHAR,
         [](XCVSValueInfo& i) { return i.setForcedDate(XCDateTime()); }},
    };
    for (const auto& c : cases) {
        // First object: nothing was waiting, so after the refusal there must be nothing to apply
        // and the status must stay 0.
        XCVSValueInfo fresh(c.type, 0, 0, 0, forceable());
        EXPECT_FALSE(c.force(fresh)) << c.what;
        EXPECT_FALSE(fresh.hasForcedValue()) << c.what;
        EXPECT_FALSE(fresh.applyForcedValue(true)) << c.what;
        EXPECT_EQ(fresh.getCurrentStatus(), 0) << c.what;

        XCVSValueInfo waiting(c.type, 0, 0, 0, forceable());
        // The earlier force must itself be acceptable to the type. 42 suits the numbers and the
        // text type, but a DATE needs a text that can be read as a date.
        const bool earlier = c.type == XCVSValue::TypeDATE ? waiting.setForcedText(XCString("02012024030405"))
                                                           : waiting.setForcedText(XCString("42"));
        // If this first force failed, the comparison of the waiting value before and after would
        // prove nothing, so the test stops here.
        ASSERT_TRUE(earlier) << c.what;
        XCWString before, after;
        waiting.forcedToWText(before);
        EXPECT_FALSE(c.force(waiting)) << c.what;
        EXPECT_TRUE(waiting.hasForcedValue()) << c.what;
        EXPECT_EQ(waiting.forcedToWText(after), before) << c.what;
    }
}

TEST(XCVSValueInfo, AcceptedForcesOfEveryForm) {
    // Into an INT this is cut toward zero to -3, not rounded to -4.
    XCValue number;
    number.setDouble(-3.9);
    XCValue text;
    text.setWString(L"1e3");
    // The expected text is checked twice, while the value waits and after it has become current,
    // so applying may not convert it a second time with another result. Worked rows: -2.5e1 is
    // -25, shown with six decimals in a DOUBLE, and -1 in a 32-bit ULONG wraps to 4294967296 - 1 =
    // 4294967295.
    struct Case {
        const char* what;
        int32_t type;
        std::function<bool(XCVSValueInfo&)> force;
        const wchar_t* forced;
    } cases[] = {
        {"hexadecimal text", XCVSValue::TypeLONG,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("0x10")); }, L"16"},
        {"wide text with exponent", XCVSValue::TypeDOUBLE,
         [](XCVSValueInfo& i) { return i.setForcedWText(XCWString(L"\t-2.5e1 ")); }, L"-25.000000"},
        {"number variant", XCVSValue::TypeINT, [&](XCVSValueInfo& i) { return i.setForcedValue(number); },
         L"-3"},
        {"text variant", XCVSValue::TypeDOUBLE, [&](XCVSValueInfo& i) { return i.setForcedValue(text); },
         L"1000.000000"},
        {"any text into CHAR", XCVSValue::TypeCHAR,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("abc")); }, L"abc"},
        {"compact date text into DATE", XCVSValue::TypeDATE,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("02012024030405")); }, L"02012024030405"},
        {"fraction text truncates like a number", XCVSValue::TypeLONG,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("-7.9")); }, L"-7"},
        {"exponent text into an integer", XCVSValue::TypeUINT,
         [](XCVSValueInfo& i) { return i.setForcedWText(XCWString(L"1e3")); }, L"1000"},
        {"negative integer text into ULONG wraps", XCVSValue::TypeULONG,
         [](XCVSValueInfo& i) { return i.setForcedText(XCString("-1")); }, L"4294967295"},
        {"byte", XCVSValue::TypeWORD, [](XCVSValueInfo& i) { return i.setForcedByte(200); }, L"200"},
        {"unsigned", XCVSValue::TypeULONG, [](XCVSValueInfo& i) { return i.setForcedUInt(4000000000u); },
         L"4000000000"},
    };
    for (const auto& c : cases) {
        XCVSValueInfo info(c.type, 0, 0, 0, forceable());
        EXPECT_TRUE(c.force(info)) << c.what;
        XCWString forced;
        EXPECT_STREQ(info.forcedToWText(forced).data(), c.forced) << c.what;
        EXPECT_TRUE(info.applyForcedValue(true)) << c.what;
        XCWString current;
        EXPECT_STREQ(info.currentToWText(current).data(), c.forced) << c.what;
    }
}

// Several threads force values while a polling thread applies and clears
// them. The forcing threads take turns (so the order of all forces is
// known); in its turn a thread forces two values straight after each other,
// the second often while the poller is applying the first, and then lets the
// poller try a few times. Every value must reach the device at most once and
// in order, and no force may vanish: an attempt that starts after a force
// has returned applies that value or a later one.
// Every hand-over blocks and is woken by the thread it waits for: a woken
// thread gets the processor at once, where one that yields waits behind
// every other program on a busy machine, once per hand-over.
TEST(XCVSValueInfo, ConcurrentForcesAreNeitherLostNorDoubled) {
    // Turn t forces the values 2t + 1 and 2t + 2, so turn 0 gives 1 and 2 and the last turn, 9999,
    // gives 19999 and 20000. Values therefore rise in the order they are forced, and the checks at
    // the end rely on that.
    const int kForcers = 4;
    const int kForces = 20000;
    XCVSValueInfo info(XCVSValue::TypeLONG, 0, 0, 0, forceable());

    std::mutex turnMutex;
    std::condition_variable turnChanged;
    int turn = 0;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> attempts{0};
    // Indexed by forced value, so slot 0 stays unused. A slot is written by the one thread that
    // forces its value and is read after all threads have been joined, so it needs no lock.
    std::vector<int64_t> attemptsAfterForce(kForces + 1, -1);
    // (attempt number, applied value) of every successful application.
    std::vector<std::pair<int64_t, int32_t>> applied;
    std::atomic<bool> forceFailed{false};
    // A forcing thread that waits for the poller's attempts sleeps until
    // attempt wakeAt.
    std::mutex attemptMutex;
    std::condition_variable attemptsReached;
    // The greatest number means that nobody is waiting. One waiter at a time is enough, because a
    // forcing thread passes on its turn only after its wait has ended.
    std::atomic<int64_t> wakeAt{INT64_MAX};

    std::thread poller([&] {
        while (!stop.load()) {
            // The counter goes up after the attempt, so the running attempt has the number
            // attempts + 1. Nothing but this thread changes the current value, so asLong() still
            // reads what was just applied.
            const bool ok = info.applyForcedValue(true);
            if (ok)
                applied.emplace_back(attempts.load() + 1, info.asLong());
            // fetch_add returns the old count, hence the + 1. This first look takes no lock, so
            // the poller stays fast while no thread is due to wake.
            if (attempts.fetch_add(1) + 1 >= wakeAt.load()) {
                // Forcing threads set wakeAt only under the lock: a stale
                // look outside it must not clear the wait of the next one.
                std::lock_guard<std::mutex> lock(attemptMutex);
                if (attempts.load() >= wakeAt.load()) {
                    wakeAt = INT64_MAX;
                    attemptsReached.notify_all();
                }
            }
        }
    });
    std::vector<std::thread> forcers;
    for (int k = 0; k < kForcers; ++k) {
        forcers.emplace_back([&, k] {
            // Thread k takes the turns k, k + 4, k + 8 and so on, so the four threads share out
            // all turns without overlap.
            for (int t = k; 2 * t < kForces; t += kForcers) {
                {
                    std::unique_lock<std::mutex> lock(turnMutex);
                    // All waiting threads are woken when the turn changes; the condition lets just
                    // the owner of the turn go on and also covers wake-ups without cause.
                    turnChanged.wait(lock, [&] { return turn == t; });
                }
                for (int v = 2 * t + 1; v <= 2 * t + 2; ++v) {
                    if (!info.setForcedLong(v))
                        forceFailed = true;
                    // Taken after the force has returned, so this is the number of attempts
                    // finished by then. Taking it earlier would blame the poller for attempts that
                    // could not yet see the value.
                    attemptsAfterForce[v] = attempts.load();
                }
                {
                    std::unique_lock<std::mutex> lock(attemptMutex);
                    // Waits for 3 to 7 further attempts depending on the turn, for example 5 at
                    // turn 7, so that the next force does not always meet the poller at the same
                    // point. The target is set and tested under the lock, so the poller's wake-up
                    // cannot slip in between.
                    const int64_t until = attempts.load() + 3 + t % 5;
                    wakeAt = until;
                    attemptsReached.wait(lock, [&] { return attempts.load() >= until; });
                }
                {
                    std::lock_guard<std::mutex> lock(turnMutex);
                    turn = t + 1;
                }
                turnChanged.notify_all();
            }
        });
    }
    for (auto& f : forcers)
        f.join();
    // The poller is still running and may not have reached the last value. Stopping it at once
    // could leave that value waiting; the bounded loop gives it time without hanging the test if
    // the value never goes.
    for (int i = 0; i < 100000 && info.hasForcedValue(); ++i)
        std::this_thread::yield();
    stop = true;
    poller.join();

    EXPECT_FALSE(forceFailed.load());
    EXPECT_FALSE(info.hasForcedValue());
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back().second, kForces) << "the last force was lost";
    // Strictly rising values rule out both a repeated and a late application. The search below
    // also depends on this order.
    for (size_t i = 1; i < applied.size(); ++i)
        ASSERT_LT(applied[i - 1].second, applied[i].second) << "applied twice or out of order at " << i;
    const int64_t total = attempts.load();
    int lost = 0;
    for (int v = 1; v <= kForces; ++v) {
        // Attempt n + 1 may already have been under way when the force returned with n attempts
        // finished; n + 2 certainly started later. With 10 finished attempts, the value must have
        // been applied by attempt 12.
        const int64_t firstFullAttempt = attemptsAfterForce[v] + 2;
        if (firstFullAttempt > total)
            continue;
        // The greatest value applied up to that attempt.
        auto end =
            std::upper_bound(applied.begin(), applied.end(), firstFullAttempt,
                             [](int64_t a, const std::pair<int64_t, int32_t>& p) { return a < p.first; });
        // The entry before the found position is the last application up to that attempt and,
        // since values rise, the greatest. With no such entry, 0 stands for nothing applied yet.
        const int32_t greatest = end == applied.begin() ? 0 : std::prev(end)->second;
        // A greater value is no loss: the second force of a turn may replace the first before the
        // poller gets to it, so 2 applied without 1 is correct.
        if (greatest < v)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "forces that were never applied although nothing replaced them";
}

} // namespace

// What the answers in flight hold, counted for each answer in one place:
// the room they claim, judged by the judge the server installs, and what
// their buffers hold.
#include "foundation/sys/XCAnswerMemory.h"
#include "support/TestRoomJudge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct RestoreBudget {
    ~RestoreBudget() {
        XCAnswerMemory::setBudget(0);
        XCAnswerMemory::setCurrent(nullptr);
    }
};

const int64_t kMiB = 1024 * 1024;

} // namespace

// A claim made through claimRoom is weighed by the judge installed, which
// sees the room asked and what the claim counts already (a text about to
// be parsed): the room counts once given, and nothing more when refused.
// Without a judge the room is taken at once. Installing a judge gives back
// the one it replaces.
TEST(XCAnswerMemoryClaim, ClaimRoomAsksTheJudgeInstalled) {
    RestoreBudget restore;
    const XCAnswerMemory::RoomJudge installed = XCAnswerMemory::setRoomJudge(nullptr);
    struct Reinstall {
        XCAnswerMemory::RoomJudge judge;
        ~Reinstall() { XCAnswerMemory::setRoomJudge(judge); }
    } reinstall{installed};
    const auto account = std::make_shared<XCAnswerMemory::Account>(7u, "viewer");
    XCAnswerMemory::setCurrent(account);
    const struct {
        const char* what;
        bool judged;
        bool gives;
        size_t standing;
    } cases[] = {
        {"no judge", false, true, 0},
        {"a judge giving the room", true, true, 0},
        {"a judge giving a text's claim its parse's room", true, true, static_cast<size_t>(kMiB)},
        {"a judge refusing", true, false, 0},
        {"a judge refusing a text's claim", true, false, static_cast<size_t>(kMiB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::unique_ptr<TestRoomJudge> judge(c.judged ? new TestRoomJudge : nullptr);
            if (judge)
                judge->gives = c.gives;
            XCAnswerMemory::Claim room;
            room.set(c.standing);
            EXPECT_EQ(c.gives, XCAnswerMemory::claimRoom(room, 6 * kMiB));
            if (judge) {
                EXPECT_EQ(1, judge->asked.load());
                EXPECT_EQ(6 * kMiB, judge->bytes.load());
                EXPECT_EQ(c.standing, judge->standing.load());
            }
            EXPECT_EQ(c.gives ? 6 * kMiB : static_cast<int64_t>(c.standing), account->bytes());
        }
        EXPECT_EQ(0, account->bytes());
        // The judge it replaced is back once it has gone.
        EXPECT_EQ(nullptr, XCAnswerMemory::setRoomJudge(nullptr));
    }
}

// The room an answer claims counts for it before its buffers hold anything,
// their bytes fill it and count past it, and it goes with the claim: the
// answers judged meanwhile see what it is about to hold, never twice.
TEST(XCAnswerMemoryClaim, AClaimCountsUntilItsAnswersBuffersHoldMore) {
    RestoreBudget restore;
    const int64_t before = XCAnswerMemory::heldNow();
    const auto account = std::make_shared<XCAnswerMemory::Account>(7u, "viewer");
    XCAnswerMemory::setCurrent(account);
    const auto heldByViewer = [] {
        int64_t bytes = 0;
        for (const XCAnswerMemory::Holding& h : XCAnswerMemory::holdings())
            bytes += h.login == "viewer" ? h.bytes : 0;
        return bytes;
    };
    {
        XCAnswerMemory::Claim room;
        room.set(static_cast<size_t>(4 * kMiB));
        EXPECT_EQ(4 * kMiB, account->bytes());
        EXPECT_EQ(4 * kMiB, heldByViewer());
        EXPECT_EQ(before + 4 * kMiB, XCAnswerMemory::heldNow());
        XCAnswerMemory::Hold rows;
        rows.set(static_cast<size_t>(3 * kMiB));
        EXPECT_EQ(4 * kMiB, account->bytes());
        EXPECT_EQ(before + 4 * kMiB, XCAnswerMemory::heldNow());
        rows.set(static_cast<size_t>(5 * kMiB));
        EXPECT_EQ(5 * kMiB, account->bytes());
        EXPECT_EQ(before + 5 * kMiB, XCAnswerMemory::heldNow());
        rows.set(0);
        EXPECT_EQ(4 * kMiB, heldByViewer());
    }
    EXPECT_EQ(0, account->bytes());
    EXPECT_EQ(0, heldByViewer());
    EXPECT_EQ(before, XCAnswerMemory::heldNow());
    // A thread serving no answer claims for none.
    XCAnswerMemory::setCurrent(nullptr);
    XCAnswerMemory::Claim none;
    none.set(static_cast<size_t>(2 * kMiB));
    EXPECT_EQ(before, XCAnswerMemory::heldNow());
}

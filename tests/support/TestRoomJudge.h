#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/sys/XCAnswerMemory.h"

// The judge of claims' room (XCAnswerMemory::setRoomJudge) for a test that
// has no server to judge them: it gives the room, or refuses it, as the
// test says, and notes what it was asked. Installed while it lives; the
// judge it replaced is installed again after it.
class TestRoomJudge {
public:
    TestRoomJudge() : m_replaced(XCAnswerMemory::setRoomJudge(&judge)) { current() = this; }
    ~TestRoomJudge() {
        XCAnswerMemory::setRoomJudge(m_replaced);
        current() = nullptr;
    }
    TestRoomJudge(const TestRoomJudge&) = delete;
    TestRoomJudge& operator=(const TestRoomJudge&) = delete;

    // Whether the next claims get their room.
    std::atomic<bool> gives{true};
    // How many claims it judged, the room the last one asked, and what
    // that claim counted already when it asked (a text to be parsed).
    std::atomic<int> asked{0};
    std::atomic<int64_t> bytes{0};
    std::atomic<size_t> standing{0};

private:
    static TestRoomJudge*& current() {
        static TestRoomJudge* installed = nullptr;
        return installed;
    }
    static bool judge(XCAnswerMemory::Claim& claim, int64_t room) {
        TestRoomJudge* self = current();
        ++self->asked;
        self->bytes = room;
        self->standing = claim.bytes();
        if (!self->gives)
            return false;
        claim.set(static_cast<size_t>(room));
        return true;
    }

    XCAnswerMemory::RoomJudge m_replaced;
};

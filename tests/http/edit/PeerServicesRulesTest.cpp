// The rules of the services that other servers and devices call: device
// matching and chains of the authorization service, listener flags, and the
// status that a loop-back result is answered with.

#include <gtest/gtest.h>

#include "http/edit/XCProcessHttpRequestPutAuth.h"
#include "http/edit/XCProcessHttpRequestPutDeviceEvents.h"
#include "http/query/XCProcessHttpRequestGetHtml5Api.h"

// An id or a name counts against a match only when both devices have one and they differ. CP1
// without a name therefore matches a device that has only the name Point, since nothing
// contradicts. A device with neither id nor name matches nothing.
TEST(PeerServicesRules, ChargingDevicesMatchOnWhatBothName) {
    struct Case {
        const wchar_t* aId;
        const wchar_t* aName;
        const wchar_t* bId;
        const wchar_t* bName;
        bool matches;
    };
    const Case cases[] = {
        {L"CP1", L"", L"CP1", L"Point", true},       {L"CP1", L"Point", L"", L"Point", true},
        {L"CP1", L"Point", L"CP2", L"Point", false}, {L"CP1", L"A", L"CP1", L"B", false},
        {L"", L"", L"CP1", L"Point", false},         {L"CP1", L"", L"", L"", false},
        {L"CP1", L"", L"", L"Point", true},
    };
    for (const Case& c : cases) {
        XCChargingDevice a{XCWString(c.aId), XCWString(c.aName)};
        XCChargingDevice b{XCWString(c.bId), XCWString(c.bName)};
        EXPECT_EQ(c.matches, XCProcessHttpRequestPutAuth::matchesChargingDevice(a, b))
            << XCString(c.aId).data() << "/" << XCString(c.bId).data();
        // The same pair is asked the other way round, because the answer must not depend on which
        // device comes first.
        EXPECT_EQ(c.matches, XCProcessHttpRequestPutAuth::matchesChargingDevice(b, a));
    }
}

// The names in a chain are separated by dots and compared whole. A plain text search would find S1
// inside both E1.S10 and XS1 and report a server that is not in the chain.
TEST(PeerServicesRules, ChainsHoldWholeNamesOnly) {
    EXPECT_TRUE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L"E1.S1"), XCWString(L"S1")));
    EXPECT_TRUE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L"S1"), XCWString(L"S1")));
    EXPECT_TRUE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L"S1.E1"), XCWString(L"S1")));
    EXPECT_FALSE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L"E1.S10"), XCWString(L"S1")));
    EXPECT_FALSE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L"XS1"), XCWString(L"S1")));
    // An empty id is no server's name, and an empty chain holds none.
    EXPECT_FALSE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L"E1..S1"), XCWString(L"")));
    EXPECT_FALSE(XCProcessHttpRequestPutAuth::chainContains(XCWString(L""), XCWString(L"")));
}

TEST(PeerServicesRules, ListenerFlagsKeepAll32Bits) {
    // No valid input below yields this value, so getting it back shows that the text was given up
    // as unreadable.
    const uint32_t def = 0x12345678u;
    EXPECT_EQ(0xFFFFFFFFu,
              XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L"0xFFFFFFFF"), def));
    // Digits are read as hexadecimal even without the 0x prefix. The top bit is set here, so a
    // conversion through a signed 32-bit number would lose the value.
    EXPECT_EQ(0x80000000u,
              XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L"80000000"), def));
    EXPECT_EQ(0x2u, XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L" 0x2"), def));
    // Zero is a value of its own and must not be mistaken for unreadable text, which gives the
    // default.
    EXPECT_EQ(0u, XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L"0"), def));
    // Nine digits need more than 32 bits. The expected result has all bits set, which capping the
    // number and keeping its low 32 bits would both give.
    EXPECT_EQ(0xFFFFFFFFu,
              XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L"1FFFFFFFF"), def));
    EXPECT_EQ(def, XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L"zz"), def));
    EXPECT_EQ(def, XCProcessHttpRequestPutDeviceEvents::parseListenerFlags(XCWString(L""), def));
}

// Real HTTP statuses such as 404 and 401 pass through unchanged. Zero and the negative results are
// not statuses a client could be sent, so they become 502.
TEST(PeerServicesRules, LoopbackResultsWithoutAStatusAreGatewayErrors) {
    EXPECT_EQ(404, XCProcessHttpRequestGetHtml5Api::answerStatusOf(404));
    EXPECT_EQ(401, XCProcessHttpRequestGetHtml5Api::answerStatusOf(401));
    EXPECT_EQ(502, XCProcessHttpRequestGetHtml5Api::answerStatusOf(-1));
    EXPECT_EQ(502, XCProcessHttpRequestGetHtml5Api::answerStatusOf(-2));
    EXPECT_EQ(502, XCProcessHttpRequestGetHtml5Api::answerStatusOf(-3));
    EXPECT_EQ(502, XCProcessHttpRequestGetHtml5Api::answerStatusOf(0));
}

// The pieces of the devices query service that need no daemon: the line
// speeds a request allows its device search, and the device part of an id.

#include <gtest/gtest.h>

#include "foundation/text/XCStringT.h"
#include "http/query/XCProcessHttpRequestGetDevices.h"

TEST(GetDevicesSearchSpeeds, ReadFromEachRequestsOwnPath) {
    const struct {
        const char* path;
        bool speeds[6];
    } cases[] = {
        {"getCommand.xml?command=CHECK_DEVICE_CONNECTION", {true, true, true, true, true, true}},
        {"getCommand.xml?bps4800=F&bps9600=T&bps115200=T", {false, true, false, false, false, true}},
        {"getCommand.xml?bps4800=T", {true, false, false, false, false, false}},
        {"getCommand.xml?bps4800=F&bps19200=t", {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool speeds[XCProcessHttpRequestGetDevices::kSearchSpeedCount];
        XCProcessHttpRequestGetDevices::readSearchSpeeds(XCString(c.path), speeds);
        for (int i = 0; i < XCProcessHttpRequestGetDevices::kSearchSpeedCount; ++i)
            EXPECT_EQ(c.speeds[i], speeds[i]) << i;
    }
    // A handler starts with every speed and a request never sees another's.
    XCProcessHttpRequestGetDevices first, second;
    for (int i = 0; i < XCProcessHttpRequestGetDevices::kSearchSpeedCount; ++i)
        EXPECT_TRUE(second.searchSpeedAllowed(i));
    EXPECT_FALSE(first.searchSpeedAllowed(6));
}

TEST(GetDevicesIds, TheDevicePartEndsAtTheFirstFullStop) {
    const struct {
        const wchar_t* id;
        const wchar_t* device;
    } cases[] = {
        {L"METER", L"METER"}, {L"METER.VL1", L"METER"}, {L"R.S.T", L"R"}, {L".VL1", L".VL1"}, {L"", L""}};
    for (const auto& c : cases)
        EXPECT_TRUE(devicePartOfId(XCWString(c.id)).equals(c.device));
}

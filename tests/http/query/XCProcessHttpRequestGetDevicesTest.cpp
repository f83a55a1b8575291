// The pieces of the devices query service that need no daemon: the line
// speeds a request allows its device search, and the device part of an id.

#include <gtest/gtest.h>

#include "foundation/text/XCStringT.h"
#include <utility>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/XCDeviceStatusBuilders.h"
#include "http/query/XCProcessHttpRequestGetDevices.h"

// A path naming no speed leaves all six allowed, but once one bps parameter appears, the speeds it
// leaves out are off. So bps4800=F&bps9600=T&bps115200=T allows only slots 1 and 5. The value is
// matched by case: bps19200=t allows nothing.
TEST(GetDevicesSearchSpeeds, ReadFromEachRequestsOwnPath) {
    const struct {
        const char* path;
        // The loops below index this by kSearchSpeedCount, so its length has to keep up with that
        // constant.
        bool speeds[6];
    } cases[] = {
        {"getCommand.xml?command=CHECK_DEVICE_CONNECTION", {true, true, true, true, true, true}},
        {"getCommand.xml?bps4800=F&bps9600=T&bps115200=T", {false, true, false, false, false, true}},
        {"getCommand.xml?bps4800=T", {true, false, false, false, false, false}},
        {"getCommand.xml?bps4800=F&bps19200=t", {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts uninitialised, so readSearchSpeeds has to write every slot, also for speeds the
        // path does not name.
        bool speeds[XCProcessHttpRequestGetDevices::kSearchSpeedCount];
        XCProcessHttpRequestGetDevices::readSearchSpeeds(XCString(c.path), speeds);
        for (int i = 0; i < XCProcessHttpRequestGetDevices::kSearchSpeedCount; ++i)
            EXPECT_EQ(c.speeds[i], speeds[i]) << i;
    }
    // A handler starts with every speed and a request never sees another's.
    XCProcessHttpRequestGetDevices first, second;
    for (int i = 0; i < XCProcessHttpRequestGetDevices::kSearchSpeedCount; ++i)
        EXPECT_TRUE(second.searchSpeedAllowed(i));
    // Index 6 is one past the last slot of the table above and has to be answered with false.
    EXPECT_FALSE(first.searchSpeedAllowed(6));
}

namespace {

typedef std::vector<std::pair<const wchar_t*, const wchar_t*>> StatusParams;

// Each pair becomes its own child of the root, so a name given twice, such as info, stays as two
// siblings whose values can combine.
void statusQuery(XmlDocument& query, const StatusParams& params) {
    XmlNode* root = query.createRoot(L"uriParams");
    for (const auto& p : params)
        root->addChild(p.first)->setText(p.second);
}

// The document ends with this call, so the options must hold plain values and nothing that points
// into it.
DeviceStatusTreeOptions statusTreeOptions(const StatusParams& params) {
    XmlDocument query;
    statusQuery(query, params);
    return readDeviceStatusTreeOptions(query);
}

} // namespace

// VALUES counts 1, the table word 2 and TOOLBAR 4, added together: TOOLBAR with VALUES gives 5.
// When no word is recognised, the result is 7, as it is for ALL even beside a narrower word.
TEST(GetDevicesStatusRequests, InfoFlagsCombineAndDefaultToAll) {
    const struct {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> params;
        // Passed on as the reader's last argument; when false, the word TOOLBAR is ignored like an
        // unknown one.
        bool toolbar;
        int flags;
    } cases[] = {
        {{}, false, 7},
        {{{L"info", L"VALUES"}, {L"info", L"TABLEINFO"}}, false, 3},
        {{{L"info", L"TABLEINFO"}}, false, 2},
        {{{L"info", L"TREEINFO"}}, false, 7}, // the tree's word does not name table information
        {{{L"info", L"TOOLBAR"}}, false, 7},  // only the events table has a toolbar
        {{{L"info", L"TOOLBAR"}, {L"info", L"VALUES"}}, true, 5},
        {{{L"info", L"values"}}, false, 7},
        {{{L"info", L"ALL"}, {L"info", L"VALUES"}}, false, 7},
    };
    for (const auto& c : cases) {
        XmlDocument query;
        statusQuery(query, c.params);
        EXPECT_EQ(c.flags, readDeviceStatusInfoFlags(query, L"TABLEINFO", c.toolbar)) << c.params.size();
    }
}

TEST(GetDevicesStatusRequests, TreeOptions) {
    DeviceStatusTreeOptions options = statusTreeOptions({});
    EXPECT_EQ(7, options.infoFlags);
    EXPECT_EQ(0, options.treeType);
    EXPECT_TRUE(options.showImages && options.showViews && options.showRoot);
    // Here TREEINFO is the word worth 2, so with VALUES it makes 3. A show option is on when
    // absent, yet a value such as "no" turns it off.
    options = statusTreeOptions({{L"info", L"VALUES"},
                                 {L"info", L"TREEINFO"},
                                 {L"type", L"BYDRIVER"},
                                 {L"showImages", L"F"},
                                 {L"showViews", L"T"},
                                 {L"showRoot", L"no"}});
    EXPECT_EQ(3, options.infoFlags);
    EXPECT_EQ(1, options.treeType);
    EXPECT_FALSE(options.showImages);
    EXPECT_TRUE(options.showViews);
    EXPECT_FALSE(options.showRoot);
    // BYCONNECTION gives the same 0 as a request without a type.
    EXPECT_EQ(0, statusTreeOptions({{L"type", L"BYCONNECTION"}}).treeType);
}

// The users-by-charger driver gathers the charge records of every charge
// point, and a request's user selection keeps only that user's charges, as
// the charge points' readers apply it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/charge_points/ChargePointTestSupport.h"
#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "engine/EngineChargeAccessDirectory.h"
#include "engine/XCGUsersSupport.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

typedef XCDriverVarsDeviceMEKES GusersMekesVars;

const double kGusersT0 = 1767225600.0; // 2026-01-01 00:00:00 UTC
const wchar_t* const kGusersAnn = L"AAAAAAAA-0000-0000-0000-000000000001";
const wchar_t* const kGusersBen = L"BBBBBBBB-0000-0000-0000-000000000002";

bool gusersTestHasUser(const XCWString& id) {
    return id == XCWString(kGusersAnn) || id == XCWString(kGusersBen);
}

// Ann holds the tags 0x11 and 0x33, Ben 0x22.
bool gusersTestUserTags(const XCWString& id, std::vector<XCGUsersTag>& tags) {
    if (id == XCWString(kGusersAnn)) {
        tags.push_back({XCWString(L"card"), XCWString(L"0000000011")});
        tags.push_back({XCWString(L"fob"), XCWString(L"0000000033")});
        return true;
    }
    if (id == XCWString(kGusersBen)) {
        tags.push_back({XCWString(L"card"), XCWString(L"0000000022")});
        return true;
    }
    return false;
}

std::unique_ptr<XCDriverDeviceMEKES> gusersChargePoint(const char* id, const char* name) {
    std::unique_ptr<XCDriverDeviceMEKES> mekes(new XCDriverDeviceMEKES());
    XmlDocument config;
    const std::string text =
        std::string("<driver><id>") + id + "</id><name>" + name + "</name><stNum>1</stNum></driver>";
    EXPECT_EQ(1, config.parse(text.c_str()));
    EXPECT_EQ(1, mekes->loadConfig(config.getRoot()));
    mekes->setHistoric(true);
    mekes->registerName();
    return mekes;
}

bool gusersCharge(XCDriverDeviceMEKES& mekes, int plug, double begin, double tag) {
    auto set = [&](uint32_t group, double v) {
        XCVSVariable* variable = mekes.findVariableByCode(GusersMekesVars::plugCode(group, plug));
        variable->enable();
        variable->setValueDouble(v);
    };
    set(GusersMekesVars::kREQUESTDATE, begin - 10);
    set(GusersMekesVars::kBEGINDATE, begin);
    set(GusersMekesVars::kENDDATE, begin + 100);
    set(GusersMekesVars::kRESERVED, tag);
    set(GusersMekesVars::kSERIAL, tag);
    set(GusersMekesVars::kAEP, 2.5);
    return mekes.writeChargeRecord(plug);
}

// The rows of a GUSERS history query as "<ms after t0>:<socket>:<tag>".
std::vector<std::string> gusersRows(const wchar_t* reference) {
    XCLoggerInfo info;
    info.addVariable(XCWString(reference));
    XCLoggerData records;
    records.setInfo(info);
    std::vector<std::string> out;
    if (!records.load(XCDateTime(kGusersT0 - 3600), XCDateTime(kGusersT0 + 3600)))
        out.push_back("load failed");
    LoggerDataRecordList* rows = records.recordsForPeriod(XCTimeSpan());
    for (auto row = rows->begin(); rows != nullptr && row != rows->end(); ++row) {
        const LoggerDataRecord::Cell* cell = row->cell(0);
        if (cell == nullptr || !cell->isSet)
            continue;
        const XCValueComplexMEKES* charge =
            cell->value.getType() == XCValue::TypeComplex
                ? dynamic_cast<const XCValueComplexMEKES*>(cell->value.getComplex())
                : nullptr;
        const long long ms = static_cast<long long>((row->date.toUnixTime() - kGusersT0) * 1000.0 + 0.5);
        XCString socket;
        if (charge != nullptr)
            wideToUtf8(socket, charge->socket);
        out.push_back(std::to_string(ms) + ":" + (charge ? socket.data() : "?") + ":" +
                      (charge ? std::to_string(static_cast<int>(charge->tag)) : "?"));
    }
    return out;
}

class GUsersChargeRecords : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(scratch.path());
        XCDriverVirtualGUSERS::SystemUsers users;
        users.hasUser = &gusersTestHasUser;
        users.userTags = &gusersTestUserTags;
        XCDriverVirtualGUSERS::installSystemUsers(users);

        pointA = gusersChargePoint("MA", "CPA");
        pointB = gusersChargePoint("MB", "CPB");
        // CPA: Ann's 0x11 at t0 and Ben's 0x22 a minute later; CPB: Ann's
        // 0x33 at t0 as well and 0x44, a tag nobody holds, two minutes later.
        ASSERT_TRUE(gusersCharge(*pointA, 1, kGusersT0, 0x11));
        ASSERT_TRUE(gusersCharge(*pointA, 1, kGusersT0 + 60, 0x22));
        ASSERT_TRUE(gusersCharge(*pointB, 1, kGusersT0, 0x33));
        ASSERT_TRUE(gusersCharge(*pointB, 1, kGusersT0 + 120, 0x44));

        // The first user stands for the users not in the system's table;
        // an empty id is ignored, an unknown GUID is left out.
        const std::wstring config =
            std::wstring(L"<driver><id>GU1</id><name>GU</name><users>"
                         L"<user><id>not-a-guid</id><chargingDevices><device><name>CPB</name>"
                         L"<id>MB</id></device></chargingDevices></user>"
                         L"<user><id></id></user>"
                         L"<user><id>") +
            kGusersAnn +
            L"</id><chargingDevices><device><name>CPA</name><id>MA</id></device>"
            L"</chargingDevices></user><user><id>" +
            kGusersBen +
            L"</id></user><user><id>CCCCCCCC-0000-0000-0000-000000000003</id>"
            L"</user></users></driver>";
        XmlDocument document;
        XCString utf8;
        wideToUtf8(utf8, XCWString(config.c_str()));
        ASSERT_EQ(1, document.parse(utf8.data()));
        users_.reset(new XCDriverVirtualGUSERS());
        ASSERT_EQ(1, users_->loadConfig(document.getRoot()));
        users_->registerName();
        ASSERT_EQ(3u, users_->getEntries().size());
    }
    void TearDown() override {
        users_.reset();
        pointA.reset();
        pointB.reset();
        XCHostPath::resetRoot();
    }
    const XCGUserGroup* entry(size_t n) const { return users_->getEntries().at(n).get(); }

    ScratchFolder scratch;
    ChargeTestSettings settings{"/cfg"};
    ChargeEventCapture events;
    XCGUsersSupport selection;
    std::unique_ptr<XCDriverDeviceMEKES> pointA, pointB;
    std::unique_ptr<XCDriverVirtualGUSERS> users_;
};

} // namespace

TEST_F(GUsersChargeRecords, GathersEveryChargeAndKeepsOnlyTheSelectedUsers) {
    // Two charges of the same date come 1 ms apart.
    const std::vector<std::string> all = {"0:CPA.1:17", "1:CPB.1:51", "60000:CPA.1:34", "120000:CPB.1:68"};
    EXPECT_EQ(all, gusersRows(L"GU.RECHARGE"));
    struct Case {
        size_t entry;
        std::vector<std::string> rows;
    } const cases[] = {
        {1, {"0:CPA.1:17", "1:CPB.1:51"}}, // Ann's two tags
        {2, {"60000:CPA.1:34"}},           // Ben's
        {0, {"120000:CPB.1:68"}},          // the users outside the table: tags no user holds
    };
    for (const Case& c : cases) {
        selection.selectGroup(entry(c.entry));
        EXPECT_EQ(c.rows, gusersRows(L"GU.RECHARGE")) << c.entry;
        // The charge points' own readers keep the same charges.
        std::vector<std::string> direct = gusersRows(L"CPA.TMEKES1");
        selection.selectGroup(nullptr);
        EXPECT_EQ(c.entry == 0 ? 0u : 1u, direct.size()) << c.entry;
    }
    // Another request is not filtered by this one's choice.
    selection.selectGroup(entry(2));
    std::vector<std::string> other;
    std::thread request([&] { other = gusersRows(L"GU.RECHARGE"); });
    request.join();
    EXPECT_EQ(all, other);
    selection.selectGroup(nullptr);
}

TEST_F(GUsersChargeRecords, UsersComeFromTheSystemTableAndGoWithTheirDriver) {
    EXPECT_TRUE(users_->getEntries().at(0)->getGuid().isNull());
    EXPECT_EQ(0u, users_->getEntries().at(0)->getTags().size());
    ASSERT_EQ(2u, users_->getEntries().at(1)->getTags().size());
    EXPECT_STREQ(L"fob", users_->getEntries().at(1)->getTags().at(1).name.data());
    EXPECT_EQ(entry(1), users_->findEntry(XCWString(kGusersAnn)));
    EXPECT_EQ(nullptr, users_->findEntry(XCWString(L"aaaaaaaa-0000-0000-0000-000000000001")));
    // A set without a variable of the driver is not its business.
    XCLoggerInfo info;
    info.addVariable(XCWString(L"CPA.TMEKES1"));
    XCLoggerData records;
    records.setInfo(info);
    EXPECT_FALSE(users_->queryHistory(records, XCDateTime(kGusersT0 - 3600), XCDateTime(kGusersT0 + 3600)));
    // The driver withdraws its users from every selection when it goes.
    selection.selectGroup(entry(1));
    users_.reset();
    EXPECT_EQ(nullptr, selection.getSelectedGroup());
}

TEST_F(GUsersChargeRecords, TagAccessFindsATagsChargersThroughTheUsers) {
    EngineChargeAccessDirectory directory;
    ASSERT_EQ(&directory, XCChargeAccessDirectory::getInstance());
    EXPECT_TRUE(directory.hasTagGroups());
    const struct {
        const wchar_t* tag;
        const wchar_t* device; // null: the user has none
    } cases[] = {
        {L"0000000033", L"MA"},   // Ann's second tag: Ann's charger
        {L"0000000022", nullptr}, // Ben's: Ben may use no charger
        {L"00000000AB", L"MB"},   // nobody's: the chargers of the unknown users
        {L"000000003", L"MB"},    // only the whole id matches
    };
    for (const auto& c : cases) {
        std::vector<XCChargingDevice> devices;
        ASSERT_TRUE(directory.findTagGroup(XCWString(c.tag), devices));
        ASSERT_EQ(c.device ? 1u : 0u, devices.size());
        if (c.device) {
            EXPECT_STREQ(c.device, devices[0].id.data());
        }
    }
    int points = 0;
    for (const XCChargingDevice& point : directory.chargePoints())
        if (point.id == XCWString(L"MA") || point.id == XCWString(L"MB"))
            ++points;
    EXPECT_EQ(2, points);
    users_.reset();
    EXPECT_FALSE(directory.hasTagGroups());
    std::vector<XCChargingDevice> none;
    EXPECT_FALSE(directory.findTagGroup(XCWString(L"0000000033"), none));
}

#include <gtest/gtest.h>

#include "FrameworkTestDrivers.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"

namespace {

// A model whose identification answers as the test says.
class ScriptedDevice : public XCDriverDevice {
public:
    ScriptedDevice() : XCDriverDevice(new TestVars()) {}
    const wchar_t* getType() const override { return L"SCRIPTED"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override {
        ++identifications;
        if (answer == OtherModel)
            setStatus(STATUS_OTHER_MODEL);
        return answer == Right;
    }
    XCWString getModelName(XCDriverConnection*) override {
        ++modelNameCalls;
        return XCWString(L"model");
    }
    enum Answer { Right, Silent, OtherModel } answer = Silent;
    int identifications = 0;
    int modelNameCalls = 0;
};

} // namespace

TEST(DeviceConfig, EveryKeyRoundTripsAndTheStorePeriodIsClamped) {
    XmlDocument doc;
    XmlNode* element = doc.createRoot(L"driver");
    const wchar_t* keys[][2] = {
        {L"id", L"D7"},          {L"revision", L"0A1B2C3D-0000-1111-2222-333344445555"},
        {L"name", L"Meter 7"},   {L"description", L"Main meter"},
        {L"commEnabled", L"F"},  {L"historic", L"T"},
        {L"visible", L"F"},      {L"stNum", L"17"},
        {L"savePeriod", L"300"}, {L"discriminator", L"Tariffs#0001"}};
    for (const auto& key : keys)
        element->setChildText(key[0], key[1]);
    ScriptedDevice device;
    ASSERT_EQ(1, device.loadConfig(element));
    EXPECT_EQ(17, device.getStationNumber());
    XmlDocument savedDoc;
    XmlNode* saved = savedDoc.createRoot(L"driver");
    ASSERT_EQ(1, device.saveConfig(saved));
    for (const auto& key : keys)
        EXPECT_EQ(std::wstring(key[1]), childText(saved, key[0])) << key[0];
    EXPECT_TRUE(device.matchesConfig(element, false));
    element->setChildText(L"driver", L"SCRIPTED");
    EXPECT_TRUE(device.matchesConfig(element, true));
    element->setChildText(L"stNum", L"18"); // every driver key still matches
    EXPECT_FALSE(device.matchesConfig(element, true));

    const struct {
        const wchar_t* text; // nullptr: missing
        int seconds;
    } periods[] = {{nullptr, 900},  {L"5", 10},      {L"9", 10},      {L"10", 10},  {L"11", 11},
                   {L"3599", 3599}, {L"3600", 3600}, {L"7200", 3600}, {L"abc", 10}, {L"-60", 10}};
    for (const auto& p : periods) {
        XmlDocument d;
        XmlNode* e = d.createRoot(L"driver");
        e->setChildText(L"name", L"M");
        if (p.text)
            e->setChildText(L"savePeriod", p.text);
        ScriptedDevice m;
        ASSERT_EQ(1, m.loadConfig(e));
        XCTimeSpan period;
        m.getStorePeriod(period);
        EXPECT_EQ(p.seconds, period.getTotalSeconds()) << (p.text ? p.text : L"missing");
    }

    // No name: refused. Station number missing or not a number: 0.
    XmlDocument other;
    XmlNode* unnamed = other.createRoot(L"driver");
    unnamed->setChildText(L"stNum", L"x1");
    ScriptedDevice nameless;
    EXPECT_EQ(0, nameless.loadConfig(unnamed));
    EXPECT_EQ(0, nameless.getStationNumber());

    // An empty discriminator removes the element on save.
    ScriptedDevice plain;
    XmlDocument withOld;
    XmlNode* target = withOld.createRoot(L"driver");
    target->setChildText(L"discriminator", L"old");
    ASSERT_EQ(1, plain.saveConfig(target));
    EXPECT_EQ(nullptr, target->findNode(L"discriminator"));
}

TEST_F(DriverEventsFixture, StartIdentificationAndErrorCount) {
    ScriptedDevice device;
    device.setName(L"M");
    device.setSavePeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    setValue(device, kCodeV1, 3);
    ASSERT_EQ(1, device.start());
    EXPECT_EQ(4, device.getStatus());
    EXPECT_EQ(0, device.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_TRUE(device.needsIdentification());
    EXPECT_EQ(2, device.getMaxErrors());

    VariableInfo info;
    ASSERT_TRUE(device.getVariableInfoByHandle(XCDriver::makeHandle(kCodeV1), info));
    EXPECT_EQ(900, info.storePeriodSeconds);
    EXPECT_FALSE(device.getVariableInfoByHandle(XCDriver::makeHandle(555), info));

    // Two failed identifications, then the next check enters the time-out
    // once; each further failure repeats the status without a new event.
    EXPECT_FALSE(device.checkMaxErrors());
    EXPECT_EQ(1, device.identifyIfNeeded(nullptr));
    EXPECT_FALSE(device.checkMaxErrors());
    EXPECT_EQ(1, device.identifyIfNeeded(nullptr));
    EXPECT_TRUE(device.checkMaxErrors());
    EXPECT_EQ(34, device.getStatus());
    EXPECT_EQ(1, device.getErrorCount());
    EXPECT_EQ(1u, events->getPostCount());
    EXPECT_EQ(1, device.identifyIfNeeded(nullptr));
    EXPECT_TRUE(device.checkMaxErrors());
    EXPECT_EQ(1u, events->getPostCount());

    // Another model: status 66, the cycle ends, no error counted.
    device.answer = ScriptedDevice::OtherModel;
    EXPECT_EQ(2, device.identifyIfNeeded(nullptr));
    EXPECT_EQ(66, device.getStatus());
    EXPECT_EQ(1, device.getErrorCount());

    // The right model: status 1, a new change GUID, the model name asked once.
    device.answer = ScriptedDevice::Right;
    const XCGuid before = device.getChangeGuid();
    EXPECT_EQ(0, device.identifyIfNeeded(nullptr));
    EXPECT_EQ(1, device.getStatus());
    EXPECT_NE(before, device.getChangeGuid());
    EXPECT_EQ(1, device.modelNameCalls);
    EXPECT_EQ(0, device.identifyIfNeeded(nullptr)); // nothing left to do
    EXPECT_EQ(5, device.identifications);

    // No line: status 18, and requests find the line unusable.
    EXPECT_FALSE(device.checkLine(nullptr));
    EXPECT_EQ(18, device.getStatus());
    EXPECT_EQ(4112, device.deviceRequest(nullptr, 29, nullptr, nullptr));
    EXPECT_TRUE(device.setMaxErrors(3));
    EXPECT_EQ(3, device.getMaxErrors());
}

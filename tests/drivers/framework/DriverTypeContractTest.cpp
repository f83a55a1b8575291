#include "drivers/framework/DriverTypeContract.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include "StoreTestSupport.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/ModelRegistry.h"
#include "foundation/sys/WidePath.h"
#include "datafiles/StdFileLayout.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/generic/DriverJsonFixture.h"
#include "model/tables/DriverVarsMakers.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/values/XCVSValue.h"

namespace {

// A host root with a minimal JSON description for every type whose table is
// built from its description; any other type needs none.
class DriverTypeContractTest : public DriverJsonTest {
protected:
    void describeTypesThatNeedIt() {
        const std::string minimal =
            descriptionJson(blockJson("\"firstRegister\": 0, \"NumReg\": 0, \"modbusInstructionId\": 3",
                                      {variableJson({{"Name", "\"RAW\""},
                                                     {"Address", "1"},
                                                     {"Family", "\"NONE\""},
                                                     {"Phase", "\"NONE\""},
                                                     {"ValueType", "\"NONE\""},
                                                     {"stdType", "\"NONE\""}})}));
        for (const DriverTypeRegistration& type : modelRegistry().all()) {
            if (!type.makeTable)
                continue;
            try {
                delete type.makeTable(XCWString(type.name).data());
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                describe(type.name, minimal);
            }
        }
    }
};

// Every registered type keeps the promises of a driver type; a new model is
// covered by its registration alone.
TEST_F(DriverTypeContractTest, EveryRegisteredTypeKeepsTheContract) {
    describeTypesThatNeedIt();
    size_t tables = 0;
    size_t drivers = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        for (const std::string& failure : DriverTypeContract::check(type))
            ADD_FAILURE() << failure;
        tables += type.makeTable ? 1 : 0;
        drivers += (type.device.create || type.firstLevel.create) ? 1 : 0;
    }
    // The walk reaches the registrations: the tables of this build and the
    // drivers it builds.
    EXPECT_GT(tables, 100u);
    EXPECT_GT(drivers, 5u);
}

// Every model that stores records names, in its variables' history flags,
// the kind of file it writes them to, so that the record look-ups (nearest
// record dates, the tables' navigation) search the files it really keeps:
// each registered device writes one record of its snapshot, and the file of
// the kind its flags name is the one that appeared.
TEST_F(DriverTypeContractTest, EveryStoringModelNamesTheFilesItWrites) {
    describeTypesThatNeedIt();
    DataFolder data;
    const XCDateTime time(2024, 3, 1, 10, 15, 0, 0, 0);
    const struct {
        unsigned kind;
        int flag;
        const char* text;
    } kinds[] = {{kStdKind, 0x1, "STD"}, {kTvfKind, 0x40, "TVF"}, {kTvvKind, 0x80, "TVV"}};
    size_t storing = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        if (!type.device.present || !type.device.create)
            continue;
        std::unique_ptr<XCDriver> driver(type.device.create(type.device.variant));
        XCDriverDevice* device = dynamic_cast<XCDriverDevice*>(driver.get());
        if (device == nullptr)
            continue;
        device->setName(XCWString(type.name).data());
        try {
            device->prepareStoreRecord();
            device->writeStdRecord(time);
        } catch (const Domain::CoreExceptionNS::CoreException&) {
            // a model that stores nothing this way (or not before it is
            // identified) leaves no file
        }
        XCDriver::VariableHandle handle = 0;
        ASSERT_TRUE(device->getVariableHandle(L"STATUS", handle)) << type.name;
        const int flags = device->getVariableHistoryFlags(handle);
        device->releaseVariableHandle(handle);
        bool wrote = false;
        for (const auto& k : kinds) {
            wchar_t path[1024];
            path[0] = 0;
            device->getDataFilePath(path, 1024, time, k.kind);
            std::string host;
            if (!path[0] || !widePathToHost(XCWString(path), host) || ::access(host.c_str(), F_OK) != 0)
                continue;
            wrote = true;
            EXPECT_NE(0, flags & k.flag)
                << type.name << " writes " << k.text << " files but its history flags are " << flags;
            std::remove(host.c_str());
        }
        storing += wrote ? 1 : 0;
    }
    // The walk reaches the storing models of every file kind.
    EXPECT_GT(storing, 20u);
}

// ---- the contract machinery against registrations broken on purpose ----

// A table that forgets the standard variables it should add.
class TableWithoutStatus : public XCDriverVarsDevice {
public:
    bool createVariables() override {
        if (!XCDriverVarsDevice::createVariables())
            return false;
        removeVariableByName(L"STATUS");
        return true;
    }
};

// A device that forgets its station number when it saves.
class ForgetfulDevice : public XCDriverDevice {
public:
    ForgetfulDevice() : XCDriverDevice(new XCDriverVarsDevice()) {}
    const wchar_t* getType() const override { return L"FORGETFUL"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int saveConfig(XmlNode* element) const override {
        const int result = XCDriverDevice::saveConfig(element);
        element->removeChild(element->findNode(L"stNum"));
        return result;
    }
};

// A device whose saved configuration reads back differently each time.
class DriftingDevice : public XCDriverDevice {
public:
    DriftingDevice() : XCDriverDevice(new XCDriverVarsDevice()) {}
    const wchar_t* getType() const override { return L"DRIFTING"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int loadConfig(const XmlNode* element) override {
        const int result = XCDriverDevice::loadConfig(element);
        stationNumber += 1;
        return result;
    }
};

class SoundDevice : public XCDriverDevice {
public:
    SoundDevice() : XCDriverDevice(new XCDriverVarsDevice()) {}
    const wchar_t* getType() const override { return L"SOUND"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
};

// A table that stores two variables under one record code.
class TableSharingACode : public XCDriverVarsDevice {
public:
    bool createVariables() override {
        if (!XCDriverVarsDevice::createVariables())
            return false;
        addVariable(100, L"FIRST", "", XCVSValue::TypeDOUBLE, 0, 0, 0, 3, 0x7000, 1234);
        addVariable(101, L"SECOND", "", XCVSValue::TypeDOUBLE, 0, 0, 0, 3, 0x7000, 1234);
        return true;
    }
};

// A device storing that table, its STD file laid out from the stored
// variables.
class DeviceSharingACode : public XCDriverDevice {
public:
    DeviceSharingACode() : XCDriverDevice(new TableSharingACode()) {}
    const wchar_t* getType() const override { return L"SHARES"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    bool createStdFile(const XCWString& path) override {
        StdFileLayout layout("DrvSHARES", "Alpha", true);
        addStoredRecordVariables(layout);
        return writeStdFile(path, layout);
    }
};

TEST(DriverTypeContractMachinery, BrokenRegistrationsFailNamingTheType) {
    const struct {
        DriverTypeRegistration type;
        const char* expected; // null: keeps the contract
    } cases[] = {
        {DriverTypeRegistration("SOUNDTYPE", 900)
             .table(&makeEmptyDriverVars<XCDriverVarsDevice>)
             .deviceDriver(L"SoundDevice", DriverTypeRegistration::kNoVariant, &constructDriver<SoundDevice>),
         nullptr},
        {DriverTypeRegistration("NOSTATUS", 901).table(&makeEmptyDriverVars<TableWithoutStatus>),
         "NOSTATUS: the table lacks the standard variable STATUS"},
        {DriverTypeRegistration("FORGETS", 902)
             .deviceDriver(L"ForgetfulDevice", DriverTypeRegistration::kNoVariant,
                           &constructDriver<ForgetfulDevice>),
         "FORGETS: the saved configuration loses stNum=7;"},
        {DriverTypeRegistration("DRIFTS", 903)
             .firstLevelDriver(L"DriftingDevice", DriverTypeRegistration::kNoVariant,
                               &constructDriver<DriftingDevice>),
         "DRIFTS: the configuration does not round-trip"},
        {DriverTypeRegistration("SHARES", 904)
             .deviceDriver(L"DeviceSharingACode", DriverTypeRegistration::kNoVariant,
                           &constructDriver<DeviceSharingACode>),
         "SHARES: the STD file's header lists record code 1234 twice"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> failures = DriverTypeContract::check(c.type);
        if (!c.expected) {
            EXPECT_TRUE(failures.empty()) << c.type.name << ": " << (failures.empty() ? "" : failures[0]);
            continue;
        }
        ASSERT_FALSE(failures.empty()) << c.type.name;
        EXPECT_EQ(failures[0].rfind(c.expected, 0), 0u) << failures[0];
    }
}

// The registry refuses a second registration of a code or a name, naming
// the type, so two families cannot claim one type.
TEST(DriverTypeContractMachinery, RegistryRefusesTypesRegisteredTwice) {
    ModelRegistry registry;
    registry.add(DriverTypeRegistration("FIRST", 10));
    const auto refusal = [&registry](const DriverTypeRegistration& type) -> std::string {
        try {
            registry.add(type);
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            return e.getMessage() ? e.getMessage() : "";
        }
        return "";
    };
    EXPECT_EQ(refusal(DriverTypeRegistration("SECOND", 10)),
              "Driver type 'SECOND' repeats a registered code");
    EXPECT_EQ(refusal(DriverTypeRegistration("FIRST", 11)), "Driver type 'FIRST' is registered twice");
    EXPECT_EQ(refusal(DriverTypeRegistration("OTHER", 12).catalogueRowOnly()),
              "Driver type 'OTHER' is a second row of a type not yet registered");
    // A second catalogue row of a registered name keeps the name's code.
    EXPECT_EQ(refusal(DriverTypeRegistration("FIRST", 13).catalogueRowOnly()), "");
    EXPECT_EQ(registry.byName("FIRST")->code, 10);
    EXPECT_EQ(registry.byCode(13)->code, 13);
    EXPECT_EQ(registry.codesByName().size(), 1u);
}

} // namespace

#include "drivers/framework/DriverTypeContract.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>

#include "HistoryTestSupport.h"
#include "StoreTestSupport.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/RecordLookup.h"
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

// The registration of a type by name.
const DriverTypeRegistration& registrationOf(const char* name) {
    const DriverTypeRegistration* type = modelRegistry().byName(name);
    if (type == nullptr)
        throw std::runtime_error(std::string("no registration ") + name);
    return *type;
}

// The models the walk knows as laying out no STD file are checked for what
// it says of them: NURIL stores nothing and passes; a model that stores
// its variables, named as storing nothing, fails naming what it stores.
TEST_F(DriverTypeContractTest, TheModelsWithoutAnStdLayoutAreCheckedForWhatTheWalkSaysOfThem) {
    describeTypesThatNeedIt();
    std::vector<std::string> failures;
    DriverTypeContract::checkRecordLayout(registrationOf("NURIL"), failures);
    EXPECT_TRUE(failures.empty()) << failures[0];
    // The analyser RUMIN stores its variables in the files it downloads:
    // named as storing nothing, it fails with what it stores.
    DriverTypeRegistration storing = registrationOf("RUMIN");
    storing.name = "NURIL";
    DriverTypeContract::checkRecordLayout(storing, failures);
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(0u, failures[0].rfind(
                      "NURIL: is named as storing nothing (it keeps no periodic records) but stores ", 0))
        << failures[0];
    // Every model named as an exception is registered.
    for (const DriverTypeContract::ContractLayoutException& exception :
         DriverTypeContract::contractLayoutExceptions())
        EXPECT_NO_THROW(registrationOf(exception.type));
}

// The files below a folder (host path), with their paths; sub-folders are
// walked.
void listFilesBelow(const std::string& folder, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listFilesBelow(path, out);
        else
            out.push_back(path);
    }
    ::closedir(dir);
}

// Every model that stores records keeps them where the record look-ups
// (nearest record dates, the tables' navigation) find them: each registered
// driver (a device, a first-level driver, or the device a container holds),
// configured as the contract configures it and known by its name, writes
// one record of its snapshot; every data file that appeared is of a kind
// the history flags of the driver's variables name, and the nearest record
// dates of its stored variables are those of the record.
TEST_F(DriverTypeContractTest, EveryStoringModelNamesTheFilesItWrites) {
    describeTypesThatNeedIt();
    DataFolder data;
    // The files models keep beside the configuration lie under the root.
    data.setup->setCfgPath(XCWString(L"/Cfg/"));
    data.writeFile("Cfg/.keep", "");
    const XCDateTime time(2024, 3, 1, 10, 15, 0, 0, 0);
    const struct {
        const char* extension;
        int flag;
    } kinds[] = {{".std", 0x1}, {".tvf", 0x40}, {".tvv", 0x80}};
    size_t storing = 0;
    size_t periodChanges = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        for (const DriverTypeRegistration::FactorySlot* slot : {&type.device, &type.firstLevel}) {
            if (!slot->present || !slot->create)
                continue;
            std::unique_ptr<XCDriver> driver(slot->create(slot->variant));
            XCDriverDevice* device = dynamic_cast<XCDriverDevice*>(driver.get());
            if (XCDriverContainer* container = dynamic_cast<XCDriverContainer*>(driver.get()))
                device = container->getDevice();
            if (device == nullptr)
                continue;
            XmlDocument config;
            XmlNode* element = config.createRoot(L"driver");
            DriverTypeContract::fillContractConfigFor(element, type, *slot);
            driver->loadConfig(element);
            driver->setName(XCWString(type.name).data());
            driver->registerName();
            try {
                device->prepareStoreRecord();
                device->writeStdRecord(time);
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                // a model that stores nothing this way (or not before it is
                // identified) leaves no file
            }
            std::vector<std::string> files;
            listFilesBelow(data.at(""), files);
            XCDriver::VariableHandle handle = 0;
            ASSERT_TRUE(driver->getVariableHandle(L"STATUS", handle)) << type.name;
            const int flags = driver->getVariableHistoryFlags(handle);
            driver->releaseVariableHandle(handle);
            bool wrote = false;
            for (const std::string& file : files) {
                for (const auto& k : kinds) {
                    const size_t at = file.rfind(k.extension);
                    if (at == std::string::npos || at + std::strlen(k.extension) != file.size())
                        continue;
                    wrote = true;
                    EXPECT_NE(0, flags & k.flag) << type.name << " writes " << file.substr(data.at("").size())
                                                 << " but its history flags are " << flags;
                }
            }
            struct RemoveFiles {
                const std::vector<std::string>& files;
                ~RemoveFiles() {
                    for (const std::string& file : files)
                        std::remove(file.c_str());
                }
            } removeFiles{files};
            if (!wrote)
                continue;
            ++storing;
            std::vector<XCWString> stored;
            for (auto it = driver->variablesByCodeBegin(); it != driver->variablesByCodeEnd(); ++it) {
                const XCVSStoreInfo* store = it->second ? it->second->getStoreInfo() : nullptr;
                if (store == nullptr || store->getStoreCode() < 0 || !it->second->getEnabled())
                    continue;
                XCWString reference(XCWString(type.name).data());
                reference.append(L".");
                reference.append(it->second->getName());
                stored.push_back(reference);
            }
            // A model whose stored variables come with its identification
            // is looked up by its status, whose history flags are the
            // device's.
            if (stored.empty())
                stored.push_back(XCWString(XCWString(type.name).data()) + XCWString(L".STATUS"));
            XCTimeSpan period;
            device->getStorePeriod(period);
            XCDateTime nearest, previous, next;
            findRecordTimesAround(stored, time, false, nearest, previous, next);
            EXPECT_TRUE(nearest.isValid() && !(time < nearest) && !(nearest < time - period))
                << type.name << ": the record of 10:15 is not found by its " << stored.size()
                << " stored variables' record dates (nearest: "
                << (nearest.isValid() ? std::to_string(nearest.toUnixSeconds() - time.toUnixSeconds()) + " s"
                                      : std::string("none"))
                << ")";

            // The period made 60 s within the month: the next record is
            // read at its own period's start (never before the end of the
            // record before it), by the model's own history reader and by
            // the record look-up, whatever the file kind.
            const XCTimeSpan shorter(0, 0, 0, 60, 0, 0);
            if (period == shorter)
                continue;
            device->setSavePeriod(shorter);
            XCTimeSpan changed;
            device->getStorePeriod(changed);
            if (!(changed == shorter))
                continue; // a model that keeps a period of its own
            const XCDateTime later = time + shorter;
            try {
                device->prepareStoreRecord();
                device->writeStdRecord(later);
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                continue;
            }
            listFilesBelow(data.at(""), files);
            std::vector<uint32_t> codes;
            for (auto it = driver->variablesByCodeBegin(); it != driver->variablesByCodeEnd(); ++it) {
                const XCVSStoreInfo* store = it->second ? it->second->getStoreInfo() : nullptr;
                if (store != nullptr && store->getStoreCode() >= 0 && it->second->getEnabled())
                    codes.push_back(it->first);
            }
            TestRecordSet rows(codes);
            device->queryHistory(rows, time - XCTimeSpan(0, 1, 0, 0, 0, 0),
                                 time + XCTimeSpan(0, 1, 0, 0, 0, 0));
            const std::vector<XCDateTime> times = rows.times();
            if (!times.empty()) {
                ++periodChanges;
                EXPECT_EQ(time, times.back()) << type.name << ": the 60 s record after a "
                                              << period.getTotalSeconds() << " s one is read "
                                              << static_cast<long long>(times.back().toUnixSeconds()) -
                                                     static_cast<long long>(time.toUnixSeconds())
                                              << " s from its period's start";
            }
            findRecordTimesAround(stored, time + XCTimeSpan(0, 0, 0, 30, 0, 0), false, nearest, previous,
                                  next);
            EXPECT_EQ(time, nearest) << type.name << ": the look-up finds the 60 s record at "
                                     << (nearest.isValid() ? static_cast<long long>(nearest.toUnixSeconds()) -
                                                                 static_cast<long long>(time.toUnixSeconds())
                                                           : 0)
                                     << " s from its period's start";
        }
    }
    // The walk reaches the storing models of every file kind.
    EXPECT_GT(storing, 20u);
    // The history readers of many models are walked over a period change.
    std::printf("history readers read over a period change: %zu\n", periodChanges);
    EXPECT_GT(periodChanges, 10u);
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
    bool createStdFile(const XCWString& path) override {
        StdFileLayout layout("DrvSOUND", "Alpha", true);
        addStoredRecordVariables(layout);
        return writeStdFile(path, layout);
    }
};

// A device that lays out no STD file (the base's createStdFile).
class DeviceWithoutLayout : public XCDriverDevice {
public:
    DeviceWithoutLayout() : XCDriverDevice(new XCDriverVarsDevice()) {}
    const wchar_t* getType() const override { return L"NOLAYOUT"; }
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
        {DriverTypeRegistration("NOLAYOUT", 905)
             .deviceDriver(L"DeviceWithoutLayout", DriverTypeRegistration::kNoVariant,
                           &constructDriver<DeviceWithoutLayout>),
         "NOLAYOUT: its STD file's layout cannot be built (createStdFile answers false)"},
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

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>

#include "../compact/CompactSlaveTest.h"
#include "../compact/JanonSlaveFixture.h"
#include "../relays/HuzixSlaveFixture.h"
#include "../relays/RelayAgainstSlave.h"
#include "StoreTestSupport.h"
#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/panel_meters/XCDriverDeviceVAGAR.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/XCDriverVarsDevice.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/ShippedDescription.h"

// The driver descriptions that ship in share/driverJson: every driver type
// whose table or driver is made from a description is made from the shipped
// one, every described variable reaches a variable of the model's table, and
// a device laid out as its description says is read into those variables.

namespace {

std::string shippedText(const XCString& text) {
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

std::string shippedText(const XCWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

// The names of the files of the source tree's share/driverJson.
std::vector<std::string> shippedDescriptionNames() {
    std::vector<std::string> names;
    const std::string folder = std::string(TELVARO_SOURCE_DIR) + "/share/driverJson";
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string file = entry->d_name;
            if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0)
                names.push_back(file.substr(0, file.size() - 5));
        }
        ::closedir(dir);
    }
    return names;
}

// Copies of every shipped description below a host root's shared-data
// folder (copies: a scratch folder's clean-up never reaches the source
// tree).
void copyShippedDescriptions(const std::function<void(const std::string&, const std::string&)>& write) {
    for (const std::string& name : shippedDescriptionNames())
        write("usr/share/telvaro/driverJson/" + name + ".json", shippedDriverDescription(name));
}

// Each described variable with a family (one of family NONE publishes
// nothing) has a variable of the table under its code; failures name the
// type and the described variable.
void expectDescribedCodesInTable(const std::string& type, const DriverConfigRecord& description,
                                 const XCDriverVars& table) {
    size_t described = 0;
    for (const DriverConfigModbusBlock& block : description.modbusBlocks)
        for (const DriverConfigVariable& v : block.variables) {
            if (v.family == 0)
                continue;
            ++described;
            EXPECT_NE(nullptr, table.findVariable(v.variableCode()))
                << type << ": described variable " << shippedText(v.name) << " (code " << v.variableCode()
                << ") is not in the table";
        }
    EXPECT_GT(described, 0u) << type << " describes no variable";
}

class ShippedDescriptions : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(root.path());
        copyShippedDescriptions(
            [this](const std::string& path, const std::string& text) { root.write(path, text); });
        // Descriptions read by earlier tests of this program are kept for
        // the process: read the shipped ones anew.
        forgetDriverDescriptions();
    }
    void TearDown() override {
        forgetDriverDescriptions();
        XCHostPath::resetRoot();
    }

    ScratchFolder root;
};

} // namespace

// The registry tells which types read a description: their table is made
// from it. Each is made from the shipped folder, its description is the
// type's own, its variables are in the table, and a driver the type's
// factory makes carries the same description.
TEST_F(ShippedDescriptions, EveryTypeMadeFromADescriptionIsMadeFromTheShippedOne) {
    std::set<std::string> described;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        if (!type.makeTable)
            continue;
        SCOPED_TRACE(type.name);
        std::unique_ptr<XCDriverVars> table;
        try {
            table.reset(type.makeTable(XCWString(type.name).data()));
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            ADD_FAILURE() << type.name << ": " << (e.getMessage() ? e.getMessage() : "no message");
            continue;
        }
        const auto* device = dynamic_cast<const XCDriverVarsDevice*>(table.get());
        if (!device || device->getConfig().driverName.isEmpty())
            continue;
        described.insert(type.name);
        EXPECT_EQ(std::string(type.name), shippedText(device->getConfig().driverName));
        ASSERT_TRUE(table->createVariables());
        expectDescribedCodesInTable(type.name, device->getConfig(), *table);
        if (type.device.create) {
            std::unique_ptr<XCDriver> driver(type.device.create(type.device.variant));
            auto* made = dynamic_cast<XCDriverDevice*>(driver.get());
            ASSERT_NE(nullptr, made) << type.name << " makes no driver from the shipped description";
            EXPECT_EQ(std::string(type.name), shippedText(made->getConfigRecord().driverName));
        }
    }
    // The walk found the described types (the module types among them are
    // checked again below, as the line of modules makes them).
    EXPECT_FALSE(described.empty());

    // Every module the line of modules makes: the ones made from a
    // description are made from the shipped one.
    XCDriverRSLineModuleFactory& modules = XCDriverRSLineModuleFactory::getInstance();
    for (int32_t code : modules.codes()) {
        SCOPED_TRACE(code);
        std::unique_ptr<XCDriverRSLineModule> module;
        try {
            module.reset(modules.create(2, code));
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            ADD_FAILURE() << "module " << code << ": " << (e.getMessage() ? e.getMessage() : "no message");
            continue;
        }
        ASSERT_NE(nullptr, module.get()) << "module " << code;
        const DriverConfigRecord& description = module->getConfigRecord();
        if (description.driverName.isEmpty())
            continue;
        const std::string type = shippedText(description.driverName);
        EXPECT_EQ(1u, described.count(type)) << "module " << code << " reads " << type;
        ASSERT_TRUE(module->getVariables()->createVariables());
        expectDescribedCodesInTable(type, description, *module->getVariables());
    }
}

// The JANON description describes every packed-code variable of the table
// that the analyser measures: all but the reset commands, the harmonic sets
// (made from their orders) and the period readings of the counters (fed
// with their counter).
TEST_F(ShippedDescriptions, JanonDescribesEveryMeasuredVariable) {
    std::unique_ptr<XCDriver> driver(modelRegistry().byName("JANON")->device.create(-1));
    auto* janon = dynamic_cast<XCDriverDeviceJANON*>(driver.get());
    ASSERT_NE(nullptr, janon);
    std::set<uint32_t> described;
    for (const DriverConfigModbusBlock& block : janon->getConfigRecord().modbusBlocks)
        for (const DriverConfigVariable& v : block.variables)
            EXPECT_TRUE(described.insert(v.variableCode()).second) << shippedText(v.name) << " twice";
    ASSERT_TRUE(janon->getVariables()->createVariables());
    size_t measured = 0;
    for (const auto& entry : *janon->getVariables()) {
        const uint32_t code = entry.first;
        if (!isStructuredCode(code))
            continue;
        const int family = variableCodeFamily(code);
        const int sample = static_cast<int>((code >> 16) & 3u);
        if (family == 52 || family == 18 || family == 19 || sample != 0)
            continue;
        ++measured;
        EXPECT_EQ(1u, described.count(code)) << "not described: " << shippedText(entry.second->getName());
    }
    EXPECT_GT(measured, 900u);
}

namespace {

// A Modbus device laid out as a description says: each described variable
// holds a value of its own, encoded as its type, and the value the poll must
// give it.
class ShippedSlaveLayout {
public:
    explicit ShippedSlaveLayout(const DriverConfigRecord& description) {
        int n = 0;
        for (const DriverConfigModbusBlock& block : description.modbusBlocks)
            for (const DriverConfigVariable& v : block.variables)
                // The begin and end readings split from an energy read its
                // registers and are fed with it.
                if (v.family != 0 && v.sample == 0)
                    place(block.readFunction(), v, n++);
    }
    // The slave's arguments: holding registers, then input registers (which
    // the slave applies after, over the same addresses), then bits.
    std::vector<std::string> args() const {
        std::vector<std::string> out;
        runs(out, "--registers", holding);
        runs(out, "--inputs", inputs);
        runs(out, "--bits", bits);
        return out;
    }
    // The value each described variable's code must hold, by code.
    const std::map<uint32_t, double>& expected() const { return values; }
    const std::map<uint32_t, std::string>& names() const { return described; }

private:
    void place(int function, const DriverConfigVariable& v, int n) {
        const uint32_t code = v.variableCode();
        described[code] = shippedText(v.name);
        if (v.dataType == 7) { // BOOL: one bit per address
            std::map<int, unsigned>& store = function == 1 || function == 2 ? bits : holding;
            const unsigned bit = static_cast<unsigned>(n % 2);
            store[v.address] = bit;
            values[code] = bit;
            return;
        }
        std::map<int, unsigned>& store = function == 4 ? inputs : holding;
        std::vector<unsigned> words;
        double raw = 0;
        switch (v.dataType) {
        case 0: // INT16: a negative value
            raw = -(100 + n % 3000);
            words = {static_cast<unsigned>(static_cast<int>(raw) & 0xFFFF)};
            break;
        case 1: // UINT16: within a byte (modes and quadrants are bytes)
            raw = 1 + (37 * n) % 255;
            words = {static_cast<unsigned>(raw)};
            break;
        case 2:
        case 3: { // INT32, UINT32: above 16 bits
            const uint32_t value = 70000u + 1013u * static_cast<uint32_t>(n);
            raw = value;
            words = {value >> 16, value & 0xFFFF};
            break;
        }
        case 4: { // FLOAT32
            const float value = 1.5f + static_cast<float>(n);
            uint32_t bitsOf = 0;
            std::memcpy(&bitsOf, &value, sizeof bitsOf);
            raw = value;
            words = {bitsOf >> 16, bitsOf & 0xFFFF};
            break;
        }
        case 5:
        case 6: { // INT64, UINT64: above 32 bits
            const uint64_t value = 5000000000ull + 7919ull * static_cast<uint64_t>(n);
            raw = static_cast<double>(value);
            words = {static_cast<unsigned>(value >> 48), static_cast<unsigned>((value >> 32) & 0xFFFF),
                     static_cast<unsigned>((value >> 16) & 0xFFFF), static_cast<unsigned>(value & 0xFFFF)};
            break;
        }
        default:
            ADD_FAILURE() << "type " << v.dataType << " of " << described[code];
            return;
        }
        for (size_t i = 0; i < words.size(); ++i)
            store[v.address + static_cast<int>(i)] = words[i];
        values[code] = raw * v.factor;
    }
    static void runs(std::vector<std::string>& out, const char* option,
                     const std::map<int, unsigned>& store) {
        std::string run;
        int next = -2;
        for (const auto& entry : store) {
            if (entry.first != next) {
                if (!run.empty())
                    out.insert(out.end(), {option, run});
                run = std::to_string(entry.first) + "=" + std::to_string(entry.second);
            } else {
                run += "," + std::to_string(entry.second);
            }
            next = entry.first + 1;
        }
        if (!run.empty())
            out.insert(out.end(), {option, run});
    }

    std::map<int, unsigned> holding;
    std::map<int, unsigned> inputs;
    std::map<int, unsigned> bits;
    std::map<uint32_t, double> values;
    std::map<uint32_t, std::string> described;
};

// A model's own fixture arguments (identification, set-up registers) with a
// description's layout after them.
template <class Fixture> struct ShippedLayoutFixture {
    Fixture model;
    std::vector<std::string> layout;
    std::vector<std::string> args(const std::string& log) const {
        std::vector<std::string> out = model.args(log);
        out.insert(out.end(), layout.begin(), layout.end());
        return out;
    }
};

// After one cycle every described variable the driver keeps enabled holds
// its slave value; the names of the disabled ones are returned.
std::vector<std::string> expectPolledValues(XCDriver& driver, const ShippedSlaveLayout& layout) {
    std::vector<std::string> disabled;
    for (const auto& entry : layout.expected()) {
        const std::string& name = layout.names().at(entry.first);
        XCVSVariable* variable = driver.findVariableByCode(entry.first);
        if (!variable) {
            ADD_FAILURE() << name << " is not in the table";
            continue;
        }
        if (!variable->getEnabled()) {
            disabled.push_back(name);
            continue;
        }
        double value = -1;
        EXPECT_NE(0, variable->getValueStatus()) << name << " was not read";
        variable->getValueDouble(value);
        EXPECT_NEAR(entry.second, value, std::fabs(entry.second) * 1e-9 + 1e-9) << name;
    }
    return disabled;
}

// The slave fixture of the serial analysers and meters with the type's
// shipped description in the host root.
template <class Driver> class ShippedAgainstSlave : public CompactAgainstSlave<Driver> {
protected:
    explicit ShippedAgainstSlave(const char* type) : CompactAgainstSlave<Driver>(type) {}
    void SetUp() override {
        CompactAgainstSlave<Driver>::SetUp();
        const std::string type = this->typeName;
        this->data->writeFile("usr/share/telvaro/driverJson/" + type + ".json",
                              shippedDriverDescription(type));
        forgetDriverDescriptions();
    }
    void TearDown() override {
        CompactAgainstSlave<Driver>::TearDown();
        forgetDriverDescriptions();
    }
};

class ShippedJanonAgainstSlave : public ShippedAgainstSlave<XCDriverDeviceJANON> {
protected:
    ShippedJanonAgainstSlave() : ShippedAgainstSlave<XCDriverDeviceJANON>("JANON") {}
};

// A VAGAR's identity (register 10000) and firmware version (109-110).
struct ShippedVagarIdentity {
    std::vector<std::string> args(const std::string& log) const {
        return {"--log", log, "--registers", "10000=857", "--registers", "109=1,2"};
    }
};

class ShippedVagarAgainstSlave : public ShippedAgainstSlave<XCDriverDeviceVAGAR> {
protected:
    ShippedVagarAgainstSlave() : ShippedAgainstSlave<XCDriverDeviceVAGAR>("VAGAR") {}
};

class ShippedHuzixAgainstSlave : public RelayAgainstSlave {
protected:
    void SetUp() override {
        RelayAgainstSlave::SetUp();
        data.reset(new DataFolder());
        data->writeFile("usr/share/telvaro/driverJson/HUZIX.json", shippedDriverDescription("HUZIX"));
        forgetDriverDescriptions();
    }
    void TearDown() override {
        RelayAgainstSlave::TearDown();
        data.reset();
        forgetDriverDescriptions();
    }
    std::unique_ptr<DataFolder> data;
};

} // namespace

// A JANON whose registers are where the shipped description reads them:
// one cycle fills every measured variable with the device's value. The
// slots hold modules of a kind that keeps every input and output in use and
// the demand window slides, so that the maximum demands are read too.
TEST_F(ShippedJanonAgainstSlave, OneCycleReadsEveryDescribedValue) {
    auto d = makeDriver();
    ShippedSlaveLayout layout(d->getConfigRecord());
    ShippedLayoutFixture<JanonFixture> fixture;
    fixture.model.slot1 = 560;
    fixture.model.slot2 = 560;
    fixture.model.fixedWindow = 0;
    fixture.layout = layout.args();
    startSlave(fixture);
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_TRUE(d->hasNewData());
    // The outputs are not enabled by the identification; all else is.
    for (const std::string& name : expectPolledValues(*d, layout))
        EXPECT_EQ(0u, name.rfind("DO", 0)) << name << " is disabled";
}

// A VAGAR laid out as the shipped description reads it: one cycle fills its
// voltage, current, frequency, powers, power factor and the energies of
// both quadrants with their period readings.
TEST_F(ShippedVagarAgainstSlave, OneCycleReadsEveryDescribedValue) {
    auto d = makeDriver();
    ShippedSlaveLayout layout(d->getConfigRecord());
    ShippedLayoutFixture<ShippedVagarIdentity> fixture;
    fixture.layout = layout.args();
    startSlave(fixture);
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_TRUE(expectPolledValues(*d, layout).empty());
    const uint32_t activeEnergy = packVariableCode(1, 0, 4, 0, 0, 0, 0, 0, 20);
    for (uint32_t reading : {1u, 2u}) {
        XCVSVariable* split = d->findVariableByCode(activeEnergy | (reading << 16));
        ASSERT_NE(nullptr, split);
        double value = -1;
        split->getValueDouble(value);
        EXPECT_EQ(layout.expected().at(activeEnergy), value) << reading;
    }
}

// A HUZIX laid out as the shipped description reads it: one cycle fills the
// leakage, its parts, the status bits and the reset coil's state.
TEST_F(ShippedHuzixAgainstSlave, OneCycleReadsEveryDescribedValue) {
    const DriverTypeRegistration* registration = modelRegistry().byName("HUZIX");
    ASSERT_TRUE(registration && registration->device.create);
    std::unique_ptr<XCDriverDeviceHUZIX> relay(
        static_cast<XCDriverDeviceHUZIX*>(registration->device.create(registration->device.variant)));
    ASSERT_TRUE(relay);
    XmlDocument config;
    ASSERT_EQ(1, config.parse("<driver><id>H1</id><name>H1</name><stNum>1</stNum></driver>"));
    ASSERT_EQ(1, relay->loadConfig(config.getRoot()));
    relay->start();
    ShippedSlaveLayout layout(relay->getConfigRecord());
    ShippedLayoutFixture<HuzixFixture> fixture;
    fixture.layout = layout.args();
    startSlave(fixture);
    cycle(*relay);
    ASSERT_EQ(1, relay->getStatus());
    EXPECT_TRUE(expectPolledValues(*relay, layout).empty());
    // The status bits of the relay's own answers come from the description.
    EXPECT_EQ(relay->isChannelFlagSet(1, 2),
              layout.expected().at(packVariableCode(1, 1, 0, 0, 1, 0, 0, 2, 53)) != 0);
}

#pragma once

// The models whose running totals only their configuration gives (a module
// of a line of modules, a meter whose variables its shipped driver
// description names, configured Modbus counters): one table keyed by model
// name that tells how such a model's device is made and configured as a
// user has it, so that the walk over the model registry reaches their
// history readers as well.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../generic/GmodbusTestSupport.h"
#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/DriverTypeContract.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/generic/XCDriverDeviceGMODBUS.h"
#include "drivers/io_modules/XCDriverRSLineModuleGIMAN.h"
#include "drivers/io_modules/XCDriverRSLineModulePUNUD.h"
#include "drivers/io_modules/XCDriverRSLineModuleTEZUX.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/RunningTotal.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableModBusNumeric.h"
#include "platform/XCHostPath.h"
#include "support/ShippedDescription.h"

namespace runningtotalconfigs {

// How a user has one model so that it holds running totals.
struct ReaderConfig {
    const char* model;
    // Files the model reads as its device is made (its driver description),
    // relative to the host root: (path, content).
    std::vector<std::pair<std::string, std::string>> files;
    // Children added to the contract's configuration, as XML text.
    std::string keys;
    // The device of a model the registry has no factory of a device for (a
    // module, which its line makes); null: the registry's factory.
    std::function<XCDriver*()> make;
};

// A module of a line, as its line makes it: station 2, named after the
// line, every 900 s.
inline std::function<XCDriver*()> lineModule(XCDriverRSLineModule* (*create)(int, int32_t), int32_t code) {
    return [create, code]() -> XCDriver* {
        std::unique_ptr<XCDriverRSLineModule> module(create(2, code));
        if (!module || module->writeModuleXml(XCWString(L"Line"), XCTimeSpan(0, 0, 0, 900, 0, 0)) != 1)
            return nullptr;
        return module.release();
    };
}

// The model's driver description as the system ships it.
inline std::vector<std::pair<std::string, std::string>> shipped(const std::string& model) {
    return {{"usr/share/telvaro/driverJson/" + model + ".json", shippedDriverDescription(model)}};
}

inline std::string modbusCounterKeys() {
    return "<savePeriod>900</savePeriod><variables>" +
           gmodbustest::registerVariable("CNT", 1, 2,
                                         {{"isCounter", "T"},
                                          {"counterMaxValue", "99999999"},
                                          {"precision", "2"},
                                          {"sampleMode", "differential"},
                                          {"save", "T"},
                                          {"varCode", "2"}}) +
           gmodbustest::registerVariable("PLAIN", 3, 1, {{"save", "T"}, {"varCode", "3"}}) + "</variables>";
}

inline const std::vector<ReaderConfig>& readerConfigs() {
    static const std::vector<ReaderConfig> table = {
        // Their energies and counters are described by the driver files the
        // system ships.
        {"JANON", shipped("JANON"), "", nullptr},
        {"VAGAR", shipped("VAGAR"), "", nullptr},
        {"RSLINEGIMAN", shipped("RSLINEGIMAN"), "", lineModule(&createRSLineModuleGIMAN, 561)},
        {"RSLINETEZUX", shipped("RSLINETEZUX"), "", lineModule(&createRSLineModuleTEZUX, 563)},
        // The pulse-counting variant, its counters wrapping at 10^12.
        {"RSLINEPUNUD", {}, "", lineModule(&createRSLineModulePUNUD, 557)},
        // A counter of two registers with two decimals and a maximum, stored
        // and read as a running total, beside a plain stored value, in
        // either variant of the driver.
        {"GMODBUS", {}, modbusCounterKeys(), nullptr},
        {"GMODBUSfromVANTREL", {}, modbusCounterKeys(), nullptr},
    };
    return table;
}

inline const ReaderConfig* readerConfigFor(const char* model) {
    if (model == nullptr)
        return nullptr;
    for (const ReaderConfig& config : readerConfigs())
        if (std::string(config.model) == model)
            return &config;
    return nullptr;
}

inline void writeBelowRoot(const std::string& relative, const std::string& bytes) {
    const std::string root = XCHostPath::root();
    const std::string path = root + "/" + relative;
    for (size_t at = root.size() + 1; (at = path.find('/', at)) != std::string::npos; ++at)
        ::mkdir(path.substr(0, at).c_str(), 0755);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The device of a model of the table under the host root in force, made
// and configured as its user has it: false when the table does not hold
// the model; true with a null device when the model refuses its
// configuration.
inline bool makeConfigured(const DriverTypeRegistration& type, std::unique_ptr<XCDriver>& driver,
                           XCDriverDevice*& device) {
    const ReaderConfig* config = readerConfigFor(type.name);
    if (config == nullptr)
        return false;
    device = nullptr;
    for (const auto& file : config->files)
        writeBelowRoot(file.first, file.second);
    // Descriptions read earlier are read anew from these files, and stay no
    // longer than the scratch root they came from.
    forgetDriverDescriptions();
    struct Forget {
        ~Forget() { forgetDriverDescriptions(); }
    } forget;
    if (config->make) {
        driver.reset(config->make());
        device = dynamic_cast<XCDriverDevice*>(driver.get());
        return true;
    }
    const DriverTypeRegistration::FactorySlot& slot = type.device.present ? type.device : type.firstLevel;
    if (slot.present && slot.create)
        driver.reset(slot.create(slot.variant));
    if (!driver)
        return true;
    XmlDocument input;
    XmlNode* element = input.createRoot(L"driver");
    DriverTypeContract::fillContractConfigFor(element, type, slot);
    XmlDocument keys;
    if (!config->keys.empty()) {
        if (!keys.parse(("<keys>" + config->keys + "</keys>").c_str()) || keys.getRoot() == nullptr)
            return true;
        for (auto it = keys.getRoot()->childrenBegin(); it != keys.getRoot()->childrenEnd(); ++it)
            element->addChild((*it)->getName().data())->copyFrom(**it);
    }
    if (driver->loadConfig(element) != 1)
        return true;
    device = dynamic_cast<XCDriverDevice*>(driver.get());
    if (XCDriverContainer* container = dynamic_cast<XCDriverContainer*>(driver.get()))
        device = container->getDevice();
    return true;
}

// Where a configured counter wraps: a module's counters at the module's
// maximum, a Modbus counter at its configured maximum in steps of its
// last decimal; none for other devices.
inline std::vector<RunningTotalRollover> configuredRollovers(XCDriverDevice& device, uint32_t code) {
    if (auto* module = dynamic_cast<XCDriverRSLineModule*>(&device))
        return {RunningTotalRollover{module->getCounterMaximum(), 1.0, RunningTotalRollover::kFraction}};
    if (dynamic_cast<XCDriverDeviceGMODBUS*>(&device) != nullptr) {
        auto* numeric = dynamic_cast<XCVSVariableModBusNumeric*>(device.findVariableByCode(code));
        if (numeric != nullptr && numeric->getMaximum() > 0.0)
            return {RunningTotalRollover{numeric->getMaximum(), numeric->getScale(),
                                         RunningTotalRollover::kFraction}};
    }
    return {};
}

// Stores the device's variables as one record dated `end`, as the device's
// own store does at a store time; an empty text, or why it could not.
inline std::string storeOneRecord(XCDriverDevice& device, const XCDateTime& end) {
    try {
        device.prepareStoreRecord();
        device.writeStdRecord(end);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        return std::string("its store throws: ") + (e.getMessage() ? e.getMessage() : "?");
    }
    return "";
}

// Writes the records through the device's own store while every other
// stored variable holds a value, so that a record lacking the total's
// reading (NaN) is still a record of the file: a device whose only stored
// value is missing writes no record. An empty text, or why the records
// could not be written.
template <class Records>
std::string writeBesideOtherValues(XCDriverDevice& device, uint32_t code, const Records& records) {
    XCVSVariable* target = device.findVariableByCode(code);
    if (target == nullptr)
        return "the variable is not in the device's table";
    std::vector<XCVSVariable*> others;
    if (XCDriverVars* table = device.getVariables())
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it) {
            const XCVSStoreInfo* store = it->second ? it->second->getStoreInfo() : nullptr;
            if (it->second != target && store != nullptr && store->getStoreCode() >= 0 &&
                it->second->getEnabled())
                others.push_back(it->second);
        }
    double other = 1.0;
    for (const auto& record : records) {
        for (XCVSVariable* variable : others)
            variable->setValueDouble(other);
        other += 1.0;
        target->setValueDouble(record.reading);
        const std::string failed = storeOneRecord(device, record.end);
        if (!failed.empty())
            return failed;
    }
    return "";
}

} // namespace runningtotalconfigs

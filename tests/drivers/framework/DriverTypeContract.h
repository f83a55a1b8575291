#pragma once

#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <map>

#include "datafiles/XCStdFile.h"
#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"

// What every registered driver type promises, checked for one registration.
// Each broken promise is one message that starts with the type's name, so a
// failing walk over the registry names the type at fault.
namespace DriverTypeContract {

inline std::string contractText(const XCWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

// The children of an element as "name=text;" in order.
inline std::string contractChildren(const XmlNode* element) {
    std::string out;
    for (auto child = element->childrenBegin(); child != element->childrenEnd(); ++child)
        out += contractText((*child)->getName()) + "=" + contractText((*child)->getText()) + ";";
    return out;
}

// A configuration every device driver reads: the driver keys and a station.
inline void fillContractConfig(XmlNode* element, const char* type) {
    element->setChildText(L"id", L"D42");
    element->setChildText(L"name", L"Contract device");
    element->setChildText(L"description", L"Checked by the contract");
    element->setChildText(L"driver", XCWString(type).data());
    element->setChildText(L"stNum", L"7");
}

// The configuration every driver of the slot reads: the driver keys and a
// station, with what the model's class needs besides (its line, its
// sensors). The host box of a line of modules needs a host root, as its
// line's port lies under it.
inline void fillContractConfigFor(XmlNode* element, const DriverTypeRegistration& type,
                                  const DriverTypeRegistration::FactorySlot& slot) {
    fillContractConfig(element, type.name);
    // A device that owns its line reads the line's keys as well.
    if (slot.className != nullptr && (std::wstring(slot.className).rfind(L"XCDriverTCPDevice", 0) == 0 ||
                                      std::wstring(slot.className).rfind(L"XCDriverContainer", 0) == 0)) {
        // The type's own line kind when it names one ("TCP" or "RS" only for
        // some), else Modbus/TCP.
        const bool ownChannel = type.channelNames.size() == 1;
        element->setChildText(L"type", ownChannel ? type.channelNames[0] : L"ModbusTCP");
        element->setChildText(L"address", L"127.0.0.1");
        element->setChildText(L"socket", L"1502");
        element->setChildText(L"port", L"2");
    }
    // The host box of a line of modules reads its line from "connectionLine".
    if (slot.className != nullptr && std::wstring(slot.className) == L"XCDriverEmbeddedDeviceGOJOSLINE") {
        XmlNode* line = element->addChild(L"connectionLine");
        line->setChildText(L"id", L"D42");
        line->setChildText(L"name", L"Contract device_LINECOM");
        line->setChildText(L"driver", L"COM_RS");
        line->setChildText(L"port", L"2");
        line->addChild(L"cadence")->setChildText(L"value", L"10");
    }
    // The TCP gateway of a line of modules reads its two lines from
    // "connectionLine" and "connectionRS".
    if (slot.className != nullptr && std::wstring(slot.className) == L"XCDriverTCPDeviceLineNOTU") {
        XmlNode* line = element->addChild(L"connectionLine");
        line->setChildText(L"id", L"D42L");
        line->setChildText(L"name", L"Contract device_LINE");
        line->setChildText(L"address", L"127.0.0.1");
        line->setChildText(L"socket", L"1502");
        XmlNode* rs = element->addChild(L"connectionRS");
        rs->setChildText(L"address", L"127.0.0.1");
        rs->setChildText(L"socket", L"1502");
    }
    // A radio sensor manager needs its list of sensors.
    if (slot.className != nullptr && std::wstring(slot.className) == L"XCDriverDeviceRFManager") {
        XmlNode* sensor = element->addChild(L"sensors")->addChild(L"sensor");
        sensor->setChildText(L"id", L"s1");
        sensor->setChildText(L"name", L"S1");
        sensor->setChildText(L"serial", L"1A");
        sensor->setChildText(L"type", L"1");
    }
}

// Saves the driver's configuration, loads it into a second driver of the
// type and saves that: both saves must agree and keep the name, and a device
// below a line its station.
inline void checkConfigRoundTrip(const DriverTypeRegistration& type,
                                 const DriverTypeRegistration::FactorySlot& slot, bool belowLine,
                                 std::vector<std::string>& failures) {
    const std::string name(type.name);
    std::unique_ptr<XCDriver> first(slot.create(slot.variant));
    if (!first)
        return; // a known type without a driver in this build
    std::unique_ptr<XCDriver> second(slot.create(slot.variant));
    XmlDocument input;
    XmlNode* element = input.createRoot(L"driver");
    fillContractConfigFor(element, type, slot);
    // The host box's port lies under a scratch host root with no serial
    // device.
    std::unique_ptr<ScratchFolder> root;
    if (slot.className != nullptr && std::wstring(slot.className) == L"XCDriverEmbeddedDeviceGOJOSLINE") {
        root.reset(new ScratchFolder());
        XCHostPath::setRoot(root->path());
    }
    struct RootReset {
        bool active;
        ~RootReset() {
            if (active)
                XCHostPath::resetRoot();
        }
    } rootReset{root != nullptr};
    if (first->loadConfig(element) != 1) {
        failures.push_back(name + ": the driver refuses a configuration with the driver keys");
        return;
    }
    XmlDocument saved;
    XmlNode* savedElement = saved.createRoot(L"driver");
    first->saveConfig(savedElement);
    XmlDocument again;
    XmlNode* againElement = again.createRoot(L"driver");
    if (!second || second->loadConfig(savedElement) != 1) {
        failures.push_back(name + ": the driver refuses its own saved configuration");
        return;
    }
    second->saveConfig(againElement);
    const std::string once = contractChildren(savedElement);
    const std::string twice = contractChildren(againElement);
    if (once != twice)
        failures.push_back(name + ": the configuration does not round-trip (" + once + " then " + twice +
                           ")");
    for (const char* kept : {"name=Contract device;", "stNum=7;"})
        if ((belowLine || kept[0] == 'n') && once.find(kept) == std::string::npos)
            failures.push_back(name + ": the saved configuration loses " + kept + " (" + once + ")");
}

// The columns a file tells apart: an STD file finds a record variable by
// the low twelve bits of its code, a TVF or TVV file by the whole code.
inline int contractColumnOf(int32_t code, unsigned fileKind) {
    return fileKind == kTvfKind || fileKind == kTvvKind ? code : (code & 0x0FFF);
}

// The enabled variables of the table that have a store code: (code, name).
inline std::vector<std::pair<int32_t, std::string>> contractStoredVariables(XCDriverVars& table) {
    std::vector<std::pair<int32_t, std::string>> stored;
    for (auto it = table.codeMapBegin(); it != table.codeMapEnd(); ++it) {
        const XCVSStoreInfo* store = it->second ? it->second->getStoreInfo() : nullptr;
        if (store != nullptr && store->getStoreCode() >= 0 && it->second->getEnabled())
            stored.emplace_back(store->getStoreCode(), contractText(it->second->getName()));
    }
    return stored;
}

// Every enabled stored variable of the table has a column of its own in the
// device's file: two variables under one record code could never be told
// apart again. (The STD files' own headers are checked as they are made.)
inline void checkRecordCodesOfTable(const std::string& name, XCDriverVars& table, unsigned fileKind,
                                    std::vector<std::string>& failures) {
    std::map<int32_t, std::string> owners;
    for (const auto& variable : contractStoredVariables(table)) {
        const int32_t column = contractColumnOf(variable.first, fileKind);
        auto known = owners.find(column);
        if (known == owners.end())
            owners[column] = variable.second;
        else
            failures.push_back(name + ": record code " + std::to_string(variable.first) + " stores both " +
                               known->second + " and " + variable.second);
    }
}

// The header of a new STD file of the device lists no record code twice.
// The file is made under the host root in use (a scratch one when none is
// set) and removed again. False, with the reason, when the model lays out
// no file this way (createStdFile throws or answers false).
inline bool checkStdFileRecordCodes(const std::string& name,
                                    const std::function<bool(const XCWString&)>& createStdFile,
                                    std::string& unbuilt, std::vector<std::string>& failures) {
    std::unique_ptr<ScratchFolder> scratch;
    if (!XCHostPath::hasRoot()) {
        scratch.reset(new ScratchFolder());
        XCHostPath::setRoot(scratch->path());
    }
    struct Cleanup {
        bool ownRoot;
        ~Cleanup() {
            for (const char* file : {"/contract-record-layout.std", "/contract-record-layout.istd"})
                std::remove((XCHostPath::root() + file).c_str());
            if (ownRoot)
                XCHostPath::resetRoot();
        }
    } cleanup{scratch != nullptr};
    const XCWString path(L"/contract-record-layout.std");
    bool created = false;
    try {
        created = createStdFile(path);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        unbuilt = "createStdFile throws " + std::to_string(e.getCode()) + " " +
                  (e.getMessage() ? e.getMessage() : "");
        return false;
    }
    if (!created) {
        unbuilt = "createStdFile answers false";
        return false;
    }
    XCStdFile file(true);
    if (!file.open(path, true)) {
        failures.push_back(name + ": the new STD file does not open");
        return true;
    }
    std::map<int, int> seen;
    for (int i = 0; i < file.recordVariableCount(); ++i) {
        const int identifier = file.recordVariableCode(i) & 0x0FFF;
        if (seen.count(identifier) != 0)
            failures.push_back(name + ": the STD file's header lists record code " +
                               std::to_string(identifier) + " twice (columns " +
                               std::to_string(seen[identifier]) + " and " + std::to_string(i) + ")");
        else
            seen[identifier] = i;
    }
    file.close();
    return true;
}

// The models whose device lays out no STD file of the device base's
// periodic store (their createStdFile keeps the base's answer, false), each
// with what it keeps instead; the walk checks that instead. Any other model
// whose STD file cannot be laid out fails the walk.
enum class ContractLayout {
    OwnFile,       // an STD-laid-out file of its own, made by the exception's maker
    StoresNothing, // no variable of its table is stored: the table is checked for that
    StdColumns,    // STD-like files laid out elsewhere from the table's store codes
    WholeCodes,    // files that tell values apart by the whole code (virtual files)
};
struct ContractLayoutException {
    const char* type;
    ContractLayout layout;
    const char* why;
    // OwnFile: makes the file at the path.
    std::function<bool(XCDriverDevice&, const XCWString&)> make;
};

// The GIEC's load-curve file (its WATT file) of a quarter-hour period,
// which the meter's identification gives in service.
inline bool contractGiecCurveFile(XCDriverDevice& device, const XCWString& path) {
    XCDriverDeviceGIEC* meter = dynamic_cast<XCDriverDeviceGIEC*>(&device);
    return meter != nullptr && meter->createCurveFile(path, false, 900);
}
inline const std::vector<ContractLayoutException>& contractLayoutExceptions() {
    static const std::vector<ContractLayoutException> exceptions = {
        {"GIEC", ContractLayout::OwnFile, "its WATT file needs the meter's integration period",
         contractGiecCurveFile},
        {"GIECRS", ContractLayout::OwnFile, "its WATT file needs the meter's integration period",
         contractGiecCurveFile},
        {"GIECTCP", ContractLayout::OwnFile, "its WATT file needs the meter's integration period",
         contractGiecCurveFile},
        {"GMODBUS", ContractLayout::WholeCodes, "it keeps virtual files", nullptr},
        {"GMODBUSfromVANTREL", ContractLayout::WholeCodes, "it keeps virtual files", nullptr},
        {"RUMIN", ContractLayout::StdColumns, "its files are downloaded from the analyser", nullptr},
        {"RUMINRS", ContractLayout::StdColumns, "its files are downloaded from the analyser", nullptr},
        {"RUMINTCP", ContractLayout::StdColumns, "its files are downloaded from the analyser", nullptr},
        {"VEVI", ContractLayout::StdColumns, "its files are downloaded from the analyser", nullptr},
        {"VEVIRS", ContractLayout::StdColumns, "its files are downloaded from the analyser", nullptr},
        {"VEVITCP", ContractLayout::StdColumns, "its files are downloaded from the analyser", nullptr},
        {"NURIL", ContractLayout::StoresNothing, "it keeps no periodic records", nullptr},
        {"POSEL", ContractLayout::StoresNothing, "its charges go to its charge records", nullptr},
        {"TAGREADER", ContractLayout::StoresNothing, "it keeps no periodic records", nullptr},
        {"RF-GATEWAY", ContractLayout::StoresNothing, "its sensors' managers store their values", nullptr},
    };
    return exceptions;
}

inline const ContractLayoutException* contractLayoutException(const std::string& name) {
    for (const ContractLayoutException& exception : contractLayoutExceptions())
        if (name == exception.type)
            return &exception;
    return nullptr;
}

// The record layout of the device the type's factories build (or hold in
// their container): the header of its new STD file; for a model that keeps
// TVF or TVV files, whose fields are its stored variables, its table; for a
// model named in contractLayoutExceptions, what the exception says.
inline void checkRecordLayout(const DriverTypeRegistration& type, std::vector<std::string>& failures) {
    const std::string name(type.name ? type.name : "");
    unsigned fileKind = kStdKind;
    // The device of the type, or the one its container holds.
    std::unique_ptr<XCDriver> driver;
    XCDriverDevice* device = nullptr;
    if (type.device.present && type.device.create) {
        driver.reset(type.device.create(type.device.variant));
        device = dynamic_cast<XCDriverDevice*>(driver.get());
    } else if (type.firstLevel.present && type.firstLevel.create) {
        driver.reset(type.firstLevel.create(type.firstLevel.variant));
        if (XCDriverContainer* container = dynamic_cast<XCDriverContainer*>(driver.get()))
            device = container->getDevice();
    }
    if (device == nullptr)
        return; // no device: nothing is stored
    const ContractLayoutException* exception = contractLayoutException(name);
    fileKind = device->recordFileKind();
    if (fileKind == kStdKind) {
        std::string unbuilt;
        const auto createStdFile = [device](const XCWString& path) { return device->createStdFile(path); };
        if (checkStdFileRecordCodes(name, createStdFile, unbuilt, failures)) {
            if (exception != nullptr)
                failures.push_back(name + ": is named as laying out no STD file (" + exception->why +
                                   ") but lays one out");
            return;
        }
        if (exception == nullptr) {
            failures.push_back(name + ": its STD file's layout cannot be built (" + unbuilt +
                               "), so its record codes are not checked");
            return;
        }
        if (exception->layout == ContractLayout::OwnFile) {
            const auto make = [device, exception](const XCWString& path) {
                return exception->make(*device, path);
            };
            if (!checkStdFileRecordCodes(name, make, unbuilt, failures))
                failures.push_back(name + ": its own file (" + exception->why +
                                   ") cannot be laid out either (" + unbuilt + ")");
            return;
        }
        fileKind = exception->layout == ContractLayout::WholeCodes ? kTvfKind : kStdKind;
    } else if (exception != nullptr) {
        failures.push_back(name + ": is named as laying out no STD file (" + exception->why +
                           ") but keeps files of kind " + std::to_string(fileKind));
    }
    if (!type.makeTable) {
        if (exception != nullptr)
            failures.push_back(name + ": has no table to check in place of its STD file");
        return;
    }
    std::unique_ptr<XCDriverVars> table;
    try {
        table.reset(type.makeTable(XCWString(type.name).data()));
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        return; // reported by check()
    }
    if (!table || !table->createVariables())
        return; // reported by check()
    if (exception != nullptr && exception->layout == ContractLayout::StoresNothing) {
        for (const auto& variable : contractStoredVariables(*table))
            failures.push_back(name + ": is named as storing nothing (" + exception->why + ") but stores " +
                               variable.second);
        return;
    }
    checkRecordCodesOfTable(name, *table, fileKind, failures);
}

// The type's table is made and holds the standard variables; the drivers
// its factories build read and write their configuration unchanged.
inline std::vector<std::string> check(const DriverTypeRegistration& type) {
    std::vector<std::string> failures;
    const std::string name(type.name ? type.name : "");
    if (type.makeTable) {
        std::unique_ptr<XCDriverVars> table;
        try {
            table.reset(type.makeTable(XCWString(type.name).data()));
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            failures.push_back(name + ": the table throws " + std::to_string(e.getCode()) + " " +
                               (e.getMessage() ? e.getMessage() : ""));
        }
        if (table && !table->createVariables())
            failures.push_back(name + ": the table's createVariables fails");
        else if (table) {
            for (const wchar_t* standard : {L"NAME", L"DESCRIPTION", L"VDTTM", L"STATUS"})
                if (!table->findVariableByName(standard))
                    failures.push_back(name + ": the table lacks the standard variable " +
                                       contractText(XCWString(standard)));
        } else if (failures.empty())
            failures.push_back(name + ": the table maker answers no table");
    }
    if (type.device.present && type.device.create)
        checkConfigRoundTrip(type, type.device, true, failures);
    if (type.firstLevel.present && type.firstLevel.create)
        checkConfigRoundTrip(type, type.firstLevel, false, failures);
    checkRecordLayout(type, failures);
    return failures;
}

} // namespace DriverTypeContract

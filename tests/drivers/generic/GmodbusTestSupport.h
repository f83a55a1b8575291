#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drivers/generic/XCDriverDeviceGMODBUS.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariableModBus.h"

// Configurations of Generic Modbus devices for the tests: a "variable"
// element from its keys, and a device element holding them.
namespace gmodbustest {

typedef std::vector<std::pair<std::string, std::string>> Keys;

inline std::string variableXml(const Keys& keys) {
    std::string out = "<variable>";
    for (const auto& k : keys)
        out += "<" + k.first + ">" + k.second + "</" + k.first + ">";
    return out + "</variable>";
}

// A register variable of `registers` registers at the address.
inline std::string registerVariable(const std::string& id, int address, int registers, Keys more = {}) {
    Keys keys = {{"id", id},
                 {"name", id},
                 {"type", "NUMERIC"},
                 {"registers", std::to_string(registers)},
                 {"initAddress", std::to_string(address)}};
    keys.insert(keys.end(), more.begin(), more.end());
    return variableXml(keys);
}

inline std::string bitVariable(const std::string& id, int address, Keys more = {}) {
    Keys keys = {{"id", id}, {"name", id}, {"type", "BINARY"}, {"initAddress", std::to_string(address)}};
    keys.insert(keys.end(), more.begin(), more.end());
    return variableXml(keys);
}

// The device element: the driver keys, the extra children and the
// variables.
inline std::string deviceXml(const std::string& variables, const std::string& extra = "",
                             const std::string& type = "GMODBUS") {
    return "<device><id>G1</id><name>Meter</name><driver>" + type + "</driver><stNum>1</stNum>" + extra +
           "<variables>" + variables + "</variables></device>";
}

// A device of the variant loaded from the element's text; null when the
// text does not parse or the device refuses it.
template <class Device = XCDriverDeviceGMODBUS>
std::unique_ptr<Device> loadDevice(const std::string& xml, int variant = 0) {
    XmlDocument document;
    if (!document.parse(xml.c_str()) || !document.getRoot())
        return nullptr;
    std::unique_ptr<Device> device(new Device(variant));
    if (device->loadConfig(document.getRoot()) != 1)
        return nullptr;
    return device;
}

inline XCVSVariableModBus* modbusVariable(XCDriverDeviceGMODBUS& device, const wchar_t* name) {
    XCVSVariable* variable = device.findVariable(name);
    return variable && variable->getKind() == 2 ? static_cast<XCVSVariableModBus*>(variable) : nullptr;
}

// The blocks as "first:count" (a "b" before bit blocks, a "g" before
// groups), joined by " ".
inline std::string blockText(const XCDriverDeviceGMODBUS& device) {
    std::string out;
    for (const auto& block : device.getBlocks()) {
        if (!out.empty())
            out += " ";
        out += std::string(block->numeric == 0 ? "b" : "") + (block->group ? "g" : "") +
               std::to_string(block->firstRegister) + ":" + std::to_string(block->registerCount);
    }
    return out;
}

} // namespace gmodbustest

#include "drivers/generic/loadDriverConfigFromJson.h"

#include "drivers/framework/DriverConfigRecord.h"
#include "drivers/generic/DriverConfigFromJsonCreator.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"

#include <map>
#include <mutex>
#include <string>

using Domain::CoreExceptionNS::CoreException;

namespace {

// The cache of the run: one record per type token, never refreshed.
struct DescriptionCache {
    std::mutex mutex;
    std::map<XCWString, DriverConfigRecord> records;
};

DescriptionCache& cache() {
    static DescriptionCache instance;
    return instance;
}

std::string utf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

// The name for a message: printable ASCII kept, anything else as "?", so a
// refused name cannot forge log lines.
std::string printable(const XCWString& name) {
    std::string out;
    for (int32_t i = 0; i < name.length(); ++i) {
        const wchar_t c = name.data()[i];
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace

bool isDriverJsonName(const XCWString& name) {
    if (name.isEmpty() || name.find(L"..") >= 0)
        return false;
    for (int32_t i = 0; i < name.length(); ++i) {
        const wchar_t c = name.data()[i];
        if (c < 0x20 || c == 0x7F || c == L'/' || c == L'\\')
            return false;
    }
    return true;
}

XCWString driverJsonPath(const XCWString& name) {
    if (!isDriverJsonName(name))
        return XCWString();
    return getShareDirectory() + L"driverJson/" + name + L".json";
}

void splitEnergyVariables(DriverConfigRecord& record) {
    for (DriverConfigModbusBlock& block : record.modbusBlocks) {
        const size_t described = block.variables.size();
        for (size_t i = 0; i < described; ++i) {
            DriverConfigVariable& v = block.variables[i];
            if (v.family == 0 || v.sample != 7)
                continue;
            XCWString wideName;
            for (int32_t k = 0; k < v.name.length(); ++k)
                wideName.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(v.name.data()[k])));
            logMessage(LogEmerg, L"Detected ENERGY variable '%ls'! Doing 1->3...", wideName.data());
            v.sample = 0;
            DriverConfigVariable begin = v;
            begin.name = v.name + "B";
            begin.refresh = 0;
            begin.sample = 1;
            begin.sampleMode = 11;
            begin.stdCode = -1;
            DriverConfigVariable end = v;
            end.name = v.name + "E";
            end.refresh = 0;
            end.sample = 2;
            end.sampleMode = 7;
            end.stdCode = -1;
            // v is not used past this point: the appends may move it.
            block.variables.push_back(begin);
            block.variables.push_back(end);
        }
    }
}

DriverConfigRecord loadDriverConfigFromJson(const XCWString& type, bool mandatoryInfo) {
    DescriptionCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    const auto cached = c.records.find(type);
    if (cached != c.records.end())
        return cached->second;

    if (!isDriverJsonName(type)) {
        const std::string message = "Driver type '" + printable(type) + "' is not a valid description name!";
        throw CoreException(3, message.c_str());
    }
    const XCWString path = driverJsonPath(type);
    JsonDocument document;
    bool loaded = false;
    try {
        loaded = document.load(path.data());
    } catch (const StdRuntimeException&) {
        loaded = false;
    }
    if (!loaded) {
        const std::string message = "File '" + utf8(path) + "' is missing or bad formatted!";
        throw CoreException(3, message.c_str());
    }

    DriverConfigFromJsonCreator creator(document, mandatoryInfo);
    creator.readDocument();
    DriverConfigRecord record = creator.getRecord();
    splitEnergyVariables(record);
    c.records.emplace(type, record);
    return record;
}

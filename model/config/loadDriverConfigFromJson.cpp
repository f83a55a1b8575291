#include "model/config/loadDriverConfigFromJson.h"

#include <vector>

#include "model/config/DriverConfigRecord.h"
#include "model/config/DriverConfigFromJsonCreator.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/sys/UnusableFileError.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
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

// A reading of an energy variable at the beginning or the end of the
// period: same registers, its own name and sample, not refreshed, not
// stored.
DriverConfigVariable energyReading(const DriverConfigVariable& energy, const char* suffix, int32_t sample,
                                   int32_t sampleMode) {
    DriverConfigVariable reading = energy;
    reading.name = energy.name + suffix;
    reading.refresh = 0;
    reading.sample = sample;
    reading.sampleMode = sampleMode;
    reading.stdCode = -1;
    return reading;
}

} // namespace

bool isDriverJsonName(const XCWString& name) {
    return isFolderBoundName(name);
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
            const DriverConfigVariable begin = energyReading(v, "B", 1, 11);
            const DriverConfigVariable end = energyReading(v, "E", 2, 7);
            // v is not used past this point: the appends may move it.
            block.variables.push_back(begin);
            block.variables.push_back(end);
        }
    }
}

void forgetDriverDescriptions() {
    DescriptionCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.records.clear();
}

std::string unreadableDriverDescription() {
    std::vector<XCWString> types;
    {
        DescriptionCache& c = cache();
        std::lock_guard<std::mutex> lock(c.mutex);
        for (const auto& entry : c.records)
            types.push_back(entry.first);
    }
    for (const XCWString& type : types) {
        const XCWString path = driverJsonPath(type);
        JsonDocument document;
        if (!document.loadWhole(path.data()))
            return utf8(path) + ": " + JsonDocument::fileRefusal(utf8(path));
    }
    return std::string();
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
    if (!document.loadWhole(path.data())) {
        const std::string message = "File '" + utf8(path) + "' is missing or bad formatted!";
        throw UnusableFileError(utf8(path), JsonDocument::fileRefusal(utf8(path)), message.c_str());
    }

    DriverConfigFromJsonCreator creator(document, mandatoryInfo);
    creator.readDocument();
    DriverConfigRecord record = creator.getRecord();
    splitEnergyVariables(record);
    c.records.emplace(type, record);
    return record;
}

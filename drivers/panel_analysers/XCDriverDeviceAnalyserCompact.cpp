// The rows the compact analysers share: signed readings split into their
// consumed and generated variables, extremes resolved from the maxima and
// minima blocks, held demand values, forced registers and commands, the
// resets after a record and the station taken from the serial number.

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

void XCDriverDeviceAnalyser::sampleCode(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDoubleAlias(value);
}

bool XCDriverDeviceAnalyser::splitSignedRows(const XCModBusTransaction& answer, int base,
                                             const AnalyserSignedRow* rows, size_t count, uint32_t kindOffset,
                                             int extremeSlot) {
    bool activeNegative = false;
    for (size_t i = 0; i < count; ++i) {
        const AnalyserSignedRow& row = rows[i];
        const double value = analyserS32(answer, base + row.offset) * row.scale;
        double consumed = 0.0, generated = 0.0;
        if (row.rule == AnalyserSignOfActive) {
            (activeNegative ? generated : consumed) = value;
        } else {
            if (row.rule == AnalyserSignActive)
                activeNegative = value < 0.0;
            (value < 0.0 ? generated : consumed) = value < 0.0 ? -value : value;
        }
        if (extremeSlot >= 0 && row.rule != AnalyserSignOfActive) {
            holdExtreme(row.consumed, extremeSlot, consumed);
            holdExtreme(row.generated, extremeSlot, generated);
        } else {
            sampleCode(row.consumed + kindOffset, consumed);
            sampleCode(row.generated + kindOffset, generated);
        }
    }
    return activeNegative;
}

void XCDriverDeviceAnalyser::holdExtreme(uint32_t code, int slot, double value) {
    std::pair<double, double>& cell = extremeCells[code];
    (slot == 0 ? cell.first : cell.second) = value;
}

void XCDriverDeviceAnalyser::resolveExtremes() {
    for (const auto& cell : extremeCells) {
        const bool firstLarger = !(cell.second.first < cell.second.second);
        sampleCode(cell.first + blockSize(), firstLarger ? cell.second.first : cell.second.second);
        sampleCode(cell.first + 2 * blockSize(), firstLarger ? cell.second.second : cell.second.first);
    }
}

void XCDriverDeviceAnalyser::feedDemandRows(const XCModBusTransaction& answer, int base,
                                            const AnalyserDemandRow* rows, size_t count, bool maxima,
                                            bool fixedWindow) {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserDemandRow& row = rows[i];
        const double value = analyserS32(answer, base + row.offset) * row.scale;
        const bool split = row.generated != 0;
        const double consumed = split && value < 0.0 ? 0.0 : value;
        const double generated = value < 0.0 ? -value : 0.0;
        const size_t last = static_cast<size_t>(row.slot) + (split ? 1 : 0);
        if (heldDemand.size() <= last)
            heldDemand.resize(last + 1, 0.0);
        double* held = &heldDemand[static_cast<size_t>(row.slot)];
        if (!maxima) {
            sampleCode(row.consumed, consumed);
            if (split)
                sampleCode(row.generated, generated);
            if (fixedWindow) {
                held[0] = consumed;
                if (split)
                    held[1] = generated;
            }
            continue;
        }
        sampleCode(row.consumedMaximum, consumed);
        if (split)
            sampleCode(row.generatedMaximum, generated);
        if (consumed > held[0])
            held[0] = consumed;
        if (split && generated > held[1])
            held[1] = generated;
    }
}

void XCDriverDeviceAnalyser::publishHeldDemand(const AnalyserDemandRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserDemandRow& row = rows[i];
        double value = 0.0;
        if (heldDemandValue(rows, count, row.consumed, value)) {
            sampleCode(row.consumed, value);
            sampleCode(row.consumedMaximum, value);
        }
        if (row.generated != 0 && heldDemandValue(rows, count, row.generated, value)) {
            sampleCode(row.generated, value);
            sampleCode(row.generatedMaximum, value);
        }
    }
}

bool XCDriverDeviceAnalyser::heldDemandValue(const AnalyserDemandRow* rows, size_t count, uint32_t code,
                                             double& value) const {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserDemandRow& row = rows[i];
        int slot = -1;
        if (code == row.consumed || code == row.consumedMaximum)
            slot = row.slot;
        else if (row.generated != 0 && (code == row.generated || code == row.generatedMaximum))
            slot = row.slot + 1;
        if (slot < 0)
            continue;
        value = static_cast<size_t>(slot) < heldDemand.size() ? heldDemand[static_cast<size_t>(slot)] : 0.0;
        return true;
    }
    return false;
}

void XCDriverDeviceAnalyser::clearHeldDemand() {
    for (double& v : heldDemand)
        v = 0.0;
}

int XCDriverDeviceAnalyser::writeForcedRows(XCDriverConnection* line, const AnalyserOutputCoil* outputs,
                                            size_t outputCount, const AnalyserForcedRegister* registers,
                                            size_t registerCount, const AnalyserCommandCoil* commands,
                                            size_t commandCount) {
    bool failed = false;
    // The forced value of the code, when an enabled variable holds one; a
    // disabled variable's forced value is dropped.
    auto forced = [this](uint32_t code, double& value) {
        XCVSVariable* v = findVariableByCode(code);
        if (!v)
            return static_cast<XCVSVariable*>(nullptr);
        CSyncLock values(&driverMutex);
        if (!values.lock(0xFFFFFFFFu) || !v->hasForcedValue())
            return static_cast<XCVSVariable*>(nullptr);
        if (!v->getEnabled()) {
            v->clearForcedValue();
            return static_cast<XCVSVariable*>(nullptr);
        }
        v->getForcedDouble(value);
        return v;
    };
    double value = 0.0;
    for (size_t i = 0; i < outputCount; ++i)
        if (XCVSVariable* v = forced(outputs[i].code, value))
            failed = !writeModbusCoil(line, v, outputs[i].coil) || failed;
    for (size_t i = 0; i < registerCount; ++i)
        if (XCVSVariable* v = forced(registers[i].code, value))
            failed =
                !writeModbusRegisterValue(line, v, registers[i].address, 1, registers[i].scale) || failed;
    for (size_t i = 0; i < commandCount; ++i) {
        XCVSVariable* v = forced(commands[i].code, value);
        if (!v)
            continue;
        if (value > 0.0) {
            failed = !writeModbusCoil(line, v, commands[i].coil) || failed;
            continue;
        }
        CSyncLock values(&driverMutex);
        if (values.lock(0xFFFFFFFFu))
            v->clearForcedValue();
    }
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

void XCDriverDeviceAnalyser::askRecordResets(bool slidingWindow) {
    if (slidingWindow) {
        resetMaxDemandPending = true;
        clearHeldDemand();
    }
    resetMaxMinPending = true;
}

bool XCDriverDeviceAnalyser::sendRecordResets(XCDriverConnection* line, const AnalyserRecordResets& coils) {
    if (resetMaxMinPending) {
        if (!sendCommandCoilOnce(line, coils.maxMinCoil))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxMinPending = false;
    }
    if (resetMaxDemandPending) {
        if (!sendCommandCoilOnce(line, coils.demandCoil))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxDemandPending = false;
    }
    return true;
}

void analyserSerialStationFrame(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes) {
    bytes = {0x45,
             static_cast<uint8_t>(serial >> 16),
             static_cast<uint8_t>(serial >> 8),
             static_cast<uint8_t>(serial),
             static_cast<uint8_t>(station),
             static_cast<uint8_t>(speedCode == 14 ? 1 : 0)};
}

int XCDriverDeviceAnalyser::setupStationBySerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                 XmlDocument* document, const AnalyserSerialStation& row) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root || !line)
        return REQUEST_NO_ANSWER;
    XCString serialText, stationText;
    root->getChildTextUtf8(serialText, L"serial", "");
    root->getChildTextUtf8(stationText, L"newStnum", "");
    char* end = nullptr;
    const unsigned long long serial = std::strtoull(serialText.data(), &end, 10);
    const bool serialRead = end && end != serialText.data() && !*end && serial <= 0xFFFFFFFFull;
    const long station = std::strtol(stationText.data(), &end, 10);
    const XCWString type(row.type);
    if (!serialRead || station < getMinStationNumber(type) || station > getMaxStationNumber(type) ||
        !isModelSerial(static_cast<uint32_t>(serial)))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(0.0);
    const int32_t oldStation = stationNumber;
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < row.speedCount; ++i) {
        stationNumber = static_cast<int32_t>(station);
        line->setLineParameters(row.speedCodes[i], 8, 0, 0);
        std::vector<uint8_t> bytes;
        row.frame(static_cast<uint32_t>(serial), static_cast<int>(station), row.speedCodes[i], bytes);
        XCModBusTransaction t(40, 0);
        if (t.buildWriteRegisters(0, row.address, static_cast<int>(bytes.size() / 2), bytes.data(), 16))
            line->execute(&t, false);
        sleepMs(100);
        result = verifyIdentity(line);
        if (result != REQUEST_NO_ANSWER)
            break;
        if (progress)
            progress->setPercentDone(100.0 * (i + 1) / row.speedCount);
    }
    // Another device answering, or none, at the new station: the driver
    // keeps the station it had.
    if (result != REQUEST_DONE)
        stationNumber = oldStation;
    line->close();
    sleepMs(100);
    line->open();
    return result;
}

bool XCDriverDeviceAnalyser::parseSetupSigned(const XmlNode* node, const wchar_t* path, int32_t& out) {
    XCString text;
    node->getChildTextUtf8(text, path, "");
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    if (!*begin) {
        out = 0;
        return true;
    }
    const char* digits = begin + ((*begin == '-' || *begin == '+') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (errno != 0 || !end || *end || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

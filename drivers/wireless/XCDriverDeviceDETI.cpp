#include "drivers/wireless/XCDriverDeviceDETI.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/XCTvfFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/WirelessSetupFields.h"
#include "drivers/wireless/XCDriverVarsDeviceDETI.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace F = WirelessSetupFields;

namespace {

typedef XCDriverVarsDeviceDETI DetiVars;

const int Deti_kCommandRegister = 0;
const int Deti_kResetCoil = 0;
const int Deti_kDivisionCoil = 6;
const int Deti_kCounterFields[2] = {5, 6};
const int Deti_kCounterFieldType = -2;
// A counter that falls from above 98 % of its range wrapped around.
const double Deti_kCounterMaximum = 4294967295.0;
const RunningTotalRollover Deti_kCounterRollover{Deti_kCounterMaximum, 1.0, RunningTotalRollover::kFraction};

std::string Deti_utf8(const XCWString& text) {
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data() != nullptr ? narrow.data() : "";
}

} // namespace

XCDriverDeviceDETI::XCDriverDeviceDETI()
    : XCDriverDeviceLoraSensor(new XCDriverVarsDeviceDETI(), 19, 11, DetiVars::kSignal, DetiVars::kBattery,
                               DetiVars::kSignalPercentage, DetiVars::kBatteryPercentage,
                               DetiVars::kPresence) {}

XCDriverDeviceDETI::~XCDriverDeviceDETI() = default;

// ------------------------------------------------------------ configuration

int XCDriverDeviceDETI::loadConfig(const XmlNode* element) {
    if (!XCDriverDeviceLoraSensor::loadConfig(element))
        return 0;
    loadCounters(element);
    loadDigitalInputs(element);
    return 1;
}

void XCDriverDeviceDETI::loadCounters(const XmlNode* element) {
    for (int n = 1; n <= 2; ++n) {
        Counter& c = counters[n - 1];
        wchar_t path[48];
        std::swprintf(path, 48, L"counters/counter?num=%d?", n);
        const XmlNode* node = element->findNode(path);
        c = Counter();
        if (node != nullptr) {
            node->getChildText(c.description, L"description", L"");
            node->getChildText(c.unit, L"unit", L"");
            XCWString factor;
            node->getChildText(factor, L"factor", L"1.0");
            wchar_t* end = nullptr;
            const double value = std::wcstod(factor.data() != nullptr ? factor.data() : L"", &end);
            c.factor = end != factor.data() && std::isfinite(value) ? value : 1.0;
        }
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        if (XCVSVariable* v = findVariableByCode(n == 1 ? DetiVars::kCounter1 : DetiVars::kCounter2)) {
            if (!c.description.isEmpty())
                v->setDescriptionText(TextDescription().text(Deti_utf8(c.description).c_str()).c_str());
            else
                v->setDescriptionText(TextDescription().param(32065, n).c_str());
            v->setUnits(c.unit.isEmpty() ? 0 : getUserUnitCode(c.unit));
        }
    }
}

void XCDriverDeviceDETI::loadDigitalInputs(const XmlNode* element) {
    for (int n = 1; n <= 2; ++n) {
        XCWString& description = inputDescriptions[n - 1];
        description = XCWString(L"");
        wchar_t path[48];
        std::swprintf(path, 48, L"digitalInputs/digitalInput?num=%d?", n);
        if (const XmlNode* node = element->findNode(path))
            node->getChildText(description, L"description", L"");
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        if (XCVSVariable* v = findVariableByCode(DetiVars::kInput1 + n - 1)) {
            if (!description.isEmpty())
                v->setDescriptionText(TextDescription().text(Deti_utf8(description).c_str()).c_str());
            else
                v->setDescriptionText(TextDescription().param(572, n).c_str());
        }
    }
}

int XCDriverDeviceDETI::saveConfig(XmlNode* element) const {
    XCDriverDeviceLoraSensor::saveConfig(element);
    element->removeChildren(L"counters");
    element->removeChildren(L"digitalInputs");
    XmlNode* list = element->addChild(L"counters");
    for (int n = 1; n <= 2; ++n) {
        const Counter& c = counters[n - 1];
        XmlNode* node = list->addChild(L"counter");
        F::setNumber(node, L"num", n);
        node->setChildText(L"description", c.description);
        node->setChildText(L"unit", c.unit);
        char text[64];
        std::snprintf(text, sizeof text, "%f", c.factor);
        F::setText(node, L"factor", text);
    }
    list = element->addChild(L"digitalInputs");
    for (int n = 1; n <= 2; ++n) {
        XmlNode* node = list->addChild(L"digitalInput");
        F::setNumber(node, L"num", n);
        node->setChildText(L"description", inputDescriptions[n - 1]);
    }
    return 1;
}

// ------------------------------------------------------------------ values

int XCDriverDeviceDETI::factorDecimals(double factor) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", std::fabs(factor));
    const char* point = std::strchr(text, '.');
    if (point == nullptr)
        return 0;
    int decimals = static_cast<int>(std::strlen(point + 1));
    while (decimals > 0 && point[decimals] == '0')
        --decimals;
    return decimals;
}

bool XCDriverDeviceDETI::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (!XCDriverDeviceLoraSensor::getVariableValue(variable, out))
        return false;
    const uint32_t code = variable->getCode();
    if (code == DetiVars::kCounter1 || code == DetiVars::kCounter2)
        out.setDouble(out.getDouble() * counters[code - DetiVars::kCounter1].factor);
    return true;
}

bool XCDriverDeviceDETI::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverDeviceLoraSensor::getVariableInfoByHandle(handle, out))
        return false;
    const uint32_t code = handleCode(handle);
    if (code == DetiVars::kCounter1 || code == DetiVars::kCounter2) {
        out.decimals = factorDecimals(counters[code - DetiVars::kCounter1].factor);
        out.displayDecimals = out.decimals;
    }
    return true;
}

void XCDriverDeviceDETI::takeMeasurements(const XCModBusTransaction& answer) {
    setValue(DetiVars::kTemperature1, static_cast<int16_t>(answer.getRegister(6)) / 10.0);
    setValue(DetiVars::kTemperature2, static_cast<int16_t>(answer.getRegister(7)) / 10.0);
    // Low word first.
    setValue(DetiVars::kCounter1, answer.getRegister(9) * 65536.0 + answer.getRegister(8));
    setValue(DetiVars::kCounter2, answer.getRegister(11) * 65536.0 + answer.getRegister(10));
}

void XCDriverDeviceDETI::takeStates(const XCModBusTransaction& answer) {
    for (int bit = 0; bit < 6; ++bit)
        setValue(DetiVars::kInput1 + bit, answer.getBit(bit) ? 1.0 : 0.0);
}

// ------------------------------------------------------------------ reset

int XCDriverDeviceDETI::resetCounters(XCDriverConnection* line) {
    bool forced[2] = {false, false};
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"counter reset"))
            return 0;
        for (int k = 0; k < 2; ++k) {
            XCVSVariable* v =
                findVariableByCode(k == 0 ? DetiVars::kResetCounter1 : DetiVars::kResetCounter2);
            forced[k] = v != nullptr && v->hasForcedValue();
        }
    }
    bool failed = false;
    for (int k = 0; k < 2; ++k) {
        if (!forced[k])
            continue;
        const int command = k == 0 ? 501 : 502;
        const uint8_t data[2] = {static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command & 0xFF)};
        XCModBusTransaction write(40, 0);
        if (!writeRegistersWithRetry(write, line, stationNumber, Deti_kCommandRegister, 1, data, 6, 3)) {
            failed = true;
            continue;
        }
        sleepMs(writePauseMs());
        XCModBusTransaction coil(40, 0);
        if (!coil.buildWriteCoil(stationNumber, Deti_kResetCoil, true, 5)) {
            failed = true;
            continue;
        }
        line->execute(&coil, true);
        if (coil.getStatus() != XCDeviceTransaction::OK) {
            failed = true;
            continue;
        }
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"counter reset"))
            return 0;
        if (XCVSVariable* v =
                findVariableByCode(k == 0 ? DetiVars::kResetCounter1 : DetiVars::kResetCounter2))
            v->clearForcedValue();
    }
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

// ------------------------------------------------------------------ set-up

bool XCDriverDeviceDETI::readGeneralSetup(XCDriverConnection* line, XmlNode* general) {
    XCModBusTransaction registers(40, 0);
    if (!readRegistersWithRetry(registers, line, stationNumber, 0, 6, 3, 3) || registers.getFrame()[2] != 12)
        return false;
    XCModBusTransaction coils(40, 0);
    if (!readBitsWithRetry(coils, line, stationNumber, 0, 7, 1, 3))
        return false;
    F::setNumber(general, L"timeTransmision", registers.getRegister(1));
    F::setNumber(general, L"incrPulses", registers.getRegister(4));
    F::setNumber(general, L"timeMinPulse", registers.getRegister(5));
    general->setChildText(L"modeDivision", coils.getBit(Deti_kDivisionCoil) ? L"T" : L"F");
    return true;
}

int XCDriverDeviceDETI::writeGeneralSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                          const XmlNode* general) {
    const struct {
        const wchar_t* key;
        int reg;
    } items[] = {{L"timeTransmision", 1}, {L"incrPulses", 4}, {L"timeMinPulse", 5}};
    int64_t values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const XmlNode* element = general->findNode(items[i].key);
        if (F::isChanged(element) && !F::parseInteger(element->getText(), 0, 65535, values[i])) {
            logRefused(element);
            return REQUEST_NO_ANSWER;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (progress != nullptr)
            progress->setPercentDone(25.0 * i);
        if (F::isChanged(general->findNode(items[i].key)) &&
            !writeSetupRegister(line, items[i].reg, values[i]))
            return REQUEST_NO_ANSWER;
    }
    if (progress != nullptr)
        progress->setPercentDone(75);
    const XmlNode* division = general->findNode(L"modeDivision");
    if (F::isChanged(division)) {
        const wchar_t* text = division->getText().data();
        sleepMs(writePauseMs());
        XCModBusTransaction coil(40, 0);
        if (!coil.buildWriteCoil(stationNumber, Deti_kDivisionCoil,
                                 text != nullptr && std::wcscmp(text, L"T") == 0, 5))
            return REQUEST_NO_ANSWER;
        line->execute(&coil, true);
        if (coil.getStatus() != XCDeviceTransaction::OK)
            return REQUEST_NO_ANSWER;
    }
    return REQUEST_DONE;
}

// ------------------------------------------------------------------ history

bool XCDriverDeviceDETI::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                      const XCDateTime& to) {
    return queryHistoryFiles(records, from, to, kTvfKind);
}

std::vector<double> XCDriverDeviceDETI::readingsBefore(XCTvfFile& file, int index) {
    XCDateTime date;
    if (!file.readRecord(index) || !file.getRecordDate(date))
        date = XCDateTime();
    std::vector<double> before(2, NAN);
    if (date.isValid())
        before = tvfReadingsBefore(file, index, date,
                                   {{Deti_kCounterFields[0], Deti_kCounterFieldType, false},
                                    {Deti_kCounterFields[1], Deti_kCounterFieldType, false}});
    return before;
}

bool XCDriverDeviceDETI::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                         const XCDateTime& to, const wchar_t* path) {
    return readTvfMonth(records, from, to, path);
}

namespace {

// The rows of a DETI month: the counters' increases and begin readings follow
// the last earlier reading of each counter by the running-total rule (for
// the first row, looked for back through this file and earlier months'),
// the end readings and the other stored fields are the record's own.
class DetiHistoryVisitor : public XCDriverDevice::TvfRowVisitor {
public:
    using ReadingsBefore = std::function<std::vector<double>(XCTvfFile&, int)>;

    DetiHistoryVisitor(const std::vector<HistoryRecordSet::Requested>& requested, const int (&fieldIds)[4],
                       const int (&fieldTypes)[4], const double (&factors)[2], ReadingsBefore readingsBefore)
        : requested(requested), fieldIds(fieldIds), fieldTypes(fieldTypes), factors(factors),
          readingsBefore(std::move(readingsBefore)) {}

    void visit(HistoryRecordSet::Row& row, XCTvfFile& file, int index) override {
        if (firstRow) {
            firstRow = false;
            const std::vector<double> before = readingsBefore(file, index);
            for (int k = 0; k < 2; ++k)
                totals[k].setReference(before[static_cast<size_t>(k)]);
            // Looking back read other records: the current one again.
            if (!file.readRecord(index))
                return;
        }
        // Per counter: whether the record holds it, its reading, the
        // reading before it and the increase over that, by the one rule.
        double current[2] = {0, 0};
        bool hasCurrent[2] = {false, false};
        double reference[2] = {0, 0};
        bool hasReference[2] = {false, false};
        double increment[2] = {0, 0};
        bool counted[2] = {false, false};
        for (int k = 0; k < 2; ++k) {
            XCValue value;
            if (!file.getRecordField(Deti_kCounterFields[k], Deti_kCounterFieldType, value))
                continue;
            current[k] = value.getDouble();
            hasCurrent[k] = true;
            hasReference[k] = totals[k].hasReference();
            reference[k] = totals[k].reference();
            counted[k] = totals[k].next(current[k], increment[k]);
        }
        for (const HistoryRecordSet::Requested& r : requested) {
            switch (r.code) {
            case DetiVars::kCounter1:
            case DetiVars::kCounter2: {
                const int k = static_cast<int>(r.code - DetiVars::kCounter1);
                if (counted[k])
                    row.setDouble(r.cell, increment[k] * factors[k]);
                break;
            }
            case DetiVars::kCounter1Begin:
            case DetiVars::kCounter2Begin: {
                const int k = static_cast<int>(r.code - DetiVars::kCounter1Begin);
                if (hasCurrent[k] && hasReference[k])
                    row.setDouble(r.cell, reference[k] * factors[k]);
                break;
            }
            case DetiVars::kCounter1End:
            case DetiVars::kCounter2End: {
                const int k = static_cast<int>(r.code - DetiVars::kCounter1End);
                if (hasCurrent[k])
                    row.setDouble(r.cell, current[k] * factors[k]);
                break;
            }
            case 0:
            case 1:
            case 2:
            case 3: {
                XCValue value;
                if (fieldIds[r.code] > 0 && file.getRecordField(fieldIds[r.code], fieldTypes[r.code], value))
                    row.setDouble(r.cell, value.getDouble());
                break;
            }
            default:
                break;
            }
        }
    }

private:
    const std::vector<HistoryRecordSet::Requested>& requested;
    const int (&fieldIds)[4];
    const int (&fieldTypes)[4];
    const double (&factors)[2];
    ReadingsBefore readingsBefore;
    // Per counter: its readings so far by the one rule (wrapping at the
    // counter's maximum), and whether the first row is still to come.
    RunningTotal totals[2] = {RunningTotal(Deti_kCounterRollover), RunningTotal(Deti_kCounterRollover)};
    bool firstRow = true;
};

} // namespace

bool XCDriverDeviceDETI::readTvfMonth(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                                      const wchar_t* path) {
    std::vector<HistoryRecordSet::Requested> requested;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this))
        if (r.code < DetiVars::kHistoryCodes)
            requested.push_back(r);
    if (requested.empty())
        return false;
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu))
        return false;
    XCTvfFile file;
    if (path == nullptr || !file.open(XCWString(path), true))
        return false;
    // The stored fields of codes 0 to 3 by their store information.
    int fieldIds[4] = {0, 0, 0, 0};
    int fieldTypes[4] = {0, 0, 0, 0};
    for (uint32_t code = 0; code < 4; ++code) {
        XCVSVariable* v = findVariableByCode(code);
        XCVSStoreInfo* store = v != nullptr ? v->getStoreInfo() : nullptr;
        if (store != nullptr) {
            fieldIds[code] = store->getStoreCode();
            fieldTypes[code] = store->getStoreType();
        }
    }
    const double factors[2] = {counters[0].factor, counters[1].factor};
    DetiHistoryVisitor visitor(requested, fieldIds, fieldTypes, factors,
                               [this](XCTvfFile& f, int index) { return readingsBefore(f, index); });
    return walkTvfHistoryRows(records, file, from, to, 1, visitor);
}

/*
 * Moves values between the sensor's Modbus registers, the driver's variables, the set-up XML and
 * the history records. The answers to measurement and state polls are copied straight into
 * variables. The set-up goes both ways through one item table: reading turns registers into XML
 * text, and writing checks the changed texts before it sends any of them. For history, the
 * requested variables become a list of store columns, which is then filled from a TVF file under
 * the file mutex.
 */
#include "drivers/wireless/XCDriverDeviceVULIN.h"

#include <cstdio>
#include <cwchar>

#include "datafiles/XCTvfFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/WirelessSetupFields.h"
#include "drivers/wireless/XCDriverVarsDeviceVULIN.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace F = WirelessSetupFields;

namespace {

typedef XCDriverVarsDeviceVULIN VulinVars;

const int Vulin_kHistoryCodes = 8; // codes 0 to 7 have history

// The set-up items in register order: how each is shown and written.
enum Vulin_Kind { Plain, Tenths, SignedTenths, Unit };

struct Vulin_Item {
    const wchar_t* key;
    int reg;
    Vulin_Kind kind;
};

// The index of a row is also its index in the values array of writeGeneralSetup, whose loops run
// to 10, and the registers must stay within the block 1 to 10 that readGeneralSetup requests. A
// new row means changing those numbers too.
const Vulin_Item Vulin_kItems[] = {{L"timeTransmision", 1, Plain},
                                   {L"thresholdLowTemperature", 2, SignedTenths},
                                   {L"thresholdHighTemperature", 3, SignedTenths},
                                   {L"thresholdLowLight", 4, Plain},
                                   {L"thresholdHighLight", 5, Plain},
                                   {L"thresholdLowHumidity", 6, Plain},
                                   {L"thresholdHighHumidity", 7, Plain},
                                   {L"coeffMultLight", 8, Plain},
                                   {L"desviationTemperature", 9, Tenths},
                                   {L"unitTemperature", 10, Unit}};

} // namespace

XCDriverDeviceVULIN::XCDriverDeviceVULIN()
    : XCDriverDeviceLoraSensor(new XCDriverVarsDeviceVULIN(), 1, 8, VulinVars::kSignal, VulinVars::kBattery,
                               VulinVars::kSignalPercentage, VulinVars::kBatteryPercentage,
                               VulinVars::kPresence) {}

XCDriverDeviceVULIN::~XCDriverDeviceVULIN() = default;

// Only the temperature is signed and scaled: a register of 65486 becomes -50 and is stored as
// -5.0.
void XCDriverDeviceVULIN::takeMeasurements(const XCModBusTransaction& answer) {
    setValue(VulinVars::kLightRms, answer.getRegister(5));
    // Signed tenths: below 0 °C the register holds the two's complement.
    setValue(VulinVars::kTemperature, static_cast<int16_t>(answer.getRegister(6)) / 10.0);
    setValue(VulinVars::kLight, answer.getRegister(7));
    setValue(VulinVars::kHumidity, answer.getRegister(8));
}

// Bit n goes to code kFirstState + n, so the eight state codes must be consecutive and in the
// order of the inputs.
void XCDriverDeviceVULIN::takeStates(const XCModBusTransaction& answer) {
    for (int bit = 0; bit < 8; ++bit)
        setValue(VulinVars::kFirstState + bit, answer.getBit(bit) ? 1.0 : 0.0);
}

bool XCDriverDeviceVULIN::readGeneralSetup(XCDriverConnection* line, XmlNode* general) {
    XCModBusTransaction answer(40, 0);
    // Byte 2 of a Modbus answer is its data length, and ten registers of two bytes make 20. The
    // frame is looked at only after a successful read, and on failure the XML is left untouched.
    if (!readRegistersWithRetry(answer, line, stationNumber, 1, 10, 3, 3) || answer.getFrame()[2] != 20)
        return false;
    for (const Vulin_Item& item : Vulin_kItems) {
        const int raw = answer.getRegister(item.reg);
        char text[48];
        switch (item.kind) {
        case Plain:
            F::setNumber(general, item.key, raw);
            break;
        case Tenths:
            // "%f" writes six decimals, so a register of 235 is shown as "23.500000".
            std::snprintf(text, sizeof text, "%f", raw / 10.0);
            F::setText(general, item.key, text);
            break;
        // The cast restores the sign: 65436 is -100 tenths and is shown as "-10.000000".
        case SignedTenths:
            std::snprintf(text, sizeof text, "%f", static_cast<int16_t>(raw) / 10.0);
            F::setText(general, item.key, text);
            break;
        case Unit:
            general->setChildText(item.key, raw == 0 ? L"CELSIUS" : L"FAHRENHEIT");
            break;
        }
    }
    return true;
}

int XCDriverDeviceVULIN::writeGeneralSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           const XmlNode* general) {
    // Every changed value is checked before anything is written: a value
    // that does not fit its register refuses the request.
    int64_t values[10] = {0};
    // Unchanged items keep 0 in values. That 0 is not sent, because the writing loop repeats the
    // isChanged test.
    for (int i = 0; i < 10; ++i) {
        const XmlNode* element = general->findNode(Vulin_kItems[i].key);
        if (!F::isChanged(element))
            continue;
        bool fits = true;
        switch (Vulin_kItems[i].kind) {
        case Plain:
            fits = F::parseInteger(element->getText(), 0, 65535, values[i]);
            break;
        case Tenths:
            // Shown in degrees, kept in tenths.
            fits = F::parseScaled(element->getText(), 10.0, 0, 65535, values[i]);
            break;
        // The limits are those of a signed 16-bit number, matching the cast used when reading.
        case SignedTenths:
            fits = F::parseScaled(element->getText(), 10.0, -32768, 32767, values[i]);
            break;
        // Any text but exactly "CELSIUS", a null one included, gives 1, so this kind is never
        // refused.
        case Unit: {
            const wchar_t* text = element->getText().data();
            values[i] = text != nullptr && std::wcscmp(text, L"CELSIUS") == 0 ? 0 : 1;
            break;
        }
        }
        if (!fits) {
            logRefused(element);
            return REQUEST_NO_ANSWER;
        }
    }
    // The first failed write ends the request, and registers written before it keep their new
    // values. Progress runs from 0 to 90 and counts skipped items as well.
    for (int i = 0; i < 10; ++i) {
        if (progress != nullptr)
            progress->setPercentDone(10.0 * i);
        if (F::isChanged(general->findNode(Vulin_kItems[i].key)) &&
            !writeSetupRegister(line, Vulin_kItems[i].reg, values[i]))
            return REQUEST_NO_ANSWER;
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceVULIN::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    return queryHistoryFiles(records, from, to, kTvfKind);
}

bool XCDriverDeviceVULIN::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    return readTvfMonth(records, from, to, path);
}

bool XCDriverDeviceVULIN::readTvfMonth(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to, const wchar_t* path) {
    std::vector<TvfHistoryCell> cells;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (r.code >= Vulin_kHistoryCodes)
            continue;
        XCVSVariable* variable = findVariableByCode(r.code);
        // A variable that is missing or has no store information gets no column, and its cell is
        // left out of the read.
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (store != nullptr)
            cells.push_back({r.cell, store->getStoreCode(), store->getStoreType()});
    }
    if (cells.empty())
        return false;
    // The file is declared after the lock, so it is destroyed first, while the lock object still
    // exists.
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu))
        return false;
    XCTvfFile file;
    if (path == nullptr || !file.open(XCWString(path), true))
        return false;
    return fillTvfHistoryRows(records, cells, file, from, to, 1);
}

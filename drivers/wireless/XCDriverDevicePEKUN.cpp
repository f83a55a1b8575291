/*
 * Drives a module with eight sensors over Modbus: it checks the identifier, polls the values in
 * eight steps, lays out the record file, reads history back and moves the set-up between device
 * and XML. Each pollTransaction call runs the one pollStepRead step picked by pollStepIndex, and
 * only the last step marks a new reading. Line traffic happens outside driverMutex, which is taken
 * just to store values. The set-up requests pass verifyIdentity before readSetup or writeSetup,
 * and writeSetup checks the changed register values before it sends the first one.
 */
#include "drivers/wireless/XCDriverDevicePEKUN.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/WirelessSetupFields.h"
#include "drivers/wireless/XCDriverVarsDevicePEKUN.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace F = WirelessSetupFields;

namespace {

typedef XCDriverVarsDevicePEKUN PekunVars;

// Milliseconds to wait after each successful set-up write, shared by all drivers of this type;
// atomic so it can be changed while another thread is writing.
std::atomic<uint32_t> Pekun_g_writePauseMs{250};

// Modbus addresses. Identifier and serial number are input registers (function 4), which Modbus
// makes read-only; station, speed, radio and config are holding registers (function 3), which can
// be written too. The last two constants address a coil and a discrete input.
const int Pekun_kIdentifierRegister = 13800;
const int Pekun_kSerialRegister = 13900;
const int Pekun_kStationRegister = 14000;
const int Pekun_kSpeedRegister = 14001;
const int Pekun_kRadioRegister = 14020;
const int Pekun_kConfigRegister = 14100;
const int Pekun_kRtdCoil = 2000;
const int Pekun_kPresenceInput = 50;

void Pekun_setProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

} // namespace

XCDriverDevicePEKUN::XCDriverDevicePEKUN() : XCDriverDevice(new XCDriverVarsDevicePEKUN()) {
    // No sensor counts as present until identify has read the presence inputs.
    for (bool& present : sensorPresent)
        present = false;
}

XCDriverDevicePEKUN::~XCDriverDevicePEKUN() = default;

void XCDriverDevicePEKUN::setWritePauseMs(uint32_t ms) {
    Pekun_g_writePauseMs.store(ms);
}

int XCDriverDevicePEKUN::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    // A restart begins at step 0 again, so the next finished cycle holds only values read after
    // it.
    pollStepIndex = 0;
    return 1;
}

void XCDriverDevicePEKUN::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    // Each group covers eight offsets per sensor from its first code, so the codes of the four
    // averages must directly follow those of the four values.
    const struct {
        const wchar_t* path;
        uint32_t first;
    } groups[] = {{L"unit?name=A?", PekunVars::kCurrent}, {L"unit?name=AP?", PekunVars::kPower}};
    for (const auto& group : groups) {
        const XmlNode* node = units->findNode(group.path);
        if (node == nullptr)
            continue;
        const int decimals = node->getChildInt(L"decimals", 500);
        const int factor = node->getChildInt(L"factor", 500);
        // The lock is taken anew for each group; if it fails for the second, the first keeps its
        // new format.
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        // The values and the averages of every sensor.
        for (int k = 0; k < 8; ++k)
            for (uint32_t offset = group.first; offset < group.first + 8; ++offset)
                if (XCVSVariable* v = findVariableByCode(PekunVars::sensorCode(k, offset)))
                    v->setDisplayFormat(factor, decimals);
    }
}

void XCDriverDevicePEKUN::setValue(uint32_t code, double value) {
    // A code without a variable is skipped, so the poll steps need not know which variables exist.
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

// ------------------------------------------------------------ identity

bool XCDriverDevicePEKUN::readInputs(XCModBusTransaction& answer, XCDriverConnection* line, int first,
                                     int count, int tries) {
    // The reply must carry exactly two bytes per register, so 32 registers need a byte count of
    // 64. A reply of another length counts as a failed read, which lets callers index each
    // register they asked for.
    return readRegistersWithRetry(answer, line, stationNumber, first, count, 4, tries) &&
           answer.getFrame()[2] == 2 * count;
}

bool XCDriverDevicePEKUN::readBits(XCModBusTransaction& answer, XCDriverConnection* line, int first,
                                   int count) {
    // Function 2 reads discrete inputs, here with a single try; during polling a failure becomes
    // PollRetry and the step is repeated.
    return readBitsWithRetry(answer, line, stationNumber, first, count, 2, 1);
}

int XCDriverDevicePEKUN::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction answer(40, 0);
    if (!readInputs(answer, line, Pekun_kIdentifierRegister, 2, 3))
        return REQUEST_NO_ANSWER;
    // High word first: registers 0x0012 and 0x3456 give 0x00123456. The cast comes before the
    // shift so that a high word from 0x8000 up does not run into the sign bit of an int.
    const uint32_t identifier = (static_cast<uint32_t>(answer.getRegister(Pekun_kIdentifierRegister)) << 16) |
                                static_cast<uint32_t>(answer.getRegister(Pekun_kIdentifierRegister + 1));
    if (identifier != kIdentifier) {
        setStatus(STATUS_OTHER_MODEL);
        return REQUEST_OTHER_DEVICE;
    }
    return REQUEST_DONE;
}

bool XCDriverDevicePEKUN::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction answer(40, 0);
    // One try here, against three in verifyIdentity.
    if (!readInputs(answer, line, Pekun_kIdentifierRegister, 2, 1))
        return false;
    // For presence an answer of the right length is enough; the identifier is not compared and the
    // status stays as it is.
    if (presenceOnly)
        return true;
    const uint32_t identifier = (static_cast<uint32_t>(answer.getRegister(Pekun_kIdentifierRegister)) << 16) |
                                static_cast<uint32_t>(answer.getRegister(Pekun_kIdentifierRegister + 1));
    if (identifier != kIdentifier) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction present(40, 0);
    if (!readBits(present, line, Pekun_kPresenceInput, 8))
        return false;
    // Filled only after a good read, so a failed one leaves the earlier flags in place. Inputs 50
    // to 57 belong to sensors 0 to 7.
    for (int k = 0; k < 8; ++k)
        sensorPresent[k] = present.getBit(Pekun_kPresenceInput + k);
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

int XCDriverDevicePEKUN::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // A speed code of 0 keeps the speed, and a station of 0 or less keeps the station. The result
    // is 1 for done and 0 for refused or failed.
    if (speedCode != 0 && !isBaudRateSupported(speedCode))
        return 0;
    // Nothing to change counts as success, without any traffic.
    if (newStation <= 0 && speedCode == 0)
        return 1;
    // The station (14000) and the two-word speed (14001 and 14002) are written as one block, so
    // the present speed is needed when only the station changes. The read runs in both cases, so a
    // device that does not answer fails here, before any write.
    XCModBusTransaction answer(40, 0);
    if (!readRegistersWithRetry(answer, line, stationNumber, Pekun_kSpeedRegister, 2, 3, 3) ||
        answer.getFrame()[2] != 4)
        return 0;
    const uint32_t speed = speedCode != 0
                               ? static_cast<uint32_t>(speedCode)
                               : (static_cast<uint32_t>(answer.getRegister(Pekun_kSpeedRegister)) << 16) |
                                     static_cast<uint32_t>(answer.getRegister(Pekun_kSpeedRegister + 1));
    const int station = newStation > 0 ? newStation : stationNumber;
    // High bytes first: station 5 with a speed value of 14 gives 00 05 00 00 00 0E.
    const uint8_t data[6] = {static_cast<uint8_t>(station >> 8), static_cast<uint8_t>(station),
                             static_cast<uint8_t>(speed >> 24),  static_cast<uint8_t>(speed >> 16),
                             static_cast<uint8_t>(speed >> 8),   static_cast<uint8_t>(speed)};
    // The request is still addressed to the old stationNumber, which this method does not update.
    // Function 16 carries the three registers in one request, so station and speed are sent
    // together and not one after the other.
    XCModBusTransaction write(40, 0);
    return writeRegistersWithRetry(write, line, stationNumber, Pekun_kStationRegister, 3, data, 16, 3) ? 1
                                                                                                       : 0;
}

// ------------------------------------------------------------------ polling

bool XCDriverDevicePEKUN::pollStepRead(XCDriverConnection* line, int step) {
    // Two replies, because steps 5, 6 and 7 each read two register blocks.
    XCModBusTransaction a(40, 0);
    XCModBusTransaction b(40, 0);
    // Runs body only with driverMutex held. The steps call it after their reads, so the lock is
    // not held while the line is busy.
    auto locked = [&](auto body) {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable"))
            body();
    };
    // Joins two registers, high word first: 0x0001 and 0x86A0 give 100000. A double holds any
    // 32-bit value exactly.
    auto u32 = [](const XCModBusTransaction& t, int reg) {
        return static_cast<double>((static_cast<uint32_t>(t.getRegister(reg)) << 16) |
                                   static_cast<uint32_t>(t.getRegister(reg + 1)));
    };
    // The 32 sensor channels of a block of registers or bits.
    auto channels = [&](const XCModBusTransaction& t, int first, uint32_t offset, double scale, bool bits) {
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 4; ++j) {
                // Four channels per sensor lie side by side: with first = 4100, sensor 2 and
                // channel 3 sit at 4100 + 8 + 3 = 4111. Bits become 1 or 0 and ignore the scale; a
                // register of 1234 with scale 0.01 becomes 12.34.
                const int at = first + 4 * k + j;
                setValue(PekunVars::sensorCode(k, offset + j),
                         bits ? (t.getBit(at) ? 1.0 : 0.0) : t.getRegister(at) * scale);
            }
    };
    switch (step) {
    case 0:
        // Covers 4620 to 4627; the two power values take two registers each, 4622/4623 and
        // 4626/4627.
        if (!readInputs(a, line, 4620, 8, 1))
            return false;
        locked([&] {
            setValue(PekunVars::kVoltage, a.getRegister(4620));
            setValue(PekunVars::kModuleCurrent, a.getRegister(4621));
            setValue(PekunVars::kModulePower, u32(a, 4622));
            setValue(PekunVars::kAverageVoltage, a.getRegister(4624));
            setValue(PekunVars::kAverageModuleCurrent, a.getRegister(4625));
            setValue(PekunVars::kAverageModulePower, u32(a, 4626));
        });
        return true;
    case 1:
        if (!readBits(a, line, 0, 4))
            return false;
        locked([&] {
            // These variables are found by name, not by code: DI1 to DI4 take inputs 0 to 3.
            for (int n = 1; n <= 4; ++n)
                if (XCVSVariable* v =
                        getVariables()->findVariableByName((L"DI" + std::to_wstring(n)).c_str()))
                    v->setValueDouble(a.getBit(n - 1) ? 1.0 : 0.0);
        });
        return true;
    case 2:
        if (!readBits(a, line, 100, 2))
            return false;
        locked([&] {
            // The names count from 1 and the inputs from 100, so n + 99 maps ALARMSTATE1 to 100
            // and ALARMSTATE2 to 101.
            for (int n = 1; n <= 2; ++n)
                if (XCVSVariable* v =
                        getVariables()->findVariableByName((L"ALARMSTATE" + std::to_wstring(n)).c_str()))
                    v->setValueDouble(a.getBit(n + 99) ? 1.0 : 0.0);
        });
        return true;
    case 3:
    case 4: {
        // Both alarm steps have the same layout of 32 bits, at 110 to 141 for step 3 and 210 to
        // 241 for step 4.
        const int first = step == 3 ? 110 : 210;
        if (!readBits(a, line, first, 32))
            return false;
        locked([&] { channels(a, first, step == 3 ? PekunVars::kAlarmN : PekunVars::kAlarmD, 1.0, true); });
        return true;
    }
    case 5:
        if (!readInputs(a, line, 4100, 32, 1))
            return false;
        locked([&] { channels(a, 4100, PekunVars::kCurrent, 0.01, false); });
        // The first block is already stored if this second read fails; the retry then reads both
        // blocks again.
        if (!readInputs(b, line, 5100, 32, 1))
            return false;
        locked([&] { channels(b, 5100, PekunVars::kAverageCurrent, 0.01, false); });
        return true;
    case 6:
        if (!readInputs(a, line, 4500, 9, 1))
            return false;
        locked([&] {
            // Temperatures are signed tenths, so the word must pass through int16_t: 0xFFF6
            // becomes -10 and then -1.0, where the unsigned value would give 6552.6.
            setValue(PekunVars::kTemperature, static_cast<int16_t>(a.getRegister(4500)) * 0.1);
            for (int k = 0; k < 8; ++k)
                setValue(PekunVars::sensorCode(k, PekunVars::kSensorTemperature),
                         static_cast<int16_t>(a.getRegister(4501 + k)) * 0.1);
        });
        if (!readInputs(b, line, 4600, 2, 1))
            return false;
        locked([&] {
            setValue(PekunVars::kRtdTemperature, static_cast<int16_t>(b.getRegister(4600)) * 0.1);
            // Taken as unsigned, unlike the temperature in the register before it.
            setValue(PekunVars::kLoop, b.getRegister(4601) * 0.1);
        });
        return true;
    case 7:
        if (!readInputs(a, line, 4700, 32, 1))
            return false;
        locked([&] { channels(a, 4700, PekunVars::kPower, 1.0, false); });
        if (!readInputs(b, line, 5500, 32, 1))
            return false;
        locked([&] { channels(b, 5500, PekunVars::kAveragePower, 1.0, false); });
        return true;
    default:
        return true;
    }
}

XCDriverDevice::PollTransactionResult XCDriverDevicePEKUN::pollTransaction(XCDriverConnection* line) {
    // An index outside 0 to 7 is put back to 0 without any traffic, and the next call starts a
    // cycle.
    if (pollStepIndex < 0 || pollStepIndex > 7) {
        pollStepIndex = 0;
        return PollContinue;
    }
    // The index stays, so the next call repeats this step; values stored by earlier steps remain.
    if (!pollStepRead(line, pollStepIndex))
        return PollRetry;
    if (pollStepIndex < 7) {
        ++pollStepIndex;
        return PollContinue;
    }
    // Reached only after step 7 succeeded, so newData and the reading time stand for a complete
    // cycle of all eight steps.
    pollStepIndex = 0;
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

// ------------------------------------------------------------------ records

bool XCDriverDevicePEKUN::createStdFile(const XCWString& path) {
    StdFileLayout layout("DrvPEKUN", "Alpha", true);
    // The store period goes into the header in seconds, so a period of five minutes is written as
    // 300.
    layout.addHeaderDouble(0, 310, static_cast<double>(storePeriod().getTotalSeconds()));
    // These header codes all get -3.0: the 10 listed here, 35 from 392 to 426 and 18 from 4023 to
    // 4040, 63 in all.
    std::vector<int> unset = {320, 321, 466, 475, 480, 493, 494, 495, 4013, 4014};
    for (int code = 392; code <= 426; ++code)
        unset.push_back(code);
    for (int code = 4023; code <= 4040; ++code)
        unset.push_back(code);
    for (int code : unset)
        layout.addHeaderDouble(1, code, -3.0);
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        // Variables that are disabled, have no store information or have a negative store type get
        // no column. The sign must be tested before the cast below, which would turn -1 into
        // 65535.
        if (variable == nullptr || !variable->getEnabled() || store == nullptr || store->getStoreType() < 0)
            continue;
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(store->getStoreType())),
                                 store->getStoreCode());
    }
    return writeStdFile(path, layout);
}

bool XCDriverDevicePEKUN::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    // Keeps only the requested variables that this driver has and that carry store information.
    std::vector<HistoryRecordSet::Requested> requested;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        XCVSVariable* v = findVariableByCode(r.code);
        if (v != nullptr && v->getStoreInfo() != nullptr)
            requested.push_back(r);
    }
    // With nothing left to read the file is not even opened.
    if (requested.empty())
        return false;
    XCStdFile file(true);
    if (path == nullptr || !file.open(XCWString(path), true))
        return false;
    return fillHistoryRows(records, requested, file, from, to);
}

// ------------------------------------------------------------- requests

int XCDriverDevicePEKUN::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    // Only a request the base does not support goes on, and of those only reading (1) and writing
    // (2) the set-up.
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    // Tested after the identity check, so a silent or different device is reported first.
    if (document == nullptr)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDevicePEKUN::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    // The document is filled block by block; a failed read returns early and leaves it incomplete,
    // so only REQUEST_DONE makes it usable.
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* lora = root->addChild(L"lora");
    XmlNode* config = root->addChild(L"config");
    // Progress moves in sixths, one per finished block, and ends at 500 / 6, about 83 percent.
    Pekun_setProgress(progress, 0);
    // A fixed text, not read from the device.
    information->setChildText(L"version", L"1.0");
    Pekun_setProgress(progress, 100.0 / 6);
    XCModBusTransaction serial(40, 0);
    if (!readInputs(serial, line, Pekun_kSerialRegister, 7, 3))
        return REQUEST_NO_ANSWER;
    std::string text;
    // Seven registers hold up to 14 characters, high byte first, and zero bytes are dropped:
    // 0x4142 adds "AB", 0x4100 only "A".
    for (int i = 0; i < 7; ++i) {
        const int reg = serial.getRegister(Pekun_kSerialRegister + i);
        for (int c : {reg >> 8, reg & 0xFF})
            if (c != 0)
                text.push_back(static_cast<char>(c));
    }
    F::setText(information, L"serialNumber", text.c_str());
    Pekun_setProgress(progress, 200.0 / 6);
    XCModBusTransaction radio(40, 0);
    if (!readRegistersWithRetry(radio, line, stationNumber, Pekun_kRadioRegister, 5, 3, 3) ||
        radio.getFrame()[2] != 10)
        return REQUEST_NO_ANSWER;
    // The keys stand in register order from 14020, so their order must not change; writeSetup's
    // table repeats the same pairs.
    const wchar_t* radioKeys[5] = {L"freqU", L"freqD", L"modeU", L"modeD", L"txPower"};
    for (int i = 0; i < 5; ++i)
        F::setNumber(lora, radioKeys[i], radio.getRegister(Pekun_kRadioRegister + i));
    Pekun_setProgress(progress, 50);
    XCModBusTransaction settings(40, 0);
    if (!readRegistersWithRetry(settings, line, stationNumber, Pekun_kConfigRegister, 4, 3, 3) ||
        settings.getFrame()[2] != 8)
        return REQUEST_NO_ANSWER;
    // In register order from 14100, again matching writeSetup's table.
    const wchar_t* configKeys[4] = {L"period", L"deviationPercent", L"deviationTime", L"channelConnected"};
    for (int i = 0; i < 4; ++i)
        F::setNumber(config, configKeys[i], settings.getRegister(Pekun_kConfigRegister + i));
    Pekun_setProgress(progress, 400.0 / 6);
    XCModBusTransaction coil(40, 0);
    // Function 1 reads the coil with a single try, where the register blocks above get three; a
    // miss fails the whole request.
    if (!readBitsWithRetry(coil, line, stationNumber, Pekun_kRtdCoil, 1, 1, 1))
        return REQUEST_NO_ANSWER;
    F::setNumber(config, L"RTDSelect", coil.getBit(Pekun_kRtdCoil) ? 1 : 0);
    Pekun_setProgress(progress, 500.0 / 6);
    return REQUEST_DONE;
}

int XCDriverDevicePEKUN::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* root = document->getRoot();
    const XmlNode* lora = F::child(root, L"lora");
    const XmlNode* config = F::child(root, L"config");
    // Pairs each element with its register. The order is also the order of writing, and the loops
    // below use the same index for items and values.
    const struct {
        const XmlNode* parent;
        const wchar_t* key;
        int reg;
    } items[] = {{lora, L"freqU", 14020},
                 {lora, L"freqD", 14021},
                 {lora, L"modeU", 14022},
                 {lora, L"modeD", 14023},
                 {lora, L"txPower", 14024},
                 {config, L"period", 14100},
                 {config, L"deviationPercent", 14101},
                 {config, L"deviationTime", 14102},
                 {config, L"channelConnected", 14103}};
    const int count = static_cast<int>(sizeof items / sizeof items[0]);
    int64_t values[count] = {0};
    const XCWString name = getName();
    // All changed values are checked before the first write, so one that does not fit leaves the
    // device untouched: 65535 passes, 65536 ends the request. Unchanged elements are not parsed
    // and keep 0, which is never sent because the write loop skips them by the same test.
    for (int i = 0; i < count; ++i) {
        const XmlNode* element = F::child(items[i].parent, items[i].key);
        if (F::isChanged(element) && !F::parseInteger(element->getText(), 0, 65535, values[i])) {
            logMessage(
                LogErr, L"Driver '%ls': set-up value '%ls' of '%ls' does not fit its register; not written",
                name.data(), element->getText().data() ? element->getText().data() : L"", items[i].key);
            return REQUEST_NO_ANSWER;
        }
    }
    // An attempt covers the whole set-up: after a failure the next one starts again at the first
    // item and rewrites registers that had already been accepted.
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        bool failed = false;
        for (int i = 0; i < count && !failed; ++i) {
            // The nine items take progress from 0 to 80, and the coil step follows at 90.
            Pekun_setProgress(progress, 10.0 * i);
            if (!F::isChanged(F::child(items[i].parent, items[i].key)))
                continue;
            // High byte first: 300 is sent as 01 2C. The check above guarantees that the value
            // fits 16 bits.
            const uint8_t data[2] = {static_cast<uint8_t>(values[i] >> 8), static_cast<uint8_t>(values[i])};
            XCModBusTransaction write(40, 0);
            if (!writeRegistersWithRetry(write, line, stationNumber, items[i].reg, 1, data, 16, 3))
                failed = true;
            else
                sleepMs(Pekun_g_writePauseMs.load());
        }
        if (failed)
            continue;
        Pekun_setProgress(progress, 90);
        const XmlNode* rtd = F::child(config, L"RTDSelect");
        if (F::isChanged(rtd)) {
            int64_t on = 0;
            F::parseInteger(rtd->getText(), INT64_MIN / 2, INT64_MAX / 2, on);
            bool written = false;
            // Up to three tries within this attempt; a request that could not be built uses up a
            // try as well.
            for (int i = 0; i < 3 && !written; ++i) {
                XCModBusTransaction coil(40, 0);
                // Function 5 sets one coil, and any value other than 0 switches it on.
                if (coil.buildWriteCoil(stationNumber, Pekun_kRtdCoil, on != 0, 5)) {
                    line->execute(&coil, true);
                    written = coil.getStatus() == XCDeviceTransaction::OK;
                }
            }
            if (!written)
                continue;
            sleepMs(Pekun_g_writePauseMs.load());
        }
        // Reached only when every changed element was written, or when none had changed.
        markChanged();
        return REQUEST_DONE;
    }
    // All maxErrors attempts failed; some registers may already hold their new values.
    return REQUEST_NO_ANSWER;
}

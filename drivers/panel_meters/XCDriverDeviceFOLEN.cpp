/*
 * Polls a temperature and humidity sensor over Modbus, feeds the readings to the variables, and
 * reads or writes its station, speed and averaging time. Register reads go through readHolding,
 * which checks the length of the answer, and averaging time requests pass verifyIdentity first.
 * Resets are only marked in resetPending, by resetVariable and onRecordStored, and take effect at
 * the start of the next poll. driverMutex is held while a poll or applyUnits changes the
 * variables, and the file mutex while history is read.
 */
#include "drivers/panel_meters/XCDriverDeviceFOLEN.h"

#include <cwchar>
#include <string>

#include "datafiles/XCTvfFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceFOLEN.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceFOLEN FolenVars;

const double kAbsoluteZero = -273.15;
const int kMeasureRegisters = 24;
const int kSetupRegisters = 7;
const int kStationRegister = 4001;
const int kSpeedRegister = 4002;

bool isFolenIdentifier(int identifier) {
    return identifier == 208 || identifier == 170;
}

// The sensor's speed code of a line speed code; -1 refused, 0 keep.
int folenSpeedCode(int speedCode, bool& keep) {
    // Code 0 also ends in -1, but with keep set, so a caller that allows the present speed must
    // look at keep as well as at the result. Code 14 gives 2.
    keep = speedCode == 0;
    switch (speedCode) {
    case 12:
        return 0;
    case 13:
        return 1;
    case 14:
        return 2;
    case 15:
        return 3;
    case 4097:
        return 4;
    default:
        return -1;
    }
}

} // namespace

XCDriverDeviceFOLEN::XCDriverDeviceFOLEN()
    : XCDriverDevice(new XCDriverVarsDeviceFOLEN()), resetPending(false), temperatureRefused(false) {}

XCDriverDeviceFOLEN::~XCDriverDeviceFOLEN() = default;

bool XCDriverDeviceFOLEN::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    resetPending = true;
    return true;
}

int XCDriverDeviceFOLEN::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    resetPending = false;
    temperatureRefused = false;
    return 1;
}

void XCDriverDeviceFOLEN::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    // Each group names a unit node and the base codes its decimals apply to; count keeps the loop
    // away from the zeros that only fill the array.
    const struct {
        const wchar_t* path;
        uint32_t codes[4];
        int count;
    } groups[] = {
        {L"unit?name=T?",
         {FolenVars::kTemperatureC, FolenVars::kTemperatureF, FolenVars::kDewPointC, FolenVars::kDewPointF},
         4},
        {L"unit?name=H?", {FolenVars::kHumidity, FolenVars::kAbsoluteHumidity, 0, 0}, 2}};
    for (const auto& group : groups) {
        const XmlNode* node = units->findNode(group.path);
        if (node == nullptr)
            continue;
        const int decimals = node->getChildInt(L"decimals", 1);
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        // Each base code stands for three variables, the code itself and the code plus kMaximum
        // and kMinimum, so the temperature group reaches up to 4 x 3 = 12 variables.
        for (int i = 0; i < group.count; ++i)
            for (uint32_t offset :
                 {0u, static_cast<uint32_t>(FolenVars::kMaximum), static_cast<uint32_t>(FolenVars::kMinimum)})
                if (XCVSVariable* v = findVariableByCode(group.codes[i] + offset))
                    v->setDisplayFormat(500, decimals);
    }
}

// ------------------------------------------------------------ identity

bool XCDriverDeviceFOLEN::readHolding(XCModBusTransaction& answer, XCDriverConnection* line, int first,
                                      int count, int tries) {
    // In a Modbus RTU answer byte 2 is the count of data bytes, two per register, so 24 registers
    // must show 48. Any other count makes the try a failed one, and after a false result the
    // content of answer must not be used.
    for (int i = 0; i < tries; ++i)
        if (readRegistersWithRetry(answer, line, stationNumber, first, count, 3, 1) &&
            answer.getFrame()[2] == 2 * count)
            return true;
    return false;
}

bool XCDriverDeviceFOLEN::readIdentifier(XCDriverConnection* line, int& identifier) {
    XCModBusTransaction answer(40, 0);
    if (!readHolding(answer, line, kIdentifierRegister, 1, 3))
        return false;
    identifier = answer.getRegister(kIdentifierRegister);
    return true;
}

bool XCDriverDeviceFOLEN::identify(XCDriverConnection* line, bool presenceOnly) {
    int identifier = 0;
    if (!readIdentifier(line, identifier))
        return false;
    // A presence check is content with any identifier, and leaves the status and the selection
    // flags as they are.
    if (presenceOnly)
        return true;
    if (!isFolenIdentifier(identifier)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

// Tells three failures apart: no open line, no answer, and an answer with a foreign identifier.
// Unlike identify, it does not set the status itself.
int XCDriverDeviceFOLEN::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    int identifier = 0;
    if (!readIdentifier(line, identifier))
        return REQUEST_NO_ANSWER;
    return isFolenIdentifier(identifier) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceFOLEN::isBaudRateSupported(int speedCode) const {
    bool keep = false;
    // keep is ignored here, so 0 is not a supported speed although setDeviceBaudRate accepts it.
    return folenSpeedCode(speedCode, keep) >= 0;
}

// Works from the sensor's present setup: a station or speed that is to be kept is read first and
// written back, because all four registers go out in one write. Returns 1 on success, and also
// when nothing needs changing, otherwise 0.
int XCDriverDeviceFOLEN::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    bool keep = false;
    int code = folenSpeedCode(speedCode, keep);
    if (code < 0 && !keep)
        return 0;
    XCModBusTransaction setup(40, 0);
    if (!readHolding(setup, line, kIdentifierRegister, kSetupRegisters, 3))
        return 0;
    const int present = setup.getRegister(kSpeedRegister);
    if (keep)
        code = present;
    if (newStation <= 0 && code == present)
        return 1;
    const int station = newStation > 0 ? newStation : (setup.getRegister(kStationRegister) & 0xFF);
    // The speed table ends at 4, so only a kept code read from the sensor can be capped here.
    // Station 17 with speed code 14 gives 17, 2, 0, 1, sent as the bytes 0 17 0 2 0 0 0 1.
    const int values[4] = {station, code > 4 ? 4 : code, 0, 1};
    uint8_t data[8];
    for (int i = 0; i < 4; ++i) {
        data[2 * i] = static_cast<uint8_t>((values[i] >> 8) & 0xFF);
        data[2 * i + 1] = static_cast<uint8_t>(values[i] & 0xFF);
    }
    XCModBusTransaction write(40, 0);
    return writeRegistersWithRetry(write, line, stationNumber, kStationRegister, 4, data, 16, 3) ? 1 : 0;
}

// ------------------------------------------------------------- requests

int XCDriverDeviceFOLEN::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (document == nullptr)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDeviceFOLEN::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCModBusTransaction answer(40, 0);
    if (!readHolding(answer, line, kAverageTimeRegister, 1, 3))
        return REQUEST_NO_ANSWER;
    information->setChildText(
        L"averageTime",
        XCWString(std::to_wstring(static_cast<unsigned>(answer.getRegister(kAverageTimeRegister))).c_str()));
    if (progress != nullptr)
        progress->setPercentDone(50);
    return REQUEST_DONE;
}

int XCDriverDeviceFOLEN::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XCWString text;
    // A document without a root counts as an averaging time of 30, as does a missing entry.
    if (document->getRoot() != nullptr)
        document->getRoot()->getChildText(text, L"information/averageTime", L"30");
    else
        text = XCWString(L"30");
    // Text that does not begin with a number gives 0. The low 16 bits are sent, high byte first:
    // 300 becomes 1 and 44.
    const long value = std::wcstol(text.data(), nullptr, 10);
    const uint8_t data[2] = {static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        if (progress != nullptr)
            progress->setPercentDone(0);
        XCModBusTransaction write(40, 0);
        if (writeRegistersWithRetry(write, line, stationNumber, kAverageTimeRegister, 1, data, 16, 1)) {
            if (progress != nullptr)
                progress->setPercentDone(50);
            markChanged();
            return REQUEST_DONE;
        }
    }
    return REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------------ polling

XCDriverDevice::PollTransactionResult XCDriverDeviceFOLEN::pollTransaction(XCDriverConnection* line) {
    // exchange reads and clears the mark in one step, so a reset marked by another thread just
    // afterwards stays for the next poll instead of being lost.
    if (resetPending.exchange(false)) {
        newData = false;
        errorCount = 0;
    }
    XCModBusTransaction answer(40, 0);
    if (!readHolding(answer, line, kMeasureRegister, kMeasureRegisters, 1))
        return PollRetry;
    const double temperature = answer.getFloat(kMeasureRegister);
    const double humidity = answer.getFloat(kMeasureRegister + 2);
    const double dewPoint = answer.getFloat(kMeasureRegister + 4);
    const double absolute = answer.getFloat(kMeasureRegister + 6);
    // Exactly -273.15 still passes. The comparison with the previous poll logs only the first of a
    // run of refused readings; one accepted reading ends the run, and the next refused one is
    // logged again.
    const bool refused = temperature < kAbsoluteZero;
    if (refused && !temperatureRefused) {
        const XCWString name = getName();
        logMessage(LogAlert, L"Wrong value read from '%ls' -> not considered!", name.data());
    }
    temperatureRefused = refused;
    {
        CSyncLock lock(&driverMutex);
        if (lock.lock(0xFFFFFFFFu)) {
            // Gives one reading to the variable of the code and to its maximum and minimum,
            // skipping those the table does not have. A temperature of 20 °C also goes out as 20 x
            // 180 / 100 + 32 = 68 °F.
            auto feed = [this](uint32_t code, double value) {
                for (uint32_t offset : {0u, static_cast<uint32_t>(FolenVars::kMaximum),
                                        static_cast<uint32_t>(FolenVars::kMinimum)})
                    if (XCVSVariable* v = findVariableByCode(code + offset))
                        v->setValueDouble(value);
            };
            if (!refused) {
                feed(FolenVars::kTemperatureC, temperature);
                feed(FolenVars::kTemperatureF, fahrenheit(temperature));
            }
            feed(FolenVars::kHumidity, humidity);
            feed(FolenVars::kDewPointC, dewPoint);
            feed(FolenVars::kDewPointF, fahrenheit(dewPoint));
            feed(FolenVars::kAbsoluteHumidity, absolute);
        }
    }
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

// ------------------------------------------------------------------ records

unsigned XCDriverDeviceFOLEN::recordFileKind() const {
    // Must name the same kind that queryHistory searches, or stored records would not be found.
    return kTvfKind;
}

void XCDriverDeviceFOLEN::writeStdRecord(const XCDateTime& time) {
    writeTvfRecord(time, typeModelNumber());
}

void XCDriverDeviceFOLEN::onRecordStored(const XCDateTime&, const XCTimeSpan&,
                                         const std::vector<StoreSnapshotEntry>&) {
    resetPending = true;
}

bool XCDriverDeviceFOLEN::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    return queryHistoryFiles(records, from, to, kTvfKind);
}

bool XCDriverDeviceFOLEN::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    // Taken before the file is opened. The file object is declared after the lock and is therefore
    // destroyed before it.
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu))
        return false;
    XCTvfFile file;
    if (path == nullptr || !file.open(XCWString(path), true))
        return false;
    std::vector<TvfHistoryCell> cells;
    // Codes from kCount up and variables without store information get no cell. They do not fail
    // the request, so true can also mean that no cell was asked of the file.
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (r.code >= FolenVars::kCount)
            continue;
        XCVSVariable* variable = findVariableByCode(r.code);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (store != nullptr)
            cells.push_back({r.cell, store->getStoreCode(), FolenVars::kFieldType});
    }
    // The last argument is the rounding step in seconds: a period ending at 12:00:07 is dated
    // 12:00:05.
    fillTvfHistoryRows(records, cells, file, from, to, 5);
    return true;
}

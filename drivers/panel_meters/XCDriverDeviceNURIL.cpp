/*
 * Polls one Modbus device, sends its forced commands and answers its set-up request. Before each
 * cycle's single register read, pollTransaction hands a pending command to writePendingValues,
 * since no later step would give it a turn. identify and verifyIdentity both rest on readSerial
 * and differ in their number of tries and in how they report a foreign serial number. Variables
 * are touched only under driverMutex, and bus exchanges run outside it.
 */
#include "drivers/panel_meters/XCDriverDeviceNURIL.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kNurilSerialRegister = 10000;
const int kNurilReadingsRegister = 1;
const int kNurilVersionRegister = 1400;
const int kNurilStationRegister = 0;
const int kNurilTries = 3;

} // namespace

XCDriverDeviceNURIL::XCDriverDeviceNURIL() : XCDriverDevice(new XCDriverVarsDeviceNURIL()) {}

XCDriverDeviceNURIL::~XCDriverDeviceNURIL() = default;

int XCDriverDeviceNURIL::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(2, 3, 4, -1);
    return 1;
}

// On failure `serial` keeps the caller's value, so both callers return before they look at it.
bool XCDriverDeviceNURIL::readSerial(XCDriverConnection* line, int tries, uint32_t& serial) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kNurilSerialRegister, 2, 3, tries))
        return false;
    // The high word is made unsigned before the shift, as a word above 32767 would not fit a
    // signed result. Registers 13748 and 11072 give 13748 * 65536 + 11072 = 901000000, the lowest
    // serial number that isNurilSerial accepts.
    serial = (static_cast<uint32_t>(t.getRegister(kNurilSerialRegister)) << 16) |
             static_cast<uint32_t>(t.getRegister(kNurilSerialRegister + 1));
    return true;
}

bool XCDriverDeviceNURIL::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerial(line, 1, serial))
        return false;
    if (presenceOnly)
        return true;
    if (!isNurilSerial(serial)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    setSelectionFlagBits(2, 3, 4, -1);
    return true;
}

int XCDriverDeviceNURIL::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerial(line, kNurilTries, serial))
        return REQUEST_NO_ANSWER;
    return isNurilSerial(serial) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

XCDriverDevice::PollTransactionResult XCDriverDeviceNURIL::pollTransaction(XCDriverConnection* line) {
    // A cycle is one read, so the line never reaches its turn for pending
    // writes between steps: the cycle writes them first.
    if (isWritePending())
        writePendingValues(line);
    pollStepIndex = 0;
    XCModBusTransaction t(40, 0);
    // A single try: a missed answer ends this call with PollRetry and leaves the variables and the
    // reading time as they were.
    if (!readRegistersWithRetry(t, line, stationNumber, kNurilReadingsRegister, 4, 3, 1))
        return PollRetry;
    {
        // The four values of a cycle are set together.
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            for (uint32_t k = 0; k < 4; ++k)
                if (XCVSVariable* v = findVariableByCode(XCDriverVarsDeviceNURIL::kCodeRC + k))
                    v->setValueDoubleAlias(static_cast<double>(t.getRegister(kNurilReadingsRegister + k)));
    }
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

int XCDriverDeviceNURIL::writePendingValues(XCDriverConnection* line) {
    XCVSVariable* state = findVariableByCode(XCDriverVarsDeviceNURIL::kCodeST);
    int32_t command = 0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return 0;
        // The pending flag can outlive the forced value, so finding nothing to send clears the
        // flag and counts as success.
        if (state == nullptr || !state->hasForcedValue()) {
            setPendingWrites(false);
            return 1;
        }
        state->getForcedInt(command);
        if (command != XCDriverVarsDeviceNURIL::kCommandFirstCoil &&
            command != XCDriverVarsDeviceNURIL::kCommandSecondCoil) {
            state->clearForcedValue();
            setPendingWrites(false);
            return 1;
        }
    }
    // The bus exchange runs without the variables' lock, so that readers
    // are not held for the line's time-out; a command forced again
    // meanwhile stays pending.
    const int coil = command == XCDriverVarsDeviceNURIL::kCommandFirstCoil ? 0 : 1;
    XCModBusTransaction t(40, 0);
    t.buildWriteSingle(stationNumber, coil, 0xFF00, 5);
    line->execute(&t, true);
    // Leaving here keeps both the forced value and the pending flag, so the next cycle sends the
    // command again.
    if (t.getStatus() != XCDeviceTransaction::OK)
        return 0;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    int32_t now = 0;
    // Only the command that was sent is cleared. If the other one was forced during the exchange,
    // the comparison fails and the flag below stays set for it.
    if (state->hasForcedValue() && state->getForcedInt(now) == command)
        state->clearForcedValue();
    setPendingWrites(state->hasForcedValue());
    return 1;
}

// The base class has the first say. Only a type 1 request that it does not support goes on, and
// verifyIdentity then checks the line before readSetup uses it.
int XCDriverDeviceNURIL::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || type != 1)
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    return readSetup(line, progress, document);
}

int XCDriverDeviceNURIL::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    // The old content goes before the read, so a device that does not answer leaves a document
    // with an empty "information" node.
    document->clear();
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (progress)
        progress->setPercentDone(0.0);
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kNurilVersionRegister, 3, 3, kNurilTries))
        return REQUEST_NO_ANSWER;
    XCWString version;
    // Each register holds two characters, high byte first. The words 0x312E, 0x3035 and 0 give
    // "1.05": the zero byte ends the inner loop, and `ended` then leaves the outer one.
    for (int k = 0; k < 3; ++k) {
        const int word = t.getRegister(kNurilVersionRegister + k);
        const int bytes[2] = {(word >> 8) & 0xFF, word & 0xFF};
        bool ended = false;
        for (int byte : bytes) {
            if (byte == 0) {
                ended = true;
                break;
            }
            version.appendChar(static_cast<wchar_t>(byte));
        }
        if (ended)
            break;
    }
    information->setChildText(L"version", version);
    if (progress)
        progress->setPercentDone(100.0 / 15.0);
    return REQUEST_DONE;
}

// The speed argument is ignored. The request still goes to the present station number, which this
// object keeps unchanged here; a new number of 258 is written as 2.
int XCDriverDeviceNURIL::setDeviceBaudRate(XCDriverConnection* line, int newStation, int) {
    const int station = newStation > 0 ? (newStation & 0xFF) : stationNumber;
    return writeRegisterWithRetry(line, stationNumber, kNurilStationRegister, static_cast<uint16_t>(station),
                                  6, kNurilTries)
               ? 1
               : 0;
}

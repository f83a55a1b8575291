/*
 * Polls a sensor over Modbus, checks its model and moves its set-up between device and XML,
 * leaving the model-specific parts to hooks of the subclass. Each pollTransaction call does the
 * one step picked by pollStepIndex, so a full cycle takes at least two calls. Replies are read
 * without the lock; driverMutex is then taken to store the values, and the takeMeasurements and
 * takeStates hooks run inside it. The set-up requests handled here pass verifyIdentity first, so
 * no set-up traffic reaches another model.
 */
#include "drivers/wireless/XCDriverDeviceLoraSensor.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/WirelessSetupFields.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace F = WirelessSetupFields;

namespace {

// One pause in milliseconds for all drivers built on this base; atomic so it can be changed while
// another thread writes a set-up.
std::atomic<uint32_t> LoraSensor_g_writePauseMs{200};

const int LoraSensor_kFirstMeasureRegister = 3;
const int LoraSensor_kPresenceInput = 64;

void LoraSensor_setProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

} // namespace

// The register range and the codes are const for the driver's life. lastMeasureRegister must be at
// least 4, because readMeasurements takes the signal from register 3 and the battery from register
// 4 of one reply.
XCDriverDeviceLoraSensor::XCDriverDeviceLoraSensor(XCDriverVars* variables, int identifier,
                                                   int lastMeasureRegister, uint32_t signalCode,
                                                   uint32_t batteryCode, uint32_t signalPercentCode,
                                                   uint32_t batteryPercentCode, uint32_t presenceCode)
    : XCDriverDevice(variables), identifier(identifier), lastMeasureRegister(lastMeasureRegister),
      signalCode(signalCode), batteryCode(batteryCode), signalPercentCode(signalPercentCode),
      batteryPercentCode(batteryPercentCode), presenceCode(presenceCode) {}

void XCDriverDeviceLoraSensor::setWritePauseMs(uint32_t ms) {
    LoraSensor_g_writePauseMs.store(ms);
}

uint32_t XCDriverDeviceLoraSensor::writePauseMs() {
    return LoraSensor_g_writePauseMs.load();
}

int XCDriverDeviceLoraSensor::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    // A restart begins with the measurement step, even after a stop halfway through a cycle.
    pollStepIndex = 0;
    return 1;
}

void XCDriverDeviceLoraSensor::applyUnits(const XmlNode* units) {
    const XmlNode* node = units != nullptr ? units->findNode(L"unit?name=BATTERYI?") : nullptr;
    if (node == nullptr)
        return;
    const int factor = node->getChildInt(L"factor", 500);
    const int decimals = node->getChildInt(L"decimals", 500);
    // The node is read before this point, so driverMutex is held only while the variable changes.
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    if (XCVSVariable* v = findVariableByCode(batteryCode))
        v->setDisplayFormat(factor, decimals);
}

void XCDriverDeviceLoraSensor::setValue(uint32_t code, double value) {
    // A code without a variable is skipped, so a model may lack one. The polling methods call this
    // with driverMutex held, and a new caller must hold it too.
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

// ------------------------------------------------------------ identity

int XCDriverDeviceLoraSensor::verifyIdentity(XCDriverConnection* line) {
    // A null or closed line is told apart from a silent device; no request goes out.
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction answer(40, 0);
    // Function 4 reads input registers. Frame byte 2 is the Modbus byte count, which must be 2 for
    // one register.
    if (!readRegistersWithRetry(answer, line, stationNumber, 0, 1, 4, 3) || answer.getFrame()[2] != 2)
        return REQUEST_NO_ANSWER;
    if (answer.getRegister(0) != identifier) {
        setStatus(STATUS_OTHER_MODEL);
        return REQUEST_OTHER_DEVICE;
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceLoraSensor::identify(XCDriverConnection* line, bool presenceOnly) {
    // The model is compared even when only presence is asked for; presenceOnly merely leaves the
    // selection flags alone.
    if (verifyIdentity(line) != REQUEST_DONE)
        return false;
    if (!presenceOnly)
        setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// ------------------------------------------------------------------ polling

bool XCDriverDeviceLoraSensor::readMeasurements(XCDriverConnection* line) {
    // Both ends count: a last register of 10 gives 10 - 3 + 1 = 8 registers, so the reply must
    // carry 16 data bytes.
    const int count = lastMeasureRegister - LoraSensor_kFirstMeasureRegister + 1;
    XCModBusTransaction answer(40, 0);
    if (!readRegistersWithRetry(answer, line, stationNumber, LoraSensor_kFirstMeasureRegister, count, 4, 1) ||
        answer.getFrame()[2] != 2 * count)
        return false;
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    const double signal = answer.getRegister(LoraSensor_kFirstMeasureRegister);
    // The register holds thousandths: 3300 becomes 3.3, which batteryPercentage turns into 0.4 *
    // 90 / 0.7 + 10, about 61.4.
    const double battery = answer.getRegister(LoraSensor_kFirstMeasureRegister + 1) / 1000.0;
    setValue(signalCode, signal);
    setValue(batteryCode, battery);
    takeMeasurements(answer);
    // Set after the hook, so the two percentages replace anything it stored under their codes.
    setValue(signalPercentCode, signalPercentage(signal));
    setValue(batteryPercentCode, batteryPercentage(battery));
    return true;
}

bool XCDriverDeviceLoraSensor::readStates(XCDriverConnection* line) {
    XCModBusTransaction answer(40, 0);
    // Inputs 0 to 64 come in one request, hence a count of 65.
    if (!readBitsWithRetry(answer, line, stationNumber, 0, LoraSensor_kPresenceInput + 1, 2, 1))
        return false;
    const bool present = answer.getBit(LoraSensor_kPresenceInput);
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    takeStates(answer);
    setValue(presenceCode, present ? 1.0 : 0.0);
    // For an absent sensor the states and a presence of 0 are already stored; the false result
    // makes pollTransaction retry this step, so the cycle stays open until the sensor reports
    // itself present.
    return present;
}

XCDriverDevice::PollTransactionResult XCDriverDeviceLoraSensor::pollTransaction(XCDriverConnection* line) {
    if (isWritePending())
        writePendingValues(line);
    switch (pollStepIndex) {
    case 0:
        // A retry leaves pollStepIndex alone, so the next call repeats the failed step and not the
        // whole cycle.
        if (!readMeasurements(line))
            return PollRetry;
        pollStepIndex = 1;
        return PollContinue;
    case 1: {
        if (!readStates(line))
            return PollRetry;
        // The reading time and newData are set only here, after both steps succeeded.
        pollStepIndex = 0;
        XCDateTime now;
        now.setToNowUtc();
        setLastReadingTime(now);
        newData = true;
        return PollCycleDone;
    }
    default:
        pollStepIndex = 0;
        return PollContinue;
    }
}

// ------------------------------------------------------------------ records

unsigned XCDriverDeviceLoraSensor::recordFileKind() const {
    // Has to agree with writeStdRecord, which writes through writeTvfRecord.
    return kTvfKind;
}

void XCDriverDeviceLoraSensor::writeStdRecord(const XCDateTime& time) {
    writeTvfRecord(time, typeModelNumber());
}

// ------------------------------------------------------------- requests

int XCDriverDeviceLoraSensor::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                            XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    // Any other result of the base is final; the types below are handled only when the base
    // declines them.
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 53))
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    // Tested after the identity check, so a silent or different device is reported as such even
    // for type 53 or a null document.
    if (type == 53 || document == nullptr)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDeviceLoraSensor::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                        XmlDocument* document) {
    double afterInformation = 0, afterGeneral = 0, atEnd = 0;
    readProgress(afterInformation, afterGeneral, atEnd);
    // The document is filled as the reads succeed, so after a failure it is incomplete and only
    // REQUEST_DONE makes it usable.
    XmlNode* root = document->createRoot(L"deviceCfg");
    LoraSensor_setProgress(progress, 0);
    XCModBusTransaction answer(40, 0);
    if (!readRegistersWithRetry(answer, line, stationNumber, 1, 1, 4, 3) || answer.getFrame()[2] != 2)
        return REQUEST_NO_ANSWER;
    char text[32];
    // The version register holds hundredths: 123 becomes "1.23".
    std::snprintf(text, sizeof text, "%.2f", answer.getRegister(1) / 100.0);
    F::setText(root->addChild(L"information"), L"version", text);
    LoraSensor_setProgress(progress, afterInformation);
    XmlNode* general = root->addChild(L"setup")->addChild(L"general");
    if (!readGeneralSetup(line, general))
        return REQUEST_NO_ANSWER;
    LoraSensor_setProgress(progress, afterGeneral);
    LoraSensor_setProgress(progress, atEnd);
    return REQUEST_DONE;
}

int XCDriverDeviceLoraSensor::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    const XmlNode* setup = F::child(document->getRoot(), L"setup");
    // A document without these parts is no error: nothing is written and the result is still
    // REQUEST_DONE.
    if (setup != nullptr) {
        const XmlNode* general = setup->findNode(L"general");
        if (general != nullptr) {
            const int result = writeGeneralSetup(line, progress, general);
            if (result != REQUEST_DONE)
                return result;
        }
    }
    LoraSensor_setProgress(progress, 100);
    identifyFirst = true;
    return REQUEST_DONE;
}

bool XCDriverDeviceLoraSensor::writeSetupRegister(XCDriverConnection* line, int reg, int64_t value) {
    sleepMs(LoraSensor_g_writePauseMs.load());
    // Only the low 16 bits go out, high byte first: 300 is sent as 01 2C and -2 as FF FE. The
    // caller must check the range, since 65537 would be sent as 1.
    const uint16_t word = static_cast<uint16_t>(value & 0xFFFF);
    const uint8_t data[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    XCModBusTransaction write(40, 0);
    return writeRegistersWithRetry(write, line, stationNumber, reg, 1, data, 6, 3);
}

void XCDriverDeviceLoraSensor::logRefused(const XmlNode* element) const {
    const XCWString name = getName();
    // The text's data() may be null, which %ls must not be given, hence the empty string.
    logMessage(LogErr, L"Driver '%ls': set-up value '%ls' of '%ls' does not fit its register; not written",
               name.data(), element->getText().data() ? element->getText().data() : L"",
               element->getName().data());
}

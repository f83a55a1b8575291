/*
 * Gives relay drivers their common Modbus exchanges, framed set-up writes and store files.
 * Register exchanges refuse a null line before any traffic, and the longer sequences are built on
 * them. Status and identifyFirst tie the methods together: identifyAgain sets both,
 * acceptsChannelRequests refuses work by the status, and prepareSetupRequest identifies the relay
 * and clears the flag before a set-up request goes on.
 */
#include "drivers/relays/XCDriverDeviceRelay.h"

#include <chrono>
#include <thread>

#include "datafiles/StdFileLayout.h"
#include "drivers/framework/DataFileKinds.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

XCDriverDeviceRelay::XCDriverDeviceRelay(XCDriverVars* variables)
    : XCDriverDevice(variables), m_requestLimitMs(kDefaultChannelRequestLimitMs) {}

XCDriverDeviceRelay::~XCDriverDeviceRelay() = default;

void XCDriverDeviceRelay::onStoreTick(const XCDateTime& time) {
    storeIfDue(time);
}

bool XCDriverDeviceRelay::createStdFile(const XCWString& path) {
    const XCString type(getType());
    const XCString name = XCString("Drv") + type;
    StdFileLayout layout(name.data(), "Alpha", true);
    XCTimeSpan period;
    getStorePeriod(period);
    layout.addHeaderDouble(0, 310, static_cast<double>(period.getTotalSeconds()));
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 479, -3.0);
    addStoredRecordVariables(layout);
    return writeStdFile(path, layout);
}

bool XCDriverDeviceRelay::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    XCStdFile file(true);
    // The tests run left to right, so a null path never reaches the string constructor and the
    // date variable is looked up only in a file that opened.
    if (!path || !file.open(XCWString(path), true) || file.findRecordVariable(kDateVariable) < 0)
        return false;
    return fillHistoryRows(records, records.requestedVariables(*this), file, from, to);
}

bool XCDriverDeviceRelay::acceptsChannelRequests() {
    const int status = getStatus();
    return status != STATUS_BADCONNECTION && status != STATUS_NOINIT;
}

bool XCDriverDeviceRelay::readRelayInputs(XCDriverConnection* line, XCModBusTransaction& t, int first,
                                          int count, int tries) {
    return line && readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

void XCDriverDeviceRelay::setRelayValue(uint32_t code, double value) {
    if (XCVSVariable* variable = findVariableByCode(code))
        variable->setValueDoubleAlias(value);
}

bool XCDriverDeviceRelay::writeRelayRegister(XCDriverConnection* line, int station, int reg, uint16_t value,
                                             int tries) {
    return line && writeRegisterWithRetry(line, station, reg, value, 6, tries);
}

// When the open word fails, the body never runs and no close word is sent. The body must report
// failure by returning false, not by throwing, because the close word is sent only after it
// returns. If both the body and the close fail, the result is SetupNotWritten; SetupNotClosed
// means that the body's writes went through.
XCDriverDeviceRelay::SetupWriteResult
XCDriverDeviceRelay::writeFramedSetup(XCDriverConnection* line, const SetupFrame& frame, int tries,
                                      int closeStation, const std::function<bool()>& body) {
    if (!writeRelayRegister(line, stationNumber, frame.lockRegister, frame.openWord, tries))
        return SetupNotOpened;
    const bool written = body();
    if (written)
        relayPause(frame.pauseMs);
    // The close word goes to closeStation, which may differ from the stationNumber that took the
    // open word.
    if (!writeRelayRegister(line, closeStation, frame.lockRegister, frame.closeWord, tries))
        return written ? SetupNotClosed : SetupNotWritten;
    return written ? SetupWritten : SetupNotWritten;
}

// Both are needed: the status makes acceptsChannelRequests refuse channel work, and the flag makes
// prepareSetupRequest identify before the next set-up.
void XCDriverDeviceRelay::identifyAgain() {
    setStatus(STATUS_NOINIT);
    identifyFirst = true;
}

void XCDriverDeviceRelay::relayPause(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void XCDriverDeviceRelay::finishRelayCycle() {
    pollStepIndex = 0;
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    now.set(now.getYear(), now.getMonth(), now.getDay(), now.getHour(), now.getMinute(), now.getSecond(), 0,
            0);
    setLastReadingTime(now);
}

int XCDriverDeviceRelay::prepareSetupRequest(XCDriverConnection* line, int tries) {
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    // The flag is cleared only after a successful identification, so a failure leaves it set for
    // the next request. With tries at 0 no attempt is made and the answer is REQUEST_NO_ANSWER.
    if (identifyFirst) {
        bool identified = false;
        for (int attempt = 0; attempt < tries && !identified; ++attempt)
            identified = identify(line, false);
        if (!identified)
            return REQUEST_NO_ANSWER;
        identifyFirst = false;
    }
    return REQUEST_DONE;
}

// Codes 11 to 15 map by subtraction, so 11 gives 0 and 15 gives 4; 4097 and 4098 continue with 5
// and 6. The two special results are negative, so they cannot be mistaken for a speed number.
int XCDriverDeviceRelay::relaySpeedNumber(int speedCode) {
    switch (speedCode) {
    case 0:
        return kKeepSpeed;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return speedCode - 11;
    case 4097:
        return 5;
    case 4098:
        return 6;
    default:
        return kNoSpeed;
    }
}

void XCDriverDeviceRelay::setupProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

void XCDriverDeviceRelay::addSetupTableEntry(XmlNode* table, const wchar_t* name, int num,
                                             const XCWString& value) {
    XmlNode* entry = table->addChild(name);
    entry->setChildInt(L"num", num);
    entry->setChildText(L"value", value);
}

uint16_t XCDriverDeviceRelay::pointerWord(int position) {
    return reconnectionPointerWord(position);
}

// The value is assigned only after both exchanges succeed, so on failure the caller's number is
// unchanged.
bool XCDriverDeviceRelay::readThroughPointer(XCDriverConnection* line, int reg, uint16_t word,
                                             int writeFunction, int pauseMs, int& value) {
    if (!line || !writeRegisterWithRetry(line, stationNumber, reg, word, writeFunction, 1))
        return false;
    relayPause(pauseMs);
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, reg, 1, 1))
        return false;
    value = t.getRegister(reg);
    return true;
}

bool XCDriverDeviceRelay::readPointedSequence(XCDriverConnection* line, int reg, int writeFunction,
                                              XCReconnectionSequence& out) {
    const int kWordPauseMs = 10;
    // The lambda supplies the exchange for one word, while readPointedSequenceWords passes in the
    // pointer words and fills the sequence.
    return readPointedSequenceWords(
        [&](uint16_t word, int& value) {
            return readThroughPointer(line, reg, word, writeFunction, kWordPauseMs, value);
        },
        out);
}

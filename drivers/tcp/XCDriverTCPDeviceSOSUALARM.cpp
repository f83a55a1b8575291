/*
 * Reads an alarm-input module over Modbus/TCP and keeps a description for each input. One poll is
 * one read of the four input registers, decoded into an array and then stored in the variables
 * under driverMutex. The same read serves as identification and as identity check, so the module
 * is recognised by its answering those registers and by nothing else. The input number less one is
 * the index into the descriptions, the decoded values and the variable codes alike; the three must
 * stay in step.
 */
#include "drivers/tcp/XCDriverTCPDeviceSOSUALARM.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceSOSUALARM.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kSosuInputRegisters = 4;
const int kSosuVersionRegister = 1400;
const int kSosuVersionRegisters = 3;

// The answer holds every register asked for: its byte count matches.
bool sosuAnswerComplete(XCModBusTransaction& answer, int count) {
    // The status is looked at first, so the frame of a failed exchange is not inspected. Byte 2 of
    // a Modbus read answer is its byte count: 4 registers must give 8.
    return answer.getStatus() == XCDeviceTransaction::OK && answer.getFrame()[2] == 2 * count;
}

bool sosuReadRegisters(XCModBusTransaction& answer, XCDriverConnection* line, int station, int first,
                       int count, int tries) {
    // Each try is a whole call of readRegistersWithRetry; a short answer uses up a try just like a
    // missing one.
    for (int i = 0; i < tries; ++i) {
        if (XCDriver::readRegistersWithRetry(answer, line, station, first, count, 3, 1) &&
            sosuAnswerComplete(answer, count))
            return true;
    }
    return false;
}

} // namespace

XCDriverTCPDeviceSOSUALARM::XCDriverTCPDeviceSOSUALARM()
    : XCDriverTCPDevice(new XCDriverVarsTCPDeviceSOSUALARM()) {
    setSelectionFlagBits(2, 4, -1);
}

XCDriverTCPDeviceSOSUALARM::~XCDriverTCPDeviceSOSUALARM() = default;

// ------------------------------------------------------------ configuration

int XCDriverTCPDeviceSOSUALARM::loadConfig(const XmlNode* element) {
    if (XCDriverTCPDevice::loadConfig(element) == 0)
        return 0;
    const XmlNode* inputs = element->findNode(L"inputs");
    if (inputs == nullptr)
        return 1;
    for (auto it = inputs->childrenBegin(); it != inputs->childrenEnd(); ++it) {
        // A child without "num" reads as 0 and is dropped by the range test, which also guards the
        // array index below.
        const int number = (*it)->getChildInt(L"num", 0);
        if (number < 1 || number > kInputs)
            continue;
        XCWString text;
        (*it)->getChildText(text, L"description", L"");
        if (text.length() > kDescriptionLimit) {
            XCWString cut;
            cut.assignLeft(text, kDescriptionLimit);
            text = cut;
        }
        XCVSVariable* variable = findVariableByCode(static_cast<uint32_t>(number - 1));
        // The text is kept before the variable is checked, so saveConfig writes it back even if no
        // variable has this code. Of two children with the same number the later one wins.
        descriptions[number - 1] = text;
        if (variable == nullptr)
            continue;
        if (text.length() > 0) {
            XCString utf8;
            wideToUtf8(utf8, text);
            variable->setDescriptionText(TextDescription().text(utf8.data()).c_str());
        } else {
            variable->setDescriptionText(TextDescription().param(32066, number).c_str());
        }
    }
    return 1;
}

int XCDriverTCPDeviceSOSUALARM::saveConfig(XmlNode* element) const {
    if (XCDriverTCPDevice::saveConfig(element) == 0)
        return 0;
    // The old entries go first; otherwise a second save into the same element would leave two
    // "inputs" lists in it.
    element->removeChildren(L"inputs");
    XmlNode* inputs = element->addChild(L"inputs");
    for (int n = 1; n <= kInputs; ++n) {
        XmlNode* input = inputs->addChild(L"input");
        input->setChildInt(L"num", n);
        input->setChildText(L"description", descriptions[n - 1]);
    }
    return 1;
}

int XCDriverTCPDeviceSOSUALARM::start() {
    // The device's own line starts its devices, this device among them, from
    // the line's start thread: that second call finds the device started.
    if (getRunState() == kStarted)
        return 1;
    setSelectionFlagBits(2, 4, -1);
    XCDriverTCPDevice::start();
    return 1;
}

// ------------------------------------------------------------------ polling

void XCDriverTCPDeviceSOSUALARM::decodeInputs(const XCModBusTransaction& answer, double (&out)[kInputs]) {
    // Index 17 is register 1, bit 1, hence input 18. The last index, 49, is bit 1 of register 3,
    // so the higher bits of that register are ignored.
    for (int n = 0; n < kInputs; ++n)
        out[n] = ((answer.getRegister(n / 16) >> (n % 16)) & 1) ? 1.0 : 0.0;
}

XCDriverDevice::PollTransactionResult XCDriverTCPDeviceSOSUALARM::pollTransaction(XCDriverConnection* line) {
    pollStepIndex = 0;
    XCModBusTransaction answer(40, 0);
    if (!sosuReadRegisters(answer, line, stationNumber, 0, kSosuInputRegisters, 1))
        return PollRetry;
    double values[kInputs];
    decodeInputs(answer, values);
    {
        // The lock is taken only now, after the network read and the decoding, so a slow module
        // does not hold up other users of the variables.
        CSyncLock lock(&driverMutex);
        if (lock.lock(0xFFFFFFFFu)) {
            for (int n = 0; n < kInputs; ++n) {
                if (XCVSVariable* v = findVariableByCode(static_cast<uint32_t>(n)))
                    v->setValueDouble(values[n]);
            }
        }
    }
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

bool XCDriverTCPDeviceSOSUALARM::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction answer(40, 0);
    if (!sosuReadRegisters(answer, line, stationNumber, 0, kSosuInputRegisters, 1))
        return false;
    if (presenceOnly)
        return true;
    setSelectionFlagBits(2, 4, -1);
    return true;
}

int XCDriverTCPDeviceSOSUALARM::verifyIdentity(XCDriverConnection* line) {
    // An unusable line and a silent module give different results, which deviceRequest passes on
    // unchanged.
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction answer(40, 0);
    return sosuReadRegisters(answer, line, stationNumber, 0, kSosuInputRegisters, 3) ? REQUEST_DONE
                                                                                     : REQUEST_NO_ANSWER;
}

// ----------------------------------------------------------------- requests

int XCDriverTCPDeviceSOSUALARM::deviceRequest(XCDriverConnection* line, int type,
                                              XCHttpTaskProgress* progress, XmlDocument* document) {
    // The base answers first and its result stands, unless it does not support the type and the
    // type is 1.
    const int base = XCDriverTCPDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || type != 1)
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (document == nullptr)
        return REQUEST_UNSUPPORTED;
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCModBusTransaction answer(40, 0);
    if (!sosuReadRegisters(answer, line, stationNumber, kSosuVersionRegister, kSosuVersionRegisters, 3))
        return REQUEST_NO_ANSWER;
    XCString version;
    // The text starts after station, function and byte count. It ends at the first zero byte or
    // after 6 bytes, so a full-length version needs no terminator: 49 46 50 0 0 0 gives "1.2". The
    // completeness check of the read ensures that all 6 bytes are there.
    const uint8_t* data = answer.getFrame() + 3;
    int length = 0;
    while (length < 2 * kSosuVersionRegisters && data[length] != 0)
        ++length;
    for (int i = 0; i < length; ++i)
        version.appendChar(static_cast<char>(data[i]));
    information->setChildTextUtf8(L"version", version);
    // The whole set-up is read: the progress ends at 100.
    if (progress != nullptr)
        progress->setPercentDone(100);
    return REQUEST_DONE;
}

/*
 * Polls a contracted-power controller, forces its relays and moves its set-up between registers
 * and an XML document. The answers to the steps of kCppSteps go to decodeStep, which turns them
 * into variable samples. A stored record raises a flag, and sendPendingCommands then sends the
 * reset of the maximum and average demand. identify checks the model and learns whether the
 * controller is a slave, which decides the flags of the relay variables. Set-up requests pass
 * through deviceRequest, which checks the identity before readSetup or writeSetup runs, and both
 * of these work from the same two item tables.
 */
#include "drivers/indicators/XCDriverDeviceTAHIKCPP.h"

#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/indicators/XCDriverVarsDeviceTAHIKCPP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTAHIKCPP CppVars;

// Step 1 asks for the maximum and average demand, step 2 for the relay
// states, each in the controller's own frame.
const uint8_t kCppDemandRequest[] = {0x55, 0x55, 0xFF, 0xFF};
const uint8_t kCppRelayRequest[] = {0x00, 0x05, 0x55, 0x55};
const uint8_t kCppPeakAverageReset[] = {0x55, 0x55, 0x00, 0x00};

// A row's position is the step number decodeStep switches on, so rows and cases have to be
// reordered together.
const AnalyserReadStep kCppSteps[] = {
    {4, 1, 4, 0, false},
    {2, 0, 0, 0, false, false, kCppDemandRequest, 4, 9},
    {1, 0, 0, 0, false, false, kCppRelayRequest, 4, 5},
};

const AnalyserIdentity kCppIdentity = {10000, XCDriverDeviceTAHIKCPP::kModelCode,
                                       XCDriverDeviceTAHIKCPP::kModelCode, 0, 0};

// Relay n is switched by a function-5 frame to address n: 0xFF 0xFF opens
// it (forced 0), 0x00 0x00 closes it (forced 1). The commands go with 0.
const AnalyserForcedFrame kCppForcedFrames[] = {
    {CppVars::kDO1, 5, {{0, {0, 1, 0xFF, 0xFF}}, {1, {0, 1, 0, 0}}}, 2, 8},
    {CppVars::kDO1 + 1, 5, {{0, {0, 2, 0xFF, 0xFF}}, {1, {0, 2, 0, 0}}}, 2, 8},
    {CppVars::kDO1 + 2, 5, {{0, {0, 3, 0xFF, 0xFF}}, {1, {0, 3, 0, 0}}}, 2, 8},
    {CppVars::kDO4, 5, {{0, {0, 4, 0xFF, 0xFF}}, {1, {0, 4, 0, 0}}}, 2, 8},
    {CppVars::kRST_PK_AVG, 8, {{0, {0x55, 0x55, 0, 0}}}, 1, 8},
    {CppVars::kRST_CNT, 6, {{0, {0xAA, 0xAA, 0, 0}}}, 1, 8},
};

const AnalyserUnitEntry kCppUnits[] = {
    {L"AP", false, {}, {CppVars::kAPI, CppVars::kAPMX, CppVars::kAPAVG}},
    {L"AE", false, {}, {CppVars::kAE}},
};

// The integration types and their register values.
struct CppIntegrationType {
    const wchar_t* text;
    uint16_t value;
};
const CppIntegrationType kCppIntegrationTypes[] = {
    {L"Rolling", 0x55}, {L"Thermal", 0x5A}, {L"Block sinc T", 0xA5}, {L"Block sinc P", 0xAA}};

// When an item of the set-up is written.
enum CppWhen { CppAlways, CppPredictive, CppNotPredictive };
// How its text becomes a register value.
enum CppForm { CppNumber, CppFlag, CppType };

// One set-up item: its path (below the root, or below a relay element),
// the register it is read from (of relay n: + n), the register written
// (of relay n: + 2 (n - 1)), its form, the values of a flag ("T" and any
// other text), and when it is written.
struct CppSetupItem {
    const wchar_t* path;
    int readAddress;
    int writeAddress;
    CppForm form;
    uint16_t whenTrue;
    uint16_t otherwise;
    CppWhen when;
};

// The order of the rows is the order of writing, so the control type goes out before the items
// that depend on it. The flags do not share one polarity: modeIsMaster is true as 0x0000,
// controlIsCyclic as 0x0055 and the others as 0x00AA, so the values must be taken from the row.
const CppSetupItem kCppGlobalItems[] = {
    {L"information/decimalPoint", 4, 7, CppNumber, 0, 0, CppAlways},
    {L"configuration/modeIsMaster", 5, 9, CppFlag, 0x0000, 0x5555, CppAlways},
    {L"configuration/integrationPeriod", 3, 5, CppNumber, 0, 0, CppAlways},
    {L"configuration/energyPulse", 2, 3, CppNumber, 0, 0, CppAlways},
    {L"configuration/integrationType", 1, 1, CppType, 0, 0, CppAlways},
    {L"configuration/controlIsPredictive", 15, 17, CppFlag, 0x00AA, 0x0055, CppAlways},
    {L"configuration/controlIsCyclic", 17, 21, CppFlag, 0x0055, 0x00AA, CppPredictive},
    {L"configuration/contractedPower", 13, 13, CppNumber, 0, 0, CppPredictive},
    {L"configuration/delayConnection", 16, 19, CppNumber, 0, 0, CppPredictive},
    {L"configuration/transientTime", 18, 23, CppNumber, 0, 0, CppPredictive},
    {L"relays/relayNumber", 14, 15, CppNumber, 0, 0, CppAlways},
    {L"relays/securityIsEnabled", 29, 33, CppFlag, 0x00AA, 0x0055, CppPredictive},
};

// Registers to be written lie two apart per relay, those to be read one apart. For the alarm of
// relay 3 the value is read from 30 + 3 = 33 and written to 37 + 2 * 2 = 41.
const CppSetupItem kCppRelayItems[] = {
    {L"power", 24, 25, CppNumber, 0, 0, CppPredictive},
    {L"alarm", 30, 37, CppNumber, 0, 0, CppNotPredictive},
    {L"hysteresis", 34, 45, CppNumber, 0, 0, CppNotPredictive},
    {L"delayConnection", 42, 61, CppNumber, 0, 0, CppNotPredictive},
    {L"delayDisconnection", 38, 53, CppNumber, 0, 0, CppNotPredictive},
    {L"latch", 68, 69, CppFlag, 0x00AA, 0x0055, CppNotPredictive},
    {L"securityIsEnabled", 72, 77, CppFlag, 0x00AA, 0x0055, CppNotPredictive},
};

const CppSetupItem* cppItem(const CppSetupItem* items, size_t count, const wchar_t* path) {
    for (size_t i = 0; i < count; ++i)
        if (std::wcscmp(items[i].path, path) == 0)
            return &items[i];
    return nullptr;
}

// The register value of an integration type text; -1 for another text.
int cppIntegrationValue(const XCWString& text) {
    for (const CppIntegrationType& type : kCppIntegrationTypes)
        if (text == XCWString(type.text))
            return type.value;
    return -1;
}

// The value an item's text gives (absent: the empty text, or "3" for the
// decimal point); -1 for an integration type the controller does not know.
int cppItemValue(const XmlNode* node, const CppSetupItem& item) {
    const XCWString text =
        childTextOr(node, item.path, std::wcscmp(item.path, L"information/decimalPoint") == 0 ? L"3" : L"");
    switch (item.form) {
    case CppFlag:
        // An absent flag counts as "not T", so a document without modeIsMaster writes 0x5555, the
        // value identify takes for slave mode.
        return text == XCWString(L"T") ? item.whenTrue : item.otherwise;
    case CppType:
        return cppIntegrationValue(text);
    default:
        // Parsing stops at the first character that is not a digit and the result is cut to 16
        // bits: an empty text gives 0, "12kW" gives 12 and "65537" gives 1. The cut also keeps
        // numbers from being negative, so -1 remains free to mean an unknown integration type.
        return static_cast<int>(static_cast<uint16_t>(std::wcstol(text.data(), nullptr, 10)));
    }
}

bool cppWritten(const CppSetupItem& item, bool predictive) {
    // The comparison covers both remaining cases: a CppPredictive item passes when predictive is
    // true, a CppNotPredictive one when it is false.
    return item.when == CppAlways || (item.when == CppPredictive) == predictive;
}

// The element of a path "parent/name" below the root, the parent made when
// missing.
XmlNode* cppChild(XmlNode* node, const wchar_t* name) {
    XmlNode* child = node->findNode(name);
    return child ? child : node->addChild(name);
}

// Splits at the first slash: "relays/relayNumber" finds or makes "relays" and then "relayNumber"
// in it. A path without a slash names a direct child of the root.
XmlNode* cppElement(XmlNode* root, const wchar_t* path) {
    const wchar_t* slash = std::wcschr(path, L'/');
    if (!slash)
        return cppChild(root, path);
    XCWString parent;
    parent.assignChars(path, static_cast<int32_t>(slash - path));
    return cppChild(cppChild(root, parent.data()), slash + 1);
}

// Progress is optional; a null pointer skips the report.
void cppProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// The relay number of an element; 0 when it is not 1 to 4.
int cppRelayNumber(const XmlNode* relay) {
    const XCWString text = childTextOr(relay, L"num");
    wchar_t* end = nullptr;
    const long n = std::wcstol(text.data(), &end, 10);
    // The number must fill the whole text, so "2x" gives 0 just as "" and "5" do. As relays count
    // from 1, 0 can stand for "no valid number".
    return !text.isEmpty() && end && *end == 0 && n >= 1 && n <= 4 ? static_cast<int>(n) : 0;
}

} // namespace

XCDriverDeviceTAHIKCPP::XCDriverDeviceTAHIKCPP()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceTAHIKCPP()), resetPeakAveragePending(false) {}

XCDriverDeviceTAHIKCPP::~XCDriverDeviceTAHIKCPP() {}

int XCDriverDeviceTAHIKCPP::start() {
    XCDriverDeviceAnalyser::start();
    // A reset still pending from an earlier run is dropped.
    resetPeakAveragePending = false;
    // The -1 ends the list of bits. Bit 3 is included until identify has read the mode; it leaves
    // the bit out for a controller that is not a slave.
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// Nothing is sent from here; the frame goes out when sendPendingCommands next runs.
void XCDriverDeviceTAHIKCPP::afterStoredPeriod() {
    resetPeakAveragePending = true;
}

bool XCDriverDeviceTAHIKCPP::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

// -------------------------------------------------------- identification

const AnalyserIdentity& XCDriverDeviceTAHIKCPP::identity() const {
    return kCppIdentity;
}

// With presenceOnly an answer to the code registers is enough: the method returns before the model
// is compared and before a variable or flag is touched. Otherwise a wrong model sets
// STATUS_OTHER_MODEL and fails.
bool XCDriverDeviceTAHIKCPP::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t code = 0;
    if (!readSerialNumber(line, kCppIdentity.serialAddress, code, 1))
        return false;
    if (presenceOnly)
        return true;
    if (code != kModelCode) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction mode(40, 0);
    // A failed read of the mode does not fail the identification; the mode is then taken from the
    // variable's last value.
    const bool answered = readRegistersWithRetry(mode, line, stationNumber, 9, 1, 3, 1);
    bool slave = false;
    {
        // The variables are looked up and changed under the driver mutex. If the lock is not
        // obtained, slave stays false and the selection goes without bit 3.
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            XCVSVariable* isSlave = findVariableByCode(CppVars::kIS_SLAVE);
            if (answered) {
                slave = mode.getRegister(9) == 0x5555;
                if (isSlave)
                    isSlave->setValueDouble(slave ? 1.0 : 0.0);
                // In slave mode the relays can be forced.
                for (uint32_t c = CppVars::kDO1; c <= CppVars::kDO4; ++c)
                    if (XCVSVariable* relay = findVariableByCode(c)) {
                        if (slave)
                            relay->setFlagBits(2, 3, 4, -1);
                        else
                            relay->setFlagBits(2, 4, -1);
                    }
            } else if (isSlave && isSlave->getValueStatus() != 0) {
                // Without an answer, the value from an earlier identification decides, provided
                // the variable has a status other than 0. The relays' own flags then stay as they
                // were.
                double value = 0.0;
                isSlave->getValueDouble(value);
                slave = value != 0.0;
            }
        }
    }
    if (slave)
        setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    else
        setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// Separate codes tell an unusable line, a silent controller and a different model apart. Unlike
// identify, it sets neither the mode variable nor the relay flags.
int XCDriverDeviceTAHIKCPP::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 10000, 2, 3, 3))
        return REQUEST_NO_ANSWER;
    return analyserU32(t, 10000) == kModelCode ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// ------------------------------------------------------------------ poll

const AnalyserReadStep* XCDriverDeviceTAHIKCPP::readSteps(int& count) const {
    count = sizeof(kCppSteps) / sizeof(kCppSteps[0]);
    return kCppSteps;
}

bool XCDriverDeviceTAHIKCPP::sendPendingCommands(XCDriverConnection* line) {
    if (!resetPeakAveragePending)
        return true;
    // When the frame fails, the flag stays set, so the next call tries the reset again.
    if (!sendDeviceFrame(line, 8, kCppPeakAverageReset, 4, 8))
        return false;
    // A successful reset also starts the error count afresh. The pending flag falls last, after
    // the exchange has succeeded.
    newData = false;
    errorCount = 0;
    resetPeakAveragePending = false;
    return true;
}

void XCDriverDeviceTAHIKCPP::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0: {
        // The register counts thousandths: 2500 gives 2.5.
        sampleCode(CppVars::kAPI, a.getRegister(1) * 0.001);
        // Registers 2 and 3 hold thousands and units, register 4 the thousandths. With 12, 345 and
        // 678 the sum is 12 * 1000 + 345 + 0.678 = 12345.678.
        const uint32_t kwh =
            static_cast<uint32_t>(a.getRegister(2)) * 1000u + static_cast<uint32_t>(a.getRegister(3));
        sampleCode(CppVars::kAE, kwh + a.getRegister(4) * 0.001);
        break;
    }
    case 1: {
        const uint8_t* f = a.frame();
        // These values come from the raw frame, high byte first: 0x04 and 0xD2 make 4 * 256 + 210
        // = 1234, which is sampled as 1.234.
        sampleCode(CppVars::kAPMX, (f[3] * 256 + f[4]) * 0.001);
        sampleCode(CppVars::kAPAVG, (f[5] * 256 + f[6]) * 0.001);
        break;
    }
    case 2: {
        // Relay 1 is bit 1, not bit 0, and relay 4 is bit 4. A state byte of 0x0A has bits 1 and 3
        // set, so relays 1 and 3 read 1 and the other two 0. The codes from kDO1 to kDO4 must stay
        // consecutive for the sum to hit them.
        const int states = a.frame()[2];
        for (int n = 0; n < 4; ++n)
            sampleCode(CppVars::kDO1 + static_cast<uint32_t>(n), (states & (0x02 << n)) ? 1.0 : 0.0);
        break;
    }
    default:
        break;
    }
}

int XCDriverDeviceTAHIKCPP::writePendingValues(XCDriverConnection* line) {
    return writeForcedFrames(line, kCppForcedFrames, sizeof(kCppForcedFrames) / sizeof(kCppForcedFrames[0]));
}

// ------------------------------------------------------------------ set-up

int XCDriverDeviceTAHIKCPP::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    // The device base goes first and its result stands, unless it does not support the request and
    // the type is 1 or 2.
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int ready = verifyAndIdentify(line);
    if (ready != REQUEST_DONE)
        return ready;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

// Rebuilds the document from scratch, then reads block by block and files every table item whose
// register lies in the current block. When a block fails, the document keeps what was read so far,
// so the return code decides whether it is complete.
int XCDriverDeviceTAHIKCPP::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    root->addChild(L"information");
    root->addChild(L"configuration");
    XmlNode* relays = root->addChild(L"relays");
    cppProgress(progress, 0.0);
    // First register and count of each block. The ranges 6-12, 19-24 and 47-68 are not read, so a
    // new table item has to lie inside a listed block or it will be missing from the document
    // without an error.
    static const int blocks[][2] = {{10000, 2}, {1, 5}, {13, 6}, {25, 22}, {69, 8}};
    const int blockCount = static_cast<int>(sizeof(blocks) / sizeof(blocks[0]));
    // Kept across the blocks, because a relay's items come from two of them: the element made for
    // 25-46 also takes latch and securityIsEnabled from 69-76.
    XmlNode* relay[4] = {};
    for (int k = 0; k < blockCount; ++k) {
        XCModBusTransaction t(40, 0);
        const int first = blocks[k][0], last = blocks[k][0] + blocks[k][1] - 1;
        if (!readRegistersWithRetry(t, line, stationNumber, first, blocks[k][1], 3, 3))
            return REQUEST_NO_ANSWER;
        if (k == 0) {
            // For other codes the model element is simply not made; the reading goes on.
            if (t.getRegister(10000) == 0 && t.getRegister(10001) == static_cast<int>(kModelCode))
                cppElement(root, L"information/model")->setText(L"CPP");
        } else {
            for (const CppSetupItem& item : kCppGlobalItems) {
                if (item.readAddress < first || item.readAddress > last)
                    continue;
                const int value = t.getRegister(item.readAddress);
                XmlNode* element = cppElement(root, item.path);
                if (item.form == CppNumber) {
                    element->setTextUnsigned(static_cast<unsigned>(value));
                } else if (item.form == CppFlag) {
                    // Any value other than the row's true value reads as "F", even one that the
                    // table does not list.
                    element->setText(value == item.whenTrue ? L"T" : L"F");
                } else {
                    // A register value not in the type table leaves the text empty, and writeSetup
                    // refuses a document with such a type.
                    const wchar_t* text = L"";
                    for (const CppIntegrationType& type : kCppIntegrationTypes)
                        if (type.value == value)
                            text = type.text;
                    element->setText(text);
                }
            }
            for (int n = 1; n <= 4; ++n)
                for (const CppSetupItem& item : kCppRelayItems) {
                    const int address = item.readAddress + n;
                    if (address < first || address > last)
                        continue;
                    if (!relay[n - 1]) {
                        relay[n - 1] = relays->addChild(L"relay");
                        // The number goes in with the element, as writeSetup rejects a relay
                        // without a valid one.
                        relay[n - 1]->setChildInt(L"num", n);
                    }
                    const int value = t.getRegister(address);
                    if (item.form == CppFlag)
                        relay[n - 1]->setChildText(item.path, value == item.whenTrue ? L"T" : L"F");
                    else
                        relay[n - 1]->setChildUnsigned(item.path, static_cast<unsigned>(value));
                }
        }
        cppProgress(progress, 100.0 * (k + 1) / blockCount);
    }
    return REQUEST_DONE;
}

// Address and value travel high byte first: 1500 for register 13 becomes 00 0D 05 DC.
bool XCDriverDeviceTAHIKCPP::writeSetupItem(XCDriverConnection* line, int address, uint16_t value) {
    const uint8_t data[4] = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                             static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    return sendDeviceFrame(line, 7, data, 4, 8);
}

// The document's own controlIsPredictive, not the controller's present state, selects the items to
// write, so they match the control type that the same pass sets.
int XCDriverDeviceTAHIKCPP::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    // The whole document is checked before anything is written: a relay
    // number outside 1 to 4 would reach other registers, an unknown
    // integration type has no register value.
    const bool predictive = childTextOr(root, L"configuration/controlIsPredictive") == XCWString(L"T");
    std::vector<const XmlNode*> relayElements;
    if (const XmlNode* relays = root->findNode(L"relays"))
        for (auto it = relays->childrenBegin(); it != relays->childrenEnd(); ++it)
            if ((*it)->getName() == XCWString(L"relay")) {
                if (!cppRelayNumber(*it))
                    return REQUEST_BAD_DOCUMENT;
                // These pointers are borrowed from the document, which must outlive the writing
                // below.
                relayElements.push_back(*it);
            }
    const CppSetupItem* type = cppItem(kCppGlobalItems, sizeof(kCppGlobalItems) / sizeof(kCppGlobalItems[0]),
                                       L"configuration/integrationType");
    // Caught here because the later cast to 16 bits would turn -1 into 0xFFFF and send it.
    if (cppItemValue(root, *type) < 0)
        return REQUEST_BAD_DOCUMENT;

    // A failed item ends the pass, and the next attempt starts again from the first item. With
    // maxErrors at 0 nothing is sent and the result is REQUEST_NO_ANSWER.
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        cppProgress(progress, 0.0);
        double done = 0.0;
        bool failed = false;
        for (const CppSetupItem& item : kCppGlobalItems) {
            if (cppWritten(item, predictive) &&
                !writeSetupItem(line, item.writeAddress, static_cast<uint16_t>(cppItemValue(root, item)))) {
                failed = true;
                break;
            }
            // Skipped items count too. The 12 global items and 7 for each of four relays make 40
            // steps of 2.5, or 100 percent; a document with two relays ends at 26 * 2.5 = 65.
            cppProgress(progress, done += 2.5);
        }
        for (size_t r = 0; !failed && r < relayElements.size(); ++r) {
            const int n = cppRelayNumber(relayElements[r]);
            for (const CppSetupItem& item : kCppRelayItems) {
                if (cppWritten(item, predictive) &&
                    !writeSetupItem(line, item.writeAddress + 2 * (n - 1),
                                    static_cast<uint16_t>(cppItemValue(relayElements[r], item)))) {
                    failed = true;
                    break;
                }
                cppProgress(progress, done += 2.5);
            }
        }
        if (failed)
            continue;
        // The controller keeps the new set-up; the answer is not looked at.
        writeSetupItem(line, 99, 0x0063);
        // Reached after a pass without a failed item, so a write broken off halfway is not marked
        // as a change.
        markChanged();
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------------ files

void XCDriverDeviceTAHIKCPP::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    // Goes in front of whatever items the list already holds.
    items.insert(items.begin(), AnalyserHeaderItem{1, 392, 1.0});
}

const AnalyserUnitEntry* XCDriverDeviceTAHIKCPP::unitEntries(size_t& count) const {
    count = sizeof(kCppUnits) / sizeof(kCppUnits[0]);
    return kCppUnits;
}

const AnalyserHistoryTable* XCDriverDeviceTAHIKCPP::historyTable() const {
    // Being static, the table outlives the call, so the returned pointer stays valid.
    static const AnalyserHistoryTable table = {
        // The energy counter wraps after 999999999 stored counts.
        0, {}, {{CppVars::kAE, CppVars::kAEB, CppVars::kAEE}}, {}, 999999999.0,
    };
    return &table;
}

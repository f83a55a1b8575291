/*
 * Drives a charge point with up to two plugs over Modbus and keeps the records of its charges.
 * Identification comes first, because the firmware version and the mode 3 bits it reads decide
 * which variables are enabled and which registers are polled. Each polling call then reads one
 * register block into the variables, and the end of a cycle derives the plug states, has tags
 * authorised and opens or closes charges, in that order. Commands travel the other way as forced
 * values, written to the device before the next block is read. The driver's lock guards the
 * variables, and an auxiliary file carries open charges over a restart.
 */
#include "drivers/charge_points/XCDriverDeviceZM.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <utility>

#include "drivers/charge_points/ChargePointAuxFile.h"
#include "drivers/charge_points/XCDriverVarsDeviceZM.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZM ZmVars;

const int kZmTries = 3;
const uint32_t kZmWaitForever = 0xFFFFFFFFu;
// The loop-back authorisation call: a server on this machine answers at
// once or not at all, so a silent one is given up after a few seconds.
const int kZmConnectTimeoutMs = 5000;
const int kZmReadTimeoutMs = 5000;
const int kZmAuthorizationCalls = 3;
const char* const kZmAuthorizationUri = "/services/chargePointsInterface/authorizedDevices.xml";

void zmProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// Text that does not begin with a number gives 0, which the range checks of the plug methods turn
// away like a wrong plug number.
int zmPlugNumber(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

// A wide text narrowed by keeping the low byte of every character.
XCString zmNarrow(const XCWString& text) {
    std::string out;
    for (int32_t k = 0; k < text.length(); ++k)
        out += static_cast<char>(text.data()[k] & 0xFF);
    return XCString(out.c_str());
}

// The first register holds the high word: 0x0001 followed by 0x86A0 gives 100000.
uint32_t zmLong(const XCModBusTransaction& t, int first) {
    return (static_cast<uint32_t>(t.getRegister(first)) << 16) |
           static_cast<uint32_t>(t.getRegister(first + 1));
}

// The tag number of registers 8-9 of a plug block: the four data bytes in
// answer order, least significant first.
double zmTag(const XCModBusTransaction& t, int first) {
    const uint32_t high = static_cast<uint32_t>(t.getRegister(first));
    const uint32_t low = static_cast<uint32_t>(t.getRegister(first + 1));
    // Registers 0x0102 and 0x0304 give 0x04030201, that is 67305985. A double holds any 32-bit
    // number exactly, so tags can later be compared with 0.0 and cast back without loss.
    const uint32_t number =
        ((high >> 8) & 0xFF) | ((high & 0xFF) << 8) | (((low >> 8) & 0xFF) << 16) | ((low & 0xFF) << 24);
    return static_cast<double>(number);
}

// The four characters of two registers in answer order.
XCWString zmFourCharacters(const XCModBusTransaction& t, int first) {
    wchar_t text[5];
    for (int k = 0; k < 4; ++k) {
        // The high byte of a register comes first: 0x342E and 0x3032 give "4.02".
        const int word = t.getRegister(first + k / 2);
        text[k] = static_cast<wchar_t>((k % 2 == 0) ? (word >> 8) & 0xFF : word & 0xFF);
    }
    text[4] = 0;
    return XCWString(text);
}

double zmSeconds(const XCDateTime& time) {
    return static_cast<double>(time.toUnixSeconds());
}

XCDateTime zmNow() {
    XCDateTime now;
    now.setToNowUtc();
    return now;
}

// Whole seconds from begin to now.
double zmElapsed(const XCDateTime& begin, const XCDateTime& now) {
    // Rounding is downwards, so 61.9 seconds count as 61. A begin later than now, as after the
    // clock is set back, gives a negative number.
    return std::floor(now.toUnixTime() - begin.toUnixTime());
}

} // namespace

XCDriverDeviceZM::XCDriverDeviceZM()
    : XCDriverDeviceBaseCharge(new XCDriverVarsDeviceZM()), firmwareVersion(0.0) {
    // The full count stands until readPlugsNumber has asked the device.
    plugsNumber = kPlugs;
    for (int i = 0; i < kPlugs; ++i) {
        rawChargeOutput[i] = 0;
        mode3Plug[i] = false;
    }
    allocatePlugs();
    httpClient.setTimeouts(kZmConnectTimeoutMs, kZmReadTimeoutMs);
}

XCDriverDeviceZM::~XCDriverDeviceZM() = default;

// ------------------------------------------------------------------- values

XCVSVariable* XCDriverDeviceZM::plugVariable(uint32_t first, int plug) const {
    // Plugs count from 1 here, while the arrays of this class are indexed from 0. A number out of
    // range gives no variable instead of the code of some neighbouring one.
    if (plug < 1 || plug > kPlugs)
        return nullptr;
    return findVariableByCode(ZmVars::plugCode(first, plug));
}

// A missing variable and one without a valid value both read as 0.0. Code that must tell "unknown"
// from a real zero has to test the value status itself, as nextStep and changePlugState do. The
// caller holds the driver's lock.
double XCDriverDeviceZM::codeValue(uint32_t code) const {
    double out = 0.0;
    if (XCVSVariable* variable = findVariableByCode(code))
        if (variable->getValueStatus() != 0)
            variable->getValueDouble(out);
    return out;
}

double XCDriverDeviceZM::plugValue(uint32_t first, int plug) const {
    return plug >= 1 && plug <= kPlugs ? codeValue(ZmVars::plugCode(first, plug)) : 0.0;
}

// A code without a variable is passed over silently, so decoding needs no test for it. The lock is
// the caller's business, here and in the other small value helpers except lockedCodeValue.
void XCDriverDeviceZM::setCodeValue(uint32_t code, double value) {
    if (XCVSVariable* variable = findVariableByCode(code))
        variable->setValueDoubleAlias(value);
}

void XCDriverDeviceZM::setPlugValue(uint32_t first, int plug, double value) {
    if (plug >= 1 && plug <= kPlugs)
        setCodeValue(ZmVars::plugCode(first, plug), value);
}

void XCDriverDeviceZM::enableCode(uint32_t code, bool enabled) {
    if (XCVSVariable* variable = findVariableByCode(code))
        variable->setEnabled(enabled);
}

bool XCDriverDeviceZM::isCodeEnabled(uint32_t code) const {
    XCVSVariable* variable = findVariableByCode(code);
    return variable != nullptr && variable->isEnabled();
}

// For callers that do not hold the driver's lock yet. A lock that cannot be taken looks the same
// as a value of zero.
double XCDriverDeviceZM::lockedCodeValue(uint32_t code) {
    CSyncLock values(&driverMutex);
    if (!values.lock(kZmWaitForever))
        return 0.0;
    return codeValue(code);
}

// Commands to a disabled variable are refused, which is how a function the firmware lacks is
// reported to the caller: identify disables the variables concerned. An accepted value waits as a
// forced value until writePending finds it.
bool XCDriverDeviceZM::forceCommand(uint32_t code, double value) {
    XCVSVariable* variable = findVariableByCode(code);
    if (variable == nullptr || !variable->isEnabled())
        return false;
    return forceVariableDouble(makeHandle(code), value);
}

// Price and pulse count are reciprocal: 3600000 pulses give 1080000 / 3600000 = 0.300000. Going
// through text rounds the result to six decimals.
double XCDriverDeviceZM::priceValue(uint32_t pulses) {
    const double divisor = pulses == 0 ? 1.0 : static_cast<double>(pulses);
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", 1080000.0 / divisor);
    double price = std::strtod(text, nullptr);
    // The published price stays below 1000. A count of 0 is divided as 1, gives 1080000 and so
    // ends at this cap too.
    if (price >= 1000.0)
        price = std::strtod("999.999999", nullptr);
    return price;
}

// The inverse of priceValue, rounded to a whole count: 0.3 gives 3600000, and 7 gives 154286,
// which reads back as 6.999987.
uint32_t XCDriverDeviceZM::pulsesOfPrice(double price) {
    // Written as a negated comparison so that a NaN also falls to the lower bound. The bounds keep
    // the count between 1080 and 16776960, so the division never meets zero and the result fits 32
    // bits.
    if (!(price >= 0.064374))
        price = 0.064374;
    if (price > 999.999999)
        price = 999.999999;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", 1080000.0 / price);
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

// Hands out a copy. An index out of range gives an empty record, not an error.
XCDriverDeviceZM::ChargePlugRecord XCDriverDeviceZM::getChargeRecord(int index) const {
    return index >= 0 && index < kPlugs ? charges[index] : ChargePlugRecord();
}

// ------------------------------------------------------------------- Modbus

bool XCDriverDeviceZM::readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count,
                                  int tries) {
    // Function 4 reads input registers. Registers are afterwards fetched from the transaction by
    // their device address, not by their place in the answer, which is why decoding uses the same
    // numbers as the request.
    return line && readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

bool XCDriverDeviceZM::writeWords(XCDriverConnection* line, int first, const std::vector<uint16_t>& words,
                                  int tries) {
    // Modbus sends the high byte of a register first, so the word 0x1234 goes out as 12 34.
    // Function 16 writes all the words in one request.
    std::vector<uint8_t> data;
    for (uint16_t word : words) {
        data.push_back(static_cast<uint8_t>(word >> 8));
        data.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    XCModBusTransaction t(40, 0);
    return line && writeRegistersWithRetry(t, line, stationNumber, first, static_cast<int>(words.size()),
                                           data.data(), 16, tries);
}

bool XCDriverDeviceZM::readFirmware(XCDriverConnection* line, XCWString& text) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegFirmware, 2, kZmTries))
        return false;
    text = zmFourCharacters(t, kRegFirmware);
    // Parsing "4.02" gives the same double as the literal 4.02, so the >= comparisons with version
    // limits hold at the limit itself. Text that is no number gives 0 and leaves every
    // version-dependent function off.
    firmwareVersion = std::wcstod(text.data(), nullptr);
    return true;
}

// The caller must hold the driver's lock, since the price is published here; identify, writeSetup
// and writePendingValues all take it first.
bool XCDriverDeviceZM::readPrice(XCDriverConnection* line, int tries) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegPulses, 2, tries))
        return false;
    setCodeValue(ZmVars::kEKWH, priceValue(zmLong(t, kRegPulses)));
    return true;
}

// ----------------------------------------------------------- identification

bool XCDriverDeviceZM::readPlugsNumber(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegPlugs, 1, kZmTries))
        return false;
    // One bit of the register tells a two-plug device from a one-plug one. The count goes into the
    // description, whereas polling and charge handling run over kPlugs in either case.
    plugsNumber = (t.getRegister(kRegPlugs) & 0x08) ? 2 : 1;
    return true;
}

bool XCDriverDeviceZM::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction serial(40, 0);
    // A single try keeps a search over many stations quick, because most of the time such a search
    // costs is waiting for stations that stay silent.
    if (!readInputs(line, serial, kRegSerial, 2, 1))
        return false;
    // For a mere presence check any device that answers at this station counts, whatever its
    // model.
    if (presenceOnly)
        return true;
    // The serial number carries the model code above its six lowest decimal digits: 12345678 would
    // belong to model 12. A device that answers with another model gets its own status, unlike a
    // silent one.
    if (zmLong(serial, kRegSerial) / 1000000u != static_cast<uint32_t>(kModelCode)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCWString version;
    if (!readFirmware(line, version) || !readPlugsNumber(line))
        return false;
    const double firmware = firmwareVersion;
    // The lock is held to the end, across the register reads below, so that readers of the values
    // never see the variables half enabled for the new device.
    CSyncLock values(&driverMutex);
    if (!values.lock(kZmWaitForever))
        return false;
    // Reading the price here publishes it before the first cycle, and nextStep then skips the
    // price step as long as the value stays valid.
    if (firmware >= 4.02) {
        if (!readPrice(line, kZmTries))
            return false;
        enableCode(ZmVars::kSERIAL, true);
        enableCode(ZmVars::kSERIAL + 1, true);
    } else {
        // Older firmware has its price, cover, remote action and serial variables disabled.
        // forceCommand therefore refuses a remote action on it, and nextStep leaves out the serial
        // number step.
        for (uint32_t code :
             std::initializer_list<uint32_t>{ZmVars::kEKWH, ZmVars::kOPENHAT, ZmVars::kREMOTEACTION,
                                             ZmVars::kREMOTEACTION + 1, ZmVars::kSERIAL, ZmVars::kSERIAL + 1})
            enableCode(code, false);
    }
    static const uint32_t kMode3Groups[] = {ZmVars::kSTATE_VE,     ZmVars::kREDUCTIONPOWER,
                                            ZmVars::kSIGNAL_LEVEL, ZmVars::kSIGNAL_RCC,
                                            ZmVars::kCC,           ZmVars::kCCC};
    if (firmware >= 5) {
        XCModBusTransaction modes(40, 0);
        if (!readInputs(line, modes, kRegMode3, 1, kZmTries))
            return false;
        const int bits = modes.getRegister(kRegMode3);
        for (int plug = 1; plug <= kPlugs; ++plug) {
            // Bit 0 stands for plug 1 and bit 1 for plug 2, so a value of 2 means that only plug 2
            // works in mode 3. The mode 3 variables are enabled plug by plug, the time limit as
            // soon as either plug has the mode.
            const bool mode3 = (bits >> (plug - 1)) & 1;
            if (mode3)
                mode3Plug[plug - 1] = true;
            for (uint32_t group : kMode3Groups)
                enableCode(ZmVars::plugCode(group, plug), mode3);
        }
        enableCode(ZmVars::kLIMITTIME, (bits & 3) != 0);
    } else {
        for (uint32_t group : kMode3Groups)
            if (group != ZmVars::kCC)
                for (int plug = 1; plug <= kPlugs; ++plug)
                    enableCode(ZmVars::plugCode(group, plug), false);
        enableCode(ZmVars::kLIMITTIME, false);
    }
    // These variables depend on the version alone. They are set both ways, so that they come back
    // when a device is identified again with newer firmware.
    for (uint32_t group : {ZmVars::kCURRENT_STATUS, ZmVars::kSTOPPED})
        for (int plug = 1; plug <= kPlugs; ++plug)
            enableCode(ZmVars::plugCode(group, plug), firmware >= 6.08);
    setSelectionFlagBits(2, 3, 4, 5, 6, 18, -1);
    return true;
}

// Tells apart three failures a request has to report differently: a line that cannot be used, a
// station that is silent and a station that answers with another model code. Nothing is published
// or enabled here.
int XCDriverDeviceZM::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegSerial, 2, kZmTries))
        return REQUEST_NO_ANSWER;
    return zmLong(t, kRegSerial) / 1000000u == static_cast<uint32_t>(kModelCode) ? REQUEST_DONE
                                                                                 : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceZM::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15 || speedCode == 4097;
}

// Changes the station number, the speed or both. Speed code 0 keeps the present speed and a
// station below 1 keeps the present number. Codes 12 to 15 become the device's 0 to 3, and 4097
// becomes 4; any other code fails before the line is used.
int XCDriverDeviceZM::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int target = -1;
    switch (speedCode) {
    case 0:
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        target = speedCode - 12;
        break;
    case 4097:
        target = 4;
        break;
    default:
        return 0;
    }
    XCModBusTransaction current(40, 0);
    if (!readInputs(line, current, kRegSpeed, 3, kZmTries))
        return 0;
    // The device keeps the speed in the high byte of the second register, and the write below puts
    // it back in the same place.
    const int read = (current.getRegister(kRegSpeed + 1) >> 8) & 0xFF;
    if (speedCode == 0)
        target = read;
    // With neither a new station nor another speed there is nothing to write, and the request
    // counts as done.
    if (newStation < 1 && target == read)
        return 1;
    // Matters for a speed taken over from the device, since the codes accepted above give at most
    // 4.
    if (target > 4)
        target = 4;
    const int station = newStation >= 1 ? newStation : stationNumber;
    // Station, speed and the third word go out in one request, so the device never sees a new
    // station with an old speed or the reverse.
    return writeWords(line, kRegSpeed,
                      {static_cast<uint16_t>(station & 0xFF), static_cast<uint16_t>(target << 8), 0x0100},
                      kZmTries)
               ? 1
               : 0;
}

bool XCDriverDeviceZM::getVariableCodes(std::vector<uint32_t>& codes) {
    codes.clear();
    return false;
}

// ------------------------------------------------------------------ requests

int XCDriverDeviceZM::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const int base = XCDriverDeviceBaseCharge::deviceRequest(line, type, progress, document);
    // The base class goes first, and its answer stands unless it does not know the request. Types
    // 1 and 2 are then the reading and the writing of the set-up.
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    // The model is checked before any set-up register is touched, because the same addresses may
    // mean something else on another device.
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (!document)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDeviceZM::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                XmlDocument* document) {
    // The document is emptied first and filled as the reads succeed, so after a failure it holds
    // only the entries read up to then.
    document->clear();
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    zmProgress(progress, 0.0);
    XCWString version;
    if (!readFirmware(line, version))
        return REQUEST_NO_ANSWER;
    information->setChildText(L"version", version);
    const double firmware = firmwareVersion;
    const double step = 100.0 / 11.0;
    // Counts the reads done for the progress figure; the price read moves all later percentages up
    // by one step.
    int k = 1;
    if (firmware >= 4.02) {
        XCModBusTransaction t(40, 0);
        if (!readInputs(line, t, kRegPulses, 2, kZmTries))
            return REQUEST_NO_ANSWER;
        zmProgress(progress, step);
        wchar_t text[16];
        std::swprintf(text, 16, L"%u", zmLong(t, kRegPulses));
        information->setChildText(L"pulsosEuro1", text);
        k = 2;
    }
    // Reads one register into one child of the information element. Progress moves only after a
    // successful read.
    auto readOne = [&](int reg, const wchar_t* key, double percent) {
        XCModBusTransaction t(40, 0);
        if (!readInputs(line, t, reg, 1, kZmTries))
            return false;
        zmProgress(progress, percent);
        information->setChildInt(key, t.getRegister(reg));
        return true;
    };
    if (firmware >= 4) {
        if (!readOne(1012, L"euros", k * step) || !readOne(1013, L"timeLimit", (k + 1) * step) ||
            !readOne(1014, L"timeReset", (k + 2) * step))
            return REQUEST_NO_ANSWER;
        XCModBusTransaction modes(40, 0);
        if (!readInputs(line, modes, kRegWorkModes, 6, kZmTries))
            return REQUEST_NO_ANSWER;
        zmProgress(progress, (k + 3) * step);
        for (int mode = 1; mode <= 6; ++mode) {
            wchar_t key[16];
            std::swprintf(key, 16, L"workMode%d", mode);
            information->setChildInt(key, modes.getRegister(kRegWorkModes + mode - 1));
        }
    }
    if (firmware >= 5) {
        XCModBusTransaction modes(40, 0);
        if (!readInputs(line, modes, kRegMode3, 1, kZmTries))
            return REQUEST_NO_ANSWER;
        const int bits = modes.getRegister(kRegMode3);
        for (int plug = 1; plug <= kPlugs; ++plug)
            if ((bits >> (plug - 1)) & 1)
                mode3Plug[plug - 1] = true;
        if (!readOne(1019, L"noChargeTime", (k + 4) * step))
            return REQUEST_NO_ANSWER;
        // The current limits are read only for plugs that work in mode 3, so their absence from
        // the document means that the plug has no such limit.
        if (mode3Plug[0] && !readOne(1017, L"iMax1", (k + 5) * step))
            return REQUEST_NO_ANSWER;
        if (mode3Plug[1] && !readOne(1018, L"iMax2", (k + 6) * step))
            return REQUEST_NO_ANSWER;
    }
    // One letter for each plug, plug 1 first: "TF" means that only plug 1 works in mode 3.
    information->setChildText(L"mode3",
                              mode3Plug[0] ? (mode3Plug[1] ? L"TT" : L"TF") : (mode3Plug[1] ? L"FT" : L"FF"));
    return REQUEST_DONE;
}

int XCDriverDeviceZM::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                 XmlDocument* document) {
    XCWString version;
    if (!readFirmware(line, version))
        return REQUEST_NO_ANSWER;
    const double firmware = firmwareVersion;
    const XmlNode* root = document->getRoot();
    // A missing document root or entry gives empty text, which the number conversions below turn
    // into 0. The document must therefore hold every entry that applies to the firmware, or zeros
    // are written to the device.
    auto entry = [root](const wchar_t* key) {
        XCWString text;
        if (root != nullptr) {
            wchar_t path[64];
            std::swprintf(path, 64, L"information/%ls", key);
            root->getChildText(text, path, L"");
        }
        return text;
    };
    const double step = 100.0 / 14.0;
    int b = 0;
    if (firmware >= 4.02) {
        const uint32_t pulses =
            static_cast<uint32_t>(std::wcstoul(entry(L"pulsosEuro1").data(), nullptr, 10));
        // The high word goes first: 3600000 is 0x0036EE80 and is sent as 0x0036, 0xEE80.
        if (!writeWords(line, kRegPulses,
                        {static_cast<uint16_t>(pulses >> 16), static_cast<uint16_t>(pulses)}, kZmTries))
            return REQUEST_NO_ANSWER;
        zmProgress(progress, 0.0);
        // The price is read back and published at once, because the polling does not read it again
        // while a valid value stands.
        CSyncLock values(&driverMutex);
        if (!values.lock(kZmWaitForever) || !readPrice(line, kZmTries))
            return REQUEST_NO_ANSWER;
        b = 1;
    }
    // Each entry is a write of its own, so a failure halfway leaves the earlier entries changed in
    // the device. Only the low 16 bits of a value are sent.
    auto writeOne = [&](int reg, const wchar_t* key, int progressStep) {
        const long value = std::wcstol(entry(key).data(), nullptr, 10);
        if (!writeWords(line, reg, {static_cast<uint16_t>(value)}, kZmTries))
            return false;
        zmProgress(progress, progressStep * step);
        return true;
    };
    long mode3 = 0;
    if (firmware >= 4) {
        if (!writeOne(1012, L"euros", b) || !writeOne(1013, L"timeLimit", b + 1) ||
            !writeOne(1014, L"timeReset", b + 2))
            return REQUEST_NO_ANSWER;
        for (int mode = 1; mode <= 6; ++mode) {
            wchar_t key[16];
            std::swprintf(key, 16, L"workMode%d", mode);
            if (!writeOne(kRegWorkModes + mode - 1, key, b + 2 + mode))
                return REQUEST_NO_ANSWER;
        }
        // The mode bits come from the document just written, not from mode3Plug, which still
        // describes the device before this change.
        mode3 = std::wcstol(entry(L"workMode4").data(), nullptr, 10);
    }
    if (firmware >= 5) {
        // Three single entries and six work modes lie behind at this point. The number then grows
        // only for the current limits really written.
        int next = b + 9;
        if ((mode3 & 1) && !writeOne(1017, L"iMax1", next++))
            return REQUEST_NO_ANSWER;
        if ((mode3 & 2) && !writeOne(1018, L"iMax2", next++))
            return REQUEST_NO_ANSWER;
        if (!writeOne(1019, L"noChargeTime", next))
            return REQUEST_NO_ANSWER;
    }
    // The new set-up can change which plugs work in mode 3 and with it the variables to enable, so
    // the device is identified again before polling goes on.
    identifyFirst = true;
    markChanged();
    return REQUEST_DONE;
}

// --------------------------------------------------------------- life cycle

int XCDriverDeviceZM::start() {
    // The file is loaded after the base has started, so that the begin and the elapsed time of an
    // open charge are published before the first cycle.
    XCDriverDeviceBaseCharge::start();
    loadAuxFile();
    setSelectionFlagBits(2, 3, 4, 5, 6, 18, -1);
    return 1;
}

// The records are saved once more on the way out, and a charge open now is found again by
// loadAuxFile at the next start.
void XCDriverDeviceZM::stop() {
    XCDriverDevice::stop();
    saveAuxFile();
}

XCWString XCDriverDeviceZM::auxPath() const {
    return ChargePointAuxFile::pathFor(getId());
}

int XCDriverDeviceZM::saveAuxFile() {
    // The open charges replace the model's "plug" elements only: the base's
    // plug records in the same file stay as they are.
    ChargePlugRecord kept[kPlugs];
    // The update below works on a copy, so each plug element is built from one state of the
    // records.
    for (int i = 0; i < kPlugs; ++i)
        kept[i] = charges[i];
    ChargePointAuxFile::update(auxPath(), [&kept](XmlNode& root) {
        root.removeChildren(L"plug");
        for (int i = 0; i < kPlugs; ++i) {
            XmlNode* plug = root.addChild(L"plug");
            wchar_t text[64];
            std::swprintf(text, 64, L"%d", i + 1);
            plug->setChildText(L"num", text);
            std::swprintf(text, 64, L"%d", kept[i].chargeState);
            plug->setChildText(L"state", text);
            std::swprintf(text, 64, L"%f", kept[i].chargeTag);
            plug->setChildText(L"tag", text);
            // A charge without a begin is written as -1, which loadAuxFile takes for "none"; 0
            // would be a valid point in time.
            std::swprintf(text, 64, L"%f",
                          kept[i].chargeBegin.isValid() ? kept[i].chargeBegin.toUnixTime() : -1.0);
            plug->setChildText(L"begin", text);
            // The serial number at the charge's begin goes into its record
            // when the charge ends, after a restart too.
            std::swprintf(text, 64, L"%f", kept[i].chargeSerial);
            plug->setChildText(L"serial", text);
        }
        return true;
    });
    return 1;
}

int XCDriverDeviceZM::loadAuxFile() {
    struct Loaded {
        bool present = false;
        XCWString state, tag, begin, serial;
    } loaded[kPlugs];
    // The file is only collected as text here. The lock is taken afterwards, so readers of the
    // values do not wait for the disk.
    if (!ChargePointAuxFile::read(auxPath(), [&loaded](const XmlNode& root) {
            for (int n = 1; n <= kPlugs; ++n) {
                wchar_t path[32];
                // The element is found by its "num" child, so the order of the plugs in the file
                // does not matter. A plug without an element keeps its present record.
                std::swprintf(path, 32, L"plug?num=%d?", n);
                const XmlNode* plug = root.findNode(path);
                if (plug == nullptr)
                    continue;
                loaded[n - 1].present = true;
                plug->getChildText(loaded[n - 1].state, L"state", L"0");
                plug->getChildText(loaded[n - 1].tag, L"tag", L"");
                plug->getChildText(loaded[n - 1].begin, L"begin", L"");
                plug->getChildText(loaded[n - 1].serial, L"serial", L"0");
            }
        }))
        return 0;
    const XCDateTime now = zmNow();
    CSyncLock values(&driverMutex);
    if (!values.lock(kZmWaitForever))
        return 0;
    for (int n = 1; n <= kPlugs; ++n) {
        const Loaded& entry = loaded[n - 1];
        if (!entry.present)
            continue;
        ChargePlugRecord& charge = charges[n - 1];
        charge.chargeState = static_cast<int>(std::wcstod(entry.state.data(), nullptr));
        charge.chargeTag = std::wcstod(entry.tag.data(), nullptr);
        charge.chargeSerial = std::wcstod(entry.serial.data(), nullptr);
        charge.chargeBegin = XCDateTime();
        const double begin = entry.begin.isEmpty() ? -1.0 : std::wcstod(entry.begin.data(), nullptr);
        if (begin >= 0.0)
            charge.chargeBegin.fromUnixTime(begin);
        // An authorisation does not outlast a restart: the tag is asked for again at the end of
        // the first cycle with the output on. The restored begin survives this, because
        // updateCharges sets a begin only when the state is not 1.
        charge.authorized = 0;
        charge.authorizationPending = 1;
        if (charge.chargeState == 1 && charge.chargeBegin.isValid()) {
            setPlugValue(ZmVars::kBEGINDATE, n, zmSeconds(charge.chargeBegin));
            setPlugValue(ZmVars::kTIME, n, zmElapsed(charge.chargeBegin, now));
        } else if (charge.chargeState == 1) {
            // An open charge without a usable begin is not continued. With the state at -1,
            // updateCharges starts it afresh with the current time once the tag is authorised.
            charge.chargeState = -1;
        }
    }
    return 1;
}

// ------------------------------------------------------------------- polling

void XCDriverDeviceZM::decodeStep(int step, const XCModBusTransaction& t) {
    // Turns the registers of one polling step into values; the step numbers are the places in the
    // table of pollStep, and the two must be changed together. It runs under the caller's lock.
    const double firmware = firmwareVersion;
    switch (step) {
    case 0:
        for (int plug = 1; plug <= kPlugs; ++plug) {
            const int b = kRegPlugBlock * (plug - 1);
            // Energies and power are scaled by a thousandth: a register pair of 12345 is published
            // as 12.345.
            setPlugValue(ZmVars::kAE, plug, zmLong(t, b) * 0.001);
            setPlugValue(ZmVars::kAEP, plug, zmLong(t, b + 2) * 0.001);
            setPlugValue(ZmVars::kAPI, plug, zmLong(t, b + 4) * 0.001);
            setPlugValue(ZmVars::kDI, plug, (t.getRegister(b + 6) & 0xFF) ? 1.0 : 0.0);
            setPlugValue(ZmVars::kSTATE, plug, (t.getRegister(b + 7) & 0xFF) ? 1.0 : 0.0);
            setPlugValue(ZmVars::kTAG, plug, zmTag(t, b + 8));
        }
        break;
    case 1:
        setCodeValue(ZmVars::kEKWH, priceValue(zmLong(t, kRegPulses)));
        break;
    case 2:
        setPlugValue(ZmVars::kSERIAL, 1, zmLong(t, 256));
        setPlugValue(ZmVars::kSERIAL, 2, zmLong(t, 258));
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        static const struct {
            uint32_t group;
            int first;
        } kMode3Steps[] = {{ZmVars::kSTATE_VE, 168},     {ZmVars::kREDUCTIONPOWER, 174},
                           {ZmVars::kSIGNAL_LEVEL, 180}, {ZmVars::kSIGNAL_RCC, 186},
                           {ZmVars::kCCC, 192},          {ZmVars::kMAX_INTENSITY, 1017}};
        // The table starts at step 3. Each entry names the register of plug 1, with that of plug 2
        // right behind it: step 6 reads 186 and 187.
        const auto& entry = kMode3Steps[step - 3];
        for (int plug = 1; plug <= kPlugs; ++plug)
            if (mode3Plug[plug - 1])
                setPlugValue(entry.group, plug, t.getRegister(entry.first + plug - 1));
        break;
    }
    case 9:
        setCodeValue(ZmVars::kLIMITTIME, t.getRegister(1019));
        break;
    case 10:
        for (int plug = 1; plug <= kPlugs; ++plug) {
            // The raw output is kept for step 11, which needs it to work out the mode; step 10
            // must therefore run before it in the same cycle.
            rawChargeOutput[plug - 1] = t.getRegister(kRegOutputs + plug - 1);
            setPlugValue(ZmVars::kDO, plug, rawChargeOutput[plug - 1] != 0 ? 1.0 : 0.0);
        }
        break;
    case 11:
        for (int plug = 1; plug <= kPlugs; ++plug) {
            // Mode 0 means the output is off, 2 that it was switched on by a remote action and 1
            // that it is on otherwise. checkTagAuthorizations accepts mode 2 without asking the
            // server.
            double mode = 0.0;
            if (rawChargeOutput[plug - 1] != 0)
                mode = t.getRegister(kRegRemoteAction + plug - 1) != 0 && firmware >= 4.02 ? 2.0 : 1.0;
            setPlugValue(ZmVars::kMODE, plug, mode);
        }
        break;
    case 12: {
        // Bits 5 and 6 take plug 1 and plug 2 out of service, so 0x0020 closes plug 1 only.
        // writePending changes the same bits.
        const int word = t.getRegister(kRegWorkModes);
        setPlugValue(ZmVars::kOUT_OF_SERVICE, 1, (word >> 5) & 1);
        setPlugValue(ZmVars::kOUT_OF_SERVICE, 2, (word >> 6) & 1);
        break;
    }
    case 13:
        setPlugValue(ZmVars::kSTOPPED, 1, t.getRegister(317));
        setPlugValue(ZmVars::kSTOPPED, 2, t.getRegister(318));
        break;
    default:
        break;
    }
}

// Finds the step after the one just done, leaving out blocks this device does not need; a skipped
// step falls through to the next test. Firmware 4.5 with a valid price, the serial number enabled
// and no mode 3 runs 0, 2, 10, 11, 12, 13. The caller holds the lock.
int XCDriverDeviceZM::nextStep(int step) {
    const bool anyMode3 = mode3Plug[0] || mode3Plug[1];
    const double firmware = firmwareVersion;
    for (;;) {
        switch (step) {
        case 0: {
            XCVSVariable* price = findVariableByCode(ZmVars::kEKWH);
            // The price is polled only while it has no valid value; afterwards it is refreshed
            // when it is written.
            const bool valid = price != nullptr && price->getValueStatus() != 0;
            if (!valid && firmware >= 4.02)
                return 1;
            step = 1;
            continue;
        }
        case 1:
            if (isCodeEnabled(ZmVars::kSERIAL))
                return 2;
            step = 2;
            continue;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            if (anyMode3)
                return step + 1;
            step = 8;
            continue;
        case 8:
            return firmware >= 5 ? 9 : 10;
        case 9:
        case 10:
        case 11:
        case 12:
            return step + 1;
        default:
            // The number of steps, one past the last, tells pollStep that the cycle is complete.
            return kPollSteps;
        }
    }
}

// Does one step in each call and returns 1 while the cycle goes on, 2 when it is complete or
// cannot go on. The steps are short so that other work on the line can come between them.
int XCDriverDeviceZM::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    if (checkMaxErrors())
        return 2;
    if (needsIdentification()) {
        {
            CSyncLock values(&driverMutex);
            if (values.lock(kZmWaitForever)) {
                // The old plug states are dropped before identification. A 2 or an 8 left from
                // before would otherwise steer evaluatePlugStates, for example into ending a
                // charge that it never saw begin.
                setPlugValue(ZmVars::kWORK_STATE, 1, -100);
                setPlugValue(ZmVars::kWORK_STATE, 2, -100);
            }
        }
        const int identified = identifyIfNeeded(line);
        if (identified != 0)
            return identified;
    }
    // Forced values go out before each block, not once in a cycle, so a stop does not wait for the
    // remaining steps.
    if (isWritePending())
        writePendingValues(line);

    static const struct {
        int first;
        int count;
    } kSteps[kPollSteps] = {{0, 24},  {1015, 2}, {256, 4},  {168, 2}, {174, 2}, {180, 2},  {186, 2},
                            {192, 2}, {1017, 2}, {1019, 1}, {72, 2},  {156, 2}, {1005, 6}, {317, 2}};
    const int step = pollStepIndex;
    if (step < 0 || step >= kPollSteps) {
        pollStepIndex = 0;
        return 1;
    }
    XCModBusTransaction t(40, 0);
    // One try only: the step index stays as it is after a failure, so the next call reads the same
    // block again, while the error count grows until checkMaxErrors takes notice.
    if (!readInputs(line, t, kSteps[step].first, kSteps[step].count, 1)) {
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kZmWaitForever))
            decodeStep(step, t);
    }
    int next = 0;
    {
        CSyncLock values(&driverMutex);
        next = values.lock(kZmWaitForever) ? nextStep(step) : step + 1;
    }
    if (next < kPollSteps) {
        pollStepIndex = next;
        return 1;
    }
    newData = true;
    pollStepIndex = 0;
    // The order matters. The plug states need the whole cycle's values, and updateCharges opens a
    // charge only after checkTagAuthorizations has set its result.
    evaluatePlugStates();
    checkTagAuthorizations();
    updateCharges();
    superviseCharges();
    setLastReadingTime(zmNow());
    setStatus(STATUS_OK);
    return 2;
}

// Derives the state of each plug from the fresh values, the strongest reason first: out of
// service, output on, tag present. The values are copied under the lock, which is then released
// because changePlugState sets off events.
void XCDriverDeviceZM::evaluatePlugStates() {
    for (int plug = 1; plug <= kPlugs; ++plug) {
        double outOfService = 0, output = 0, tag = 0;
        {
            CSyncLock values(&driverMutex);
            if (!values.lock(kZmWaitForever))
                return;
            if (mode3Plug[plug - 1]) {
                // The signal counts as a connected vehicle from 1 to 899; 0 and anything from 900
                // up do not.
                const double rcc = plugValue(ZmVars::kSIGNAL_RCC, plug);
                setPlugValue(ZmVars::kCC, plug, rcc > 0 && rcc < 900 ? 1.0 : 0.0);
            }
            outOfService = plugValue(ZmVars::kOUT_OF_SERVICE, plug);
            output = plugValue(ZmVars::kDO, plug);
            tag = plugValue(ZmVars::kTAG, plug);
        }
        const int state = getPlugState(plug);
        if (outOfService == 1.0) {
            changePlugState(plug, -2);
        } else if (output == 1.0) {
            // Entering 8 the base starts a new charge: a new charge
            // identifier, the lack-of-consumption timer reset, event 101.
            changePlugState(plug, 8);
        } else if (tag != 0.0) {
            changePlugState(plug, 1);
        } else if (state == 8) {
            // The base posts the end of the charge when it leaves 8.
            changePlugState(plug, 11);
        } else if (state != 2) {
            changePlugState(plug, 0);
        }
    }
}

// The pending mark is taken off only when every write succeeded. Otherwise the next polling call
// tries again with the values still forced.
int XCDriverDeviceZM::writePendingValues(XCDriverConnection* line) {
    std::vector<std::pair<int, double>> released;
    bool done = false;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kZmWaitForever))
            return 0;
        done = writePending(line, released);
        if (done)
            setPendingWrites(false);
    }
    // A remote action moves its plug on: a free plug is released (2), a
    // charging one ends (11). The plug's events read the values, so this
    // runs once the lock is given back.
    for (const auto& plug : released) {
        const int state = getPlugState(plug.first);
        // Any state other than free or charging goes back to 0.
        changePlugState(plug.first, state == 0 ? 2 : state == 8 ? 11 : 0);
        CSyncLock values(&driverMutex);
        if (values.lock(kZmWaitForever)) {
            // The tag read right after the action is published at once, and the serial number
            // stays 0 until the polling reads it again.
            setPlugValue(ZmVars::kTAG, plug.first, plug.second);
            setPlugValue(ZmVars::kSERIAL, plug.first, 0.0);
        }
    }
    return done ? 1 : 0;
}

// Sends the forced values group by group under the caller's lock. A failed write does not hold up
// the others; it only makes the result false. Plugs whose remote action was written are handed
// back in the list with their tag.
bool XCDriverDeviceZM::writePending(XCDriverConnection* line, std::vector<std::pair<int, double>>& released) {
    bool allOk = true;
    // Gives the variable only when a value is forced on it, so a null pointer below means that
    // there is nothing to send.
    auto forcedOf = [this](uint32_t code, double& value) -> XCVSVariable* {
        XCVSVariable* variable = findVariableByCode(code);
        if (variable == nullptr || !variable->hasForcedValue())
            return nullptr;
        variable->getForcedDouble(value);
        return variable;
    };
    // A forced value is cleared only after the device has taken it, which keeps it in place for
    // the next attempt.
    auto writeOrKeep = [&](XCVSVariable* variable, int reg, const std::vector<uint16_t>& words) {
        if (writeWords(line, reg, words, 1)) {
            variable->clearForcedValue();
            return true;
        }
        allOk = false;
        return false;
    };

    for (int plug = 1; plug <= kPlugs; ++plug) {
        double v = 0;
        XCVSVariable* stop = forcedOf(ZmVars::plugCode(ZmVars::kSTOP, plug), v);
        if (stop && stop->isEnabled())
            writeOrKeep(stop, kRegStop + plug - 1,
                        {static_cast<int>(v) > 0 ? uint16_t(0xFFFF) : uint16_t(0)});
    }

    const double firmware = firmwareVersion;
    if (firmware >= 4.02) {
        double v = 0;
        if (XCVSVariable* price = forcedOf(ZmVars::kEKWH, v)) {
            const uint32_t pulses = pulsesOfPrice(v);
            // The price is read back after the write because the device stores whole pulses: a
            // forced 7 is published as 6.999987.
            if (writeOrKeep(price, kRegPulses,
                            {static_cast<uint16_t>(pulses >> 16), static_cast<uint16_t>(pulses & 0xFFFF)}) &&
                !readPrice(line, kZmTries))
                allOk = false;
        }
        if (XCVSVariable* cover = forcedOf(ZmVars::kOPENHAT, v))
            writeOrKeep(cover, kRegOpenCover, {0xFFFF});
        for (int plug = 1; plug <= kPlugs; ++plug) {
            XCVSVariable* action = forcedOf(ZmVars::plugCode(ZmVars::kREMOTEACTION, plug), v);
            if (action == nullptr ||
                !writeOrKeep(action, kRegRemoteAction + plug - 1, {v > 0 ? uint16_t(0xFFFF) : uint16_t(0)}))
                continue;
            // Four registers from the eighth of the plug's block on; the first two hold the tag
            // that belongs to the action.
            XCModBusTransaction t(40, 0);
            const int first = kRegPlugBlock * (plug - 1) + 8;
            if (!readInputs(line, t, first, 4, kZmTries)) {
                allOk = false;
                continue;
            }
            released.emplace_back(plug, zmTag(t, first));
        }
    } else {
        // Older firmware is not sent these commands, so their forced values are dropped instead of
        // waiting for ever.
        for (uint32_t code : std::initializer_list<uint32_t>{
                 ZmVars::kEKWH, ZmVars::kOPENHAT, ZmVars::kREMOTEACTION, ZmVars::kREMOTEACTION + 1})
            if (XCVSVariable* variable = findVariableByCode(code))
                variable->clearForcedValue();
    }

    const bool anyMode3 = mode3Plug[0] || mode3Plug[1];
    for (int plug = 1; plug <= kPlugs; ++plug) {
        double v = 0;
        XCVSVariable* reduction = forcedOf(ZmVars::plugCode(ZmVars::kREDUCTIONPOWER, plug), v);
        if (reduction == nullptr)
            continue;
        if (!anyMode3) {
            reduction->clearForcedValue();
            continue;
        }
        if (!mode3Plug[plug - 1])
            continue;
        // A value out of 0..99 (negative ones too, as unsigned) writes 99.
        const uint32_t percent = static_cast<uint32_t>(static_cast<int64_t>(v));
        writeOrKeep(reduction, kRegReduction + plug - 1,
                    {static_cast<uint16_t>(percent >= 100 ? 99 : percent)});
    }

    // Both plugs share one register with other settings, the one the set-up calls workMode1. It is
    // therefore read, changed in bits 5 and 6 and written back: 0x0003 with plug 1 disabled
    // becomes 0x0023.
    double first = 0, second = 0;
    XCVSVariable* service1 = forcedOf(ZmVars::kOUT_OF_SERVICE, first);
    XCVSVariable* service2 = forcedOf(ZmVars::kOUT_OF_SERVICE + 1, second);
    if (service1 || service2) {
        XCModBusTransaction t(40, 0);
        if (readInputs(line, t, kRegWorkModes, 1, 1)) {
            int word = t.getRegister(kRegWorkModes);
            const int old = word;
            if (service1)
                word = first > 0 ? word | (1 << 5) : word & ~(1 << 5);
            if (service2)
                word = second > 0 ? word | (1 << 6) : word & ~(1 << 6);
            // A word that already has the wanted bits needs no write, and its forced values are
            // cleared as done.
            if (word != old && !writeWords(line, kRegWorkModes, {static_cast<uint16_t>(word)}, 1)) {
                allOk = false;
            } else {
                if (service1)
                    service1->clearForcedValue();
                if (service2)
                    service2->clearForcedValue();
            }
        }
    }
    return allOk;
}

// ----------------------------------------------------------------- plugs

int XCDriverDeviceZM::getPlugState(int plug) {
    if (plug < 1 || plug > kPlugs)
        return -99;
    // A plug without a known state reads as 0, the same as a free one; -99 is kept for a wrong
    // plug number.
    return static_cast<int>(lockedCodeValue(ZmVars::plugCode(ZmVars::kWORK_STATE, plug)));
}

// Must be called without the driver's lock, since the base's handling of the new state sets off
// events that read the values.
int XCDriverDeviceZM::changePlugState(int plug, int state) {
    if (plug < 1 || plug > kPlugs)
        return 0;
    XCVSVariable* work = findVariableByCode(ZmVars::plugCode(ZmVars::kWORK_STATE, plug));
    double current = 0;
    // Keeps a state never set apart from a real 0, so the first change to 0 is still passed on to
    // the base.
    bool known = false;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kZmWaitForever) && work != nullptr && work->getValueStatus() != 0) {
            work->getValueDouble(current);
            known = true;
        }
    }
    // A state that stays the same ends here. evaluatePlugStates asks for 8 in each cycle of a
    // charge, and without this test each cycle would start a new one.
    if (known && static_cast<int>(current) == state)
        return 1;
    // WORK_STATE first: the base's events describe the plug by it.
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kZmWaitForever))
            setPlugValue(ZmVars::kWORK_STATE, plug, state);
    }
    return setPlugState(plug, state) ? 1 : 0;
}

namespace {

// Starts the text anew with the elements shared by the plug answers. A device "A1" names its
// second plug "A1.2".
void zmPlugHead(XCDriverDeviceZM& zm, XCString& out, int plug) {
    out = "";
    wchar_t text[160];
    std::swprintf(text, 160, L"%ls.%d", zm.getId().data(), plug);
    XCDriverDeviceBaseCharge::appendXmlText(out, "id", text);
    std::swprintf(text, 160, L"%ls.%d", zm.getName().data(), plug);
    XCDriverDeviceBaseCharge::appendXmlText(out, "name", text);
    XCDriverDeviceBaseCharge::appendXmlInt(out, "number", plug);
}

} // namespace

int XCDriverDeviceZM::writePlugInfoXmlById(XCString& out, const XCWString& plugId) {
    return writePlugInfoXml(out, zmPlugNumber(plugId));
}

// Values are copied under the lock and the text is built after it is released. The wrapping
// element comes last because it encloses everything written so far; the other plug answers follow
// the same pattern.
int XCDriverDeviceZM::writePlugInfoXml(XCString& out, int plug) {
    if (plug < 1 || plug > kPlugs)
        return 0;
    double current = 0;
    bool cover = false;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kZmWaitForever))
            return 0;
        current = plugValue(ZmVars::kMAX_INTENSITY, plug);
        cover = isCodeEnabled(ZmVars::plugCode(ZmVars::kSTATE, plug));
    }
    zmPlugHead(*this, out, plug);
    appendXmlInt(out, "chargeMode", mode3Plug[plug - 1] ? 3 : 1);
    appendXmlInt(out, "plugCurrent", static_cast<int>(current));
    appendXmlBool(out, "hasCover", cover);
    wrapXmlElement(out, "plugInfo");
    return 1;
}

int XCDriverDeviceZM::writePlugStateXmlById(XCString& out, const XCWString& plugId) {
    return writePlugStateXml(out, zmPlugNumber(plugId));
}

int XCDriverDeviceZM::writePlugStateXml(XCString& out, int plug) {
    if (plug < 1 || plug > kPlugs)
        return 0;
    double state = 0, covered = 0, connected = 0;
    bool hasCover = false, hasCable = false;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kZmWaitForever))
            return 0;
        state = plugValue(ZmVars::kWORK_STATE, plug);
        hasCover = isCodeEnabled(ZmVars::plugCode(ZmVars::kSTATE, plug));
        covered = plugValue(ZmVars::kSTATE, plug);
        hasCable = isCodeEnabled(ZmVars::plugCode(ZmVars::kCC, plug));
        connected = plugValue(ZmVars::kCC, plug);
    }
    zmPlugHead(*this, out, plug);
    appendXmlInt(out, "state", static_cast<int>(state));
    // Cover and cable are left out when their variables are disabled, so a reader can tell "not
    // fitted" from "no".
    if (hasCover)
        appendXmlBool(out, "covered", covered == 1.0);
    if (hasCable)
        appendXmlBool(out, "vehicleConnected", connected == 1.0);
    wrapXmlElement(out, "plugState");
    return 1;
}

int XCDriverDeviceZM::writeChargeInfoXmlById(XCString& out, const XCWString& plugId) {
    return writeChargeInfoXml(out, zmPlugNumber(plugId));
}

int XCDriverDeviceZM::writeChargeInfoXml(XCString& out, int plug) {
    if (plug < 1 || plug > kPlugs)
        return 0;
    const int state = getPlugState(plug);
    double tag = 0, energy = 0, partial = 0, power = 0, begin = 0, end = 0, time = 0;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kZmWaitForever))
            return 0;
        tag = plugValue(ZmVars::kTAG, plug);
        energy = plugValue(ZmVars::kAE, plug);
        partial = plugValue(ZmVars::kAEP, plug);
        power = plugValue(ZmVars::kAPI, plug);
        begin = plugValue(ZmVars::kBEGINDATE, plug);
        end = plugValue(ZmVars::kENDDATE, plug);
        time = plugValue(ZmVars::kTIME, plug);
    }
    zmPlugHead(*this, out, plug);
    appendXmlInt(out, "state", state);
    // The user of the charge is known by its tag: the tag's hexadecimal
    // digits as the authorisation request names it, empty without a tag.
    char user[16] = "";
    if (tag != 0.0)
        std::snprintf(user, sizeof user, "%010X", static_cast<unsigned>(static_cast<uint32_t>(tag)));
    appendXmlElement(out, "user", user);
    appendXmlDouble(out, "activeEnergy", energy);
    appendXmlDouble(out, "partialActiveEnergy", partial);
    appendXmlDouble(out, "activePower", power);
    appendXmlDouble(out, "requestDate", -1.0);
    appendXmlDouble(out, "beginDate", begin);
    appendXmlDouble(out, "endDate", end);
    appendXmlInt(out, "chargeTime", static_cast<int>(time));
    wrapXmlElement(out, "chargeInfo");
    return 1;
}

int XCDriverDeviceZM::enablePlugById(const XCWString& id) {
    return enablePlug(zmPlugNumber(id));
}

// The answers of the plug commands are 0 for accepted, -2 for a wrong plug and -4 for a command
// the variable does not take. Accepted means that the value is forced; the device gets it with the
// next polling call.
int XCDriverDeviceZM::enablePlug(int plug) {
    if (plug < 1 || plug > kPlugs)
        return -2;
    return forceCommand(ZmVars::plugCode(ZmVars::kOUT_OF_SERVICE, plug), 0.0) ? 0 : -4;
}

int XCDriverDeviceZM::disablePlugById(const XCWString& id, int mode) {
    return disablePlug(zmPlugNumber(id), mode);
}

int XCDriverDeviceZM::disablePlug(int plug, int mode) {
    if (plug < 1 || plug > kPlugs)
        return -2;
    // When the base puts the disabling off, it ends here with 1 and nothing is forced.
    if (deferDisable(plug, mode))
        return 1;
    const int state = getPlugState(plug);
    // A plug in use is stopped first. writePending sends the remote action ahead of the
    // out-of-service bit, which keeps this order on the line. The result of the stop does not hold
    // up the disabling.
    if (state == 2 || state == 3 || state == 6 || state == 8 || state == 10)
        stopCharge(plug, 7);
    return forceCommand(ZmVars::plugCode(ZmVars::kOUT_OF_SERVICE, plug), 1.0) ? 0 : -4;
}

int XCDriverDeviceZM::stopChargeById(const XCWString& id, int reason) {
    return stopCharge(zmPlugNumber(id), reason);
}

int XCDriverDeviceZM::stopCharge(int plug, int reason) {
    (void)reason;
    if (plug < 1 || plug > kPlugs)
        return -2;
    // A remote action of 0 ends the charge, and once it is written writePendingValues moves a
    // charging plug to 11. Firmware below 4.02 has the variable disabled, so the answer there is
    // -4.
    return forceCommand(ZmVars::plugCode(ZmVars::kREMOTEACTION, plug), 0.0) ? 0 : -4;
}

// --------------------------------------------------------------- descriptions

void XCDriverDeviceZM::writeDescriptionXml(XCString& out) {
    XCDriverDeviceBaseCharge::writeDescriptionXml(out);
    // Before the first identification the version and the number of plugs are not known from the
    // device, so only the base's part is given.
    if (getStatus() == STATUS_NOINIT)
        return;
    appendXmlDouble(out, "firmwareVersion", firmwareVersion.load());
    appendXmlInt(out, "plugsNumber", plugsNumber);
    out += "<plugs>";
    for (int plug = 1; plug <= plugsNumber; ++plug)
        appendXmlInt(out, "id", plug);
    out += "</plugs>";
}

// ------------------------------------------------------ tag authorisation

XCString XCDriverDeviceZM::authorizationRequestText(double tag) const {
    XmlDocument request;
    XmlNode* root = request.createRoot(L"authorizationRequest");
    wchar_t digits[16] = L"";
    // Ten hexadecimal digits with leading zeros: tag 67305985 is sent as "0004030201". Without a
    // tag the element stays empty.
    if (tag != 0.0)
        std::swprintf(digits, 16, L"%010X", static_cast<unsigned>(static_cast<uint32_t>(tag)));
    root->addChild(L"tag")->setText(XCWString(digits));
    XmlNode* device = root->addChild(L"device");
    device->addChild(L"id")->setText(getId());
    device->addChild(L"name")->setText(getName());
    XCString text;
    request.toString(text, true);
    return text;
}

// The server answers with the devices the tag may use. The tag is accepted when one of them
// matches this device by name or by id; another root element or an empty list refuses it.
bool XCDriverDeviceZM::answerAuthorizes(const XmlDocument& answer) const {
    const XmlNode* root = answer.getRoot();
    if (root == nullptr || !root->getName().equals(L"authorizedDevices"))
        return false;
    const XCWString id = getId();
    const XCWString name = getName();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        XCWString childName, childId;
        (*it)->getChildText(childName, L"name", L"");
        (*it)->getChildText(childId, L"id", L"");
        if (childName.equals(name.data()) || childId.equals(id.data()))
            return true;
    }
    return false;
}

bool XCDriverDeviceZM::authorizeTag(double tag) {
    DriverApplicationHooks* hooks = driverApplicationHooks();
    const int port = hooks != nullptr ? hooks->ownHttpPort() : 0;
    // Without a port of the own server nobody can be asked, and the tag counts as refused.
    if (port <= 0)
        return false;
    const XCString user = zmNarrow(hooks->systemUserName());
    const XCString password = zmNarrow(hooks->systemUserPassword());
    const XCString body = authorizationRequestText(tag);
    for (int call = 0; call < kZmAuthorizationCalls; ++call) {
        XmlDocument answer;
        // Only a failed call is repeated, three calls at most. The first answer received decides,
        // a refusal included. The polling of this device waits meanwhile, so the time-outs bound
        // how long it can stand still.
        if (!httpPut(XCString("127.0.0.1"), port, XCString(kZmAuthorizationUri), user, password, body.data(),
                     static_cast<int>(body.length()), answer))
            continue;
        return answerAuthorizes(answer);
    }
    return false;
}

// Asks once for each charge: the pending mark is removed after a decision and comes back when
// updateCharges sees the output off.
void XCDriverDeviceZM::checkTagAuthorizations() {
    for (int plug = 1; plug <= kPlugs; ++plug) {
        ChargePlugRecord& charge = charges[plug - 1];
        if (!charge.authorizationPending)
            continue;
        double output = 0, tag = 0, mode = 0;
        {
            CSyncLock values(&driverMutex);
            if (!values.lock(kZmWaitForever))
                return;
            output = plugValue(ZmVars::kDO, plug);
            tag = plugValue(ZmVars::kTAG, plug);
            mode = plugValue(ZmVars::kMODE, plug);
        }
        // Without output or tag there is nothing to decide yet, and the mark stays for a later
        // cycle.
        if (output == 0.0 || tag == 0.0)
            continue;
        if (mode == 2.0) {
            charge.authorized = 1;
        } else {
            // The call runs without the driver's lock: readers of the
            // values are not held up by the server's answer.
            charge.authorized = authorizeTag(tag) ? 1 : 0;
            if (!charge.authorized) {
                CSyncLock values(&driverMutex);
                // A refused tag is stopped through the same forced values as a command from
                // outside. The pending mark makes the next polling call write it.
                if (values.lock(kZmWaitForever))
                    if (XCVSVariable* stop = plugVariable(ZmVars::kSTOP, plug))
                        stop->setForcedDouble(1.0);
                setPendingWrites(true);
            }
        }
        charge.authorizationPending = 0;
    }
}

// Follows the output of each plug: on with an authorised tag opens or continues a charge, off
// closes it. An output that is on without authorisation opens none. The lock is taken plug by plug
// and is free again when the file is saved.
void XCDriverDeviceZM::updateCharges() {
    const XCDateTime now = zmNow();
    bool changed = false;
    for (int plug = 1; plug <= kPlugs; ++plug) {
        ChargePlugRecord& charge = charges[plug - 1];
        CSyncLock values(&driverMutex);
        if (!values.lock(kZmWaitForever))
            return;
        if (plugValue(ZmVars::kDO, plug) == 0.0) {
            if (charge.chargeState == 1) {
                // The end and the time are published before the record is stored, because
                // storeChargeRecord reads the dates from the variables.
                setPlugValue(ZmVars::kENDDATE, plug, zmSeconds(now));
                if (charge.chargeBegin.isValid())
                    setPlugValue(ZmVars::kTIME, plug, zmElapsed(charge.chargeBegin, now));
                storeChargeRecord(plug - 1);
                changed = true;
            }
            // Cleared only after storing, which still needs the tag and the serial number. The
            // next charge starts unauthorised with its question pending.
            charge.chargeState = 0;
            charge.chargeBegin = XCDateTime();
            charge.chargeTag = 0.0;
            charge.chargeSerial = 0.0;
            charge.authorizationPending = 1;
            charge.authorized = 0;
        } else if (charge.authorized) {
            // Tag and serial number are taken once, at the begin. Later changes of the variables,
            // such as a tag gone from the reader, do not alter the record of the running charge.
            if (charge.chargeState != 1) {
                charge.chargeBegin = now;
                charge.chargeTag = plugValue(ZmVars::kTAG, plug);
                // -1 marks a charge of a device whose serial number is not available, as against a
                // number that reads 0.
                charge.chargeSerial = isCodeEnabled(ZmVars::plugCode(ZmVars::kSERIAL, plug))
                                          ? plugValue(ZmVars::kSERIAL, plug)
                                          : -1.0;
                setPlugValue(ZmVars::kBEGINDATE, plug, zmSeconds(now));
                // The end of the previous charge must not stand beside the new begin, so it is
                // made invalid, not set to 0.
                if (XCVSVariable* end = plugVariable(ZmVars::kENDDATE, plug))
                    end->invalidateValue();
                changed = true;
            }
            charge.chargeState = 1;
            setPlugValue(ZmVars::kTIME, plug, zmElapsed(charge.chargeBegin, now));
        }
    }
    // The file is written only when a charge opens or closes, not in each cycle. The begin is
    // enough to work out the elapsed time after a restart.
    if (changed)
        saveAuxFile();
}

// The caller holds the lock and has set the end date. Without a begin, an end or a tag no record
// is written and the result is false.
bool XCDriverDeviceZM::storeChargeRecord(int index) {
    if (index < 0 || index >= kPlugs)
        return false;
    const int plug = index + 1;
    auto dateOf = [this, plug](uint32_t first, XCDateTime& out) {
        XCVSVariable* variable = plugVariable(first, plug);
        double seconds = 0.0;
        if (variable == nullptr || variable->getValueStatus() == 0)
            return false;
        variable->getValueDouble(seconds);
        out.fromUnixTime(seconds);
        return out.isValid();
    };
    XCDateTime begin, end;
    const ChargePlugRecord& charge = charges[index];
    if (!dateOf(ZmVars::kBEGINDATE, begin) || !dateOf(ZmVars::kENDDATE, end) || charge.chargeTag == 0.0)
        return false;
    // The record goes by position: plug, end, begin, partial energy, tag, serial number. The order
    // must match what the base writes, so a new value cannot simply be put in between.
    const double values[] = {static_cast<double>(plug),     end.toUnixTime(), begin.toUnixTime(),
                             plugValue(ZmVars::kAEP, plug), charge.chargeTag, charge.chargeSerial};
    return writePlugChargeRecord(plug, kPlugs, begin, values);
}

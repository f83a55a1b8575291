// The ROPOD regulator's device requests: its set-up document "deviceCfg"
// read from and written to its input registers, the counter resets and the
// station and speed.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const int kRopodCounterResetCoil = 560;
const int kRopodPulsesResetCoil = 592;
// Five registers, 4389 to 4393, in the order of kRopodDisplayFields.
const int kRopodDisplayRegister = 4389;
// Eight registers, 4400 to 4407: the four targets first, then the four types, so target i is at
// 4400 + i and its type at 4404 + i.
const int kRopodCosineRegister = 4400;
// One register per alarm in the order of their ids: alarm 0 at 4437, alarm 16 at 4453. The exit
// block at 4464 is laid out the same way.
const int kRopodEnableRegister = 4437;
const int kRopodExitRegister = 4464;
const int kRopodLastAlarmRegister = 4428; // exit of alarm 17, then its enable
const int kRopodSpeedRegister = 4209;     // station, then speed
const int kRopodAlarmCount = 17;          // alarms 0 to 16; alarm 17 has registers of its own
const int kRopodCosineCount = 4;

// Element names in register order. readSetupInformation and writeSetup both index this list, and
// both take index 1, the backlight, as a value in tens, so a change of order here must be matched
// in both.
const wchar_t* const kRopodDisplayFields[5] = {L"statusDisplay", L"backlightDisplay", L"languageDisplay",
                                               L"setupAdv", L"barDisplay"};

// Null is allowed, so the request methods can report without testing the pointer themselves.
void ropodProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// High word first: the registers {1, 2} give 65538. Both `at` and `at + 1` must lie inside the
// block.
uint32_t ropodU32(const std::vector<uint16_t>& block, size_t at) {
    return (static_cast<uint32_t>(block[at]) << 16) | block[at + 1];
}

// 57 becomes "0.57", from which ropodSetupWord, multiplying by 100, gets 57 back.
void ropodHundredths(XmlNode* node, const wchar_t* name, unsigned value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", value / 100.0);
    node->setChildText(name, text);
}

// The number of an element of the document: present, a decimal number
// (with a fraction) and, times `multiply` divided by `divide`, rounded (or
// truncated), one register's worth.
bool ropodSetupWord(const XmlNode* node, const wchar_t* path, double multiply, double divide, bool round,
                    uint16_t& out) {
    // writeSetup passes on the result of its search by id untested, so a missing cosine or alarm
    // ends here.
    if (!node)
        return false;
    XCString text;
    // The empty default makes a missing element fail the same test as an empty one.
    node->getChildTextUtf8(text, path, "");
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    // Only a digit or a point may start the number; strtod alone would also take a sign, "inf" or
    // "nan".
    if (!*begin || !((*begin >= '0' && *begin <= '9') || *begin == '.'))
        return false;
    // strtod sets errno on overflow but does not clear it, so an older error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    while (end && *end == ' ')
        ++end;
    // Trailing spaces have been passed over; anything else left refuses the text, so "12 " is 12
    // and "12A" is refused. A lone "." converts nothing, `end` still points at it, and it is
    // refused too.
    if (errno != 0 || !end || *end || !std::isfinite(value))
        return false;
    // In binary, 0.57 * 100 comes out just below 57, so the cosine targets need the rounding. A
    // backlight of 57, divided by 10 and truncated, gives 5.
    const double exact = value * multiply / divide;
    const double scaled = round ? std::floor(exact + 0.5) : std::floor(exact);
    // Tested after rounding: a cosine of 655.35 gives 65535 and still fits, 655.36 is refused. The
    // cast below is defined only for values inside this range.
    if (scaled < 0.0 || scaled > 65535.0)
        return false;
    out = static_cast<uint16_t>(scaled);
    return true;
}

} // namespace

// Type 14 goes to coil 560 and any other type to coil 592; the type itself is not checked here.
int XCDriverDeviceROPOD::sendRequestCommand(XCDriverConnection* line, int type) {
    return sendCommandCoil(line, type == 14 ? kRopodCounterResetCoil : kRopodPulsesResetCoil);
}

// The document is emptied first and filled as the answers arrive, so after REQUEST_NO_ANSWER it
// may hold only part of the set-up.
int XCDriverDeviceROPOD::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    // The alarms come first in the document but are read second; creating both nodes here fixes
    // their order.
    XmlNode* alarms = root->addChild(L"alarms");
    XmlNode* info = root->addChild(L"information");
    ropodProgress(progress, 0.0);
    if (!readSetupInformation(line, info))
        return REQUEST_NO_ANSWER;
    ropodProgress(progress, 50.0);
    if (!readSetupAlarms(line, alarms))
        return REQUEST_NO_ANSWER;
    ropodProgress(progress, 100.0);
    return REQUEST_DONE;
}

bool XCDriverDeviceROPOD::readSetupInformation(XCDriverConnection* line, XmlNode* info) {
    std::vector<uint16_t> b;
    if (!readSetupRegisters(line, 4128, 2, b))
        return false;
    // Two decimal digits per part: 10203 splits into 1, 2 and 3 and gives "01.02.03". The same
    // text decides the register layout further down.
    const uint32_t v = ropodU32(b, 0);
    wchar_t version[40];
    std::swprintf(version, 40, L"%02u.%02u.%02u", v / 10000u, (v % 10000u) / 100u, v % 100u);
    info->setChildText(L"version", version);
    // The set-up access code stays in the device: the document says only
    // whether there is one.
    if (!readSetupRegisters(line, 4384, 1, b))
        return false;
    info->setChildText(L"hasPassword", setupFlag(b[0] != 0));
    if (!readSetupRegisters(line, 4144, 4, b))
        return false;
    // Bit 0x200 is tested first and wins if both are set; with neither bit the model is the 12R.
    info->setChildText(L"model", (b[0] & 0x200) ? L"220V, 6R" : (b[0] & 0x400) ? L"220V, 14R" : L"220V, 12R");
    if (!readSetupRegisters(line, 4240, 2, b))
        return false;
    info->setChildUnsigned(L"primaryCurrent", b[0]);
    info->setChildText(L"secundaryCurrent", b[1] != 0 ? L"5" : L"1");
    if (!readSetupRegisters(line, 4245, 4, b))
        return false;
    info->setChildUnsigned(L"primaryTension", ropodU32(b, 0));
    info->setChildUnsigned(L"secundaryTension", ropodU32(b, 2));
    if (!readSetupRegisters(line, 4352, 5, b))
        return false;
    static const wchar_t* const connection[5] = {L"typeConnection", L"phaseConnection", L"connectionI1",
                                                 L"connectionI2", L"connectionI3"};
    for (size_t i = 0; i < 5; ++i)
        info->setChildUnsigned(connection[i], b[i]);
    if (!readSetupRegisters(line, kRopodDisplayRegister, 5, b))
        return false;
    for (size_t i = 0; i < 5; ++i)
        info->setChildUnsigned(kRopodDisplayFields[i], i == 1 ? b[i] * 10u : b[i]);
    if (!readSetupRegisters(line, kRopodCosineRegister, 8, b))
        return false;
    for (int i = 0; i < kRopodCosineCount; ++i) {
        XmlNode* cosine = info->addChild(L"cosinus");
        cosine->setChildInt(L"id", i);
        ropodHundredths(cosine, L"valueCosine", b[static_cast<size_t>(i)]);
        cosine->setChildUnsigned(L"typeCosine", b[static_cast<size_t>(4 + i)]);
    }
    // Six registers cover both layouts: steps, timeOn and timeReconnect lie at indices 2 to 4 or,
    // shifted by one, at 3 to 5.
    if (!readSetupRegisters(line, 4408, 6, b))
        return false;
    ropodHundredths(info, L"ck", b[0]);
    info->setChildUnsigned(L"program", b[1]);
    // Firmware 01.00.00 keeps the step count at 4410; later ones one
    // register further.
    const size_t shift = std::wcscmp(version, L"01.00.00") == 0 ? 0 : 1;
    info->setChildUnsigned(L"steps", b[2 + shift]);
    info->setChildUnsigned(L"timeOn", b[3 + shift]);
    info->setChildUnsigned(L"timeReconnect", b[4 + shift]);
    return true;
}

bool XCDriverDeviceROPOD::readSetupAlarms(XCDriverConnection* line, XmlNode* alarms) {
    std::vector<uint16_t> b;
    if (!readSetupRegisters(line, kRopodEnableRegister, kRopodAlarmCount, b))
        return false;
    // Alarms 0 to 16 must be created here, because the exits and limits below are added to nodes
    // found by their id.
    for (int id = 0; id < kRopodAlarmCount; ++id) {
        XmlNode* alarm = alarms->addChild(L"alarmCfg");
        alarm->setChildInt(L"id", id);
        alarm->setChildUnsigned(L"enable", b[static_cast<size_t>(id)]);
    }
    if (!readSetupRegisters(line, kRopodExitRegister, kRopodAlarmCount, b))
        return false;
    for (int id = 0; id < kRopodAlarmCount; ++id)
        if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", id))
            alarm->setChildUnsigned(L"exit", b[static_cast<size_t>(id)]);
    // 4416-4429: the limits of alarms 6 to 9 and 12, then alarm 17.
    if (!readSetupRegisters(line, 4416, 14, b))
        return false;
    // Takes a register number and looks into `b` by reference, so it is valid only while `b` holds
    // 4416 to 4429, that is, until the next read.
    auto at = [&b](int reg) { return static_cast<unsigned>(b[static_cast<size_t>(reg - 4416)]); };
    if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", 6)) {
        ropodHundredths(alarm, L"current", at(4425));
        alarm->setChildUnsigned(L"lim", at(4426));
        alarm->setChildUnsigned(L"type", at(4427));
    }
    for (int id = 7; id <= 9; ++id)
        if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", id)) {
            // Each alarm has a pair with the lower limit first: alarm 7 at 4416 and 4417, alarm 8
            // at 4418 and 4419, alarm 9 at 4420 and 4421.
            alarm->setChildUnsigned(L"superior", at(4417 + 2 * (id - 7)));
            alarm->setChildUnsigned(L"inferior", at(4416 + 2 * (id - 7)));
        }
    if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", 12))
        alarm->setChildUnsigned(L"lim", at(4423));
    // Alarm 17 under the same names as the others, so that the document
    // written back unchanged writes what was read.
    XmlNode* last = alarms->addChild(L"alarmCfg");
    last->setChildInt(L"id", kRopodAlarmCount);
    last->setChildUnsigned(L"enable", at(4429));
    last->setChildUnsigned(L"exit", at(4428));
    if (!readSetupRegisters(line, 4430, 6, b))
        return false;
    // `b` now starts at 4430 and holds three 32-bit values, at 4430, 4432 and 4434.
    if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", 4))
        alarm->setChildUnsigned(L"superior", ropodU32(b, 0));
    if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", 5))
        alarm->setChildUnsigned(L"inferior", ropodU32(b, 2));
    if (XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", 16))
        alarm->setChildUnsigned(L"steps", ropodU32(b, 4));
    return true;
}

// Writes the display, cosine, enable and exit registers; the other elements that readSetup fills
// are not looked at. A failed write returns at once: the blocks before it have already gone out,
// and markChanged is not reached.
int XCDriverDeviceROPOD::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    XmlNode* info = root ? root->findNode(L"information") : nullptr;
    XmlNode* alarms = root ? root->findNode(L"alarms") : nullptr;
    if (!info || !alarms)
        return REQUEST_BAD_DOCUMENT;

    // Every word is taken from the document before anything is written: a
    // missing element or a value its register cannot hold refuses the
    // whole document.
    std::vector<uint16_t> display(5), cosines(2 * kRopodCosineCount), enables(kRopodAlarmCount),
        exits(kRopodAlarmCount), last(2);
    for (size_t i = 0; i < display.size(); ++i)
        if (!ropodSetupWord(info, kRopodDisplayFields[i], 1.0, i == 1 ? 10.0 : 1.0, false, display[i]))
            return REQUEST_BAD_DOCUMENT;
    for (int i = 0; i < kRopodCosineCount; ++i) {
        const XmlNode* cosine = info->findNodeFormat(L"cosinus?id=%d?", i);
        // The target in hundredths, rounded: 0.57 is 57.
        if (!ropodSetupWord(cosine, L"valueCosine", 100.0, 1.0, true, cosines[static_cast<size_t>(i)]) ||
            !ropodSetupWord(cosine, L"typeCosine", 1.0, 1.0, false, cosines[static_cast<size_t>(4 + i)]))
            return REQUEST_BAD_DOCUMENT;
    }
    // Runs up to and including 17. Alarm 17 goes into `last`, exit before enable, because its
    // registers 4428 and 4429 are in that order.
    for (int id = 0; id <= kRopodAlarmCount; ++id) {
        const XmlNode* alarm = alarms->findNodeFormat(L"alarmCfg?id=%d?", id);
        uint16_t& enable = id < kRopodAlarmCount ? enables[static_cast<size_t>(id)] : last[1];
        uint16_t& exit = id < kRopodAlarmCount ? exits[static_cast<size_t>(id)] : last[0];
        if (!ropodSetupWord(alarm, L"enable", 1.0, 1.0, false, enable) ||
            !ropodSetupWord(alarm, L"exit", 1.0, 1.0, false, exit))
            return REQUEST_BAD_DOCUMENT;
    }

    ropodProgress(progress, 0.0);
    if (!writeSetupRegisters(line, kRopodDisplayRegister, display) ||
        !writeSetupRegisters(line, kRopodCosineRegister, cosines))
        return REQUEST_NO_ANSWER;
    ropodProgress(progress, 50.0);
    if (!writeSetupRegisters(line, kRopodEnableRegister, enables) ||
        !writeSetupRegisters(line, kRopodExitRegister, exits) ||
        !writeSetupRegisters(line, kRopodLastAlarmRegister, last))
        return REQUEST_NO_ANSWER;
    ropodProgress(progress, 100.0);
    markChanged();
    return REQUEST_DONE;
}

// Returns 1 on success and 0 otherwise. Speed code 0 keeps the speed, and a station of 0 or less
// keeps the station.
int XCDriverDeviceROPOD::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // The device's speed values: 0 9600 baud, 1 19200 baud.
    int wanted = -1;
    if (speedCode == 13)
        wanted = 0;
    else if (speedCode == 14)
        wanted = 1;
    else if (speedCode != 0)
        return 0;
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, kRopodSpeedRegister, 4, block))
        return 0;
    // Index 0 of the block is the station at 4209, index 1 the speed at 4210.
    const int current = block[1];
    if (wanted < 0)
        wanted = current;
    if (newStation <= 0 && wanted == current)
        return 1;
    // Only a value read from the device can exceed 2, since the codes give 0 or 1. A stored 7
    // together with a new station becomes 1, differs from `current` and is therefore written.
    if (wanted > 2)
        wanted = 1;
    if (wanted != current &&
        !writeSetupRegisters(line, kRopodSpeedRegister + 1, {static_cast<uint16_t>(wanted)}))
        return 0;
    // The station is written even when only the speed changes, then as the present stationNumber.
    // It comes after the speed, so a failed speed write returns before the station register is
    // touched.
    const int station = newStation > 0 ? newStation : stationNumber;
    return writeSetupRegisters(line, kRopodSpeedRegister, {static_cast<uint16_t>(station & 0xFF)}) ? 1 : 0;
}

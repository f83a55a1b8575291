/*
 * Drives a charge point with up to six plugs over Modbus and keeps its state in per-plug
 * variables. Polling identifies the device, reads one block of registers per call and, after the
 * last block, derives a state for each plug. Charge commands do not use the line themselves: they
 * force variables, and `writePendingValues` later sends these and drops the forces that succeeded.
 * Values are shared under `driverMutex`; the plug setup and some values also live in an auxiliary
 * XML file, read at start and written at stop.
 */
#include "drivers/charge_points/XCDriverDeviceMEKES.h"

#include <cstdio>
#include <cwchar>

#include "drivers/charge_points/ChargePointAuxFile.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceMEKES MekesVars;

// Tries for work done on request. Polling, identification and forced writes pass 1 instead, since
// a later call repeats them.
const int kMekesTries = 3;
// No time limit for `lock`. Its answer is still tested at each use, so a failed lock skips the
// work.
const uint32_t kMekesWaitForever = 0xFFFFFFFFu;

void mekesProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// Reads the leading decimal number: "3" gives 3, and text without one gives 0, which the callers
// leave to the plug checks.
int mekesPlugNumber(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

// The groups whose values the ".xaux" file keeps, with their element names.
struct MekesKeptGroup {
    uint32_t group;
    // The plug number is appended to this, so credits and plug 3 become the element credits3.
    const wchar_t* element;
};

// `savePlugValues` and `restorePlugValues` both walk this table, so a group added here is saved
// and restored alike. Both treat kRESERVED_EX as text and the rest as numbers; another text group
// needs a change in both loops.
const MekesKeptGroup kMekesKeptGroups[] = {
    {MekesVars::kRESERVED, L"reserved"},       {MekesVars::kRESERVED_EX, L"reserved_ex"},
    {MekesVars::kREQUESTDATE, L"requestdate"}, {MekesVars::kBEGINDATE, L"begindate"},
    {MekesVars::kENDDATE, L"enddate"},         {MekesVars::kCREDITS, L"credits"},
    {MekesVars::kSERIAL, L"serial"},
};

// The groups the write pass takes over without a transaction, in order.
const uint32_t kMekesPlainGroups[] = {
    MekesVars::kCONSUMED_CREDITS, MekesVars::kSTOP,           MekesVars::kSTOPPED,
    MekesVars::kCREDITS,          MekesVars::kFORCE_FINISHED, MekesVars::kCHARGE_MODE,
    MekesVars::kSERIAL,           MekesVars::kENABLE,         MekesVars::kEXIST,
};

} // namespace

XCDriverDeviceMEKES::XCDriverDeviceMEKES()
    : XCDriverDeviceBaseCharge(new XCDriverVarsDeviceMEKES()), firmwareVersion(0), modelCode(0),
      devicePlugs(0), maximumPower(0), connection(0) {
    for (int i = 0; i < kMaxPlugs; ++i) {
        plugDisabled[i] = false;
        plugError[i] = 0;
        plugNumber[i] = 0;
    }
    // The largest count is in place before the tables are allocated; `readPlugConfiguration` may
    // lower it later and then allocates again.
    plugsNumber = kMaxPlugs;
    allocatePlugs();
    for (int plug = 1; plug <= kMaxPlugs; ++plug) {
        setPlugValue(MekesVars::kSTOP, plug, 0.0);
        setPlugValue(MekesVars::kSTOPPED, plug, 0.0);
    }
    // Until the device tells its plug count only plug 1 is shown.
    for (uint32_t group = 0; group < MekesVars::kPlugGroups; ++group)
        for (int plug = 2; plug <= kMaxPlugs; ++plug)
            if (XCVSVariable* variable = plugVariable(group * kMaxPlugs, plug))
                variable->disable();
    // Switches 2 and 3 start disabled too, until `enableInstalledPlugs` finds more than two or
    // more than four plugs.
    for (uint32_t code = MekesVars::kONOFF + 1; code < MekesVars::kONOFF + 3; ++code)
        if (XCVSVariable* variable = findVariableByCode(code))
            variable->disable();
}

XCDriverDeviceMEKES::~XCDriverDeviceMEKES() = default;

// ------------------------------------------------------------------- values

XCVSVariable* XCDriverDeviceMEKES::plugVariable(uint32_t group, int plug) const {
    // Plug numbers start at 1. The groups' codes follow one another, so a plug outside the range
    // could land in a neighbouring group.
    if (plug < 1 || plug > kMaxPlugs)
        return nullptr;
    return findVariableByCode(MekesVars::plugCode(group, plug));
}

// Gives 0.0 for a bad plug, a missing variable and a value with status 0, so unset and zero look
// alike. It takes no lock: use `lockedPlugValue` unless `driverMutex` is already held.
double XCDriverDeviceMEKES::plugValue(uint32_t group, int plug) const {
    double out = 0.0;
    if (XCVSVariable* variable = plugVariable(group, plug))
        if (variable->getValueStatus() != 0)
            variable->getValueDouble(out);
    return out;
}

// Does nothing when the plug has no such variable. Callers hold `driverMutex`, except the
// constructor, whose object no other thread knows yet.
void XCDriverDeviceMEKES::setPlugValue(uint32_t group, int plug, double value) {
    if (XCVSVariable* variable = plugVariable(group, plug))
        variable->setValueDoubleAlias(value);
}

void XCDriverDeviceMEKES::invalidatePlugValue(uint32_t group, int plug) {
    if (XCVSVariable* variable = plugVariable(group, plug))
        variable->invalidateValue();
}

double XCDriverDeviceMEKES::lockedPlugValue(uint32_t group, int plug) {
    CSyncLock values(&driverMutex);
    if (!values.lock(kMekesWaitForever))
        return 0.0;
    return plugValue(group, plug);
}

// Looks a variable up by its name, AE and 2 giving AE2, instead of by code. A missing variable,
// status 0 and a value that is not a double all give 0.0. The handle is released on every path
// after a successful lookup.
double XCDriverDeviceMEKES::readNamed(const wchar_t* group, int plug) {
    VariableHandle handle = 0;
    if (!getVariableHandle(VariableName(L"%ls%d", group, plug), handle))
        return 0.0;
    double out = 0.0;
    XCValue value;
    if (getVariableStatusByHandle(handle) != 0 && getVariableValueByHandle(handle, value) &&
        value.getType() == XCValue::TypeDouble)
        out = value.getDouble();
    releaseVariableHandle(handle);
    return out;
}

XCWString XCDriverDeviceMEKES::readNamedText(const wchar_t* group, int plug) {
    VariableHandle handle = 0;
    XCWString out;
    if (!getVariableHandle(VariableName(L"%ls%d", group, plug), handle))
        return out;
    XCValue value;
    if (getVariableStatusByHandle(handle) != 0 && getVariableValueByHandle(handle, value) &&
        value.getType() == XCValue::TypeWString)
        out = value.getWString();
    releaseVariableHandle(handle);
    return out;
}

// The handle only proves that the variable exists and is given back at once. Reserving and
// stopping use this to refuse with -4 before they change anything.
bool XCDriverDeviceMEKES::hasNamed(const wchar_t* group, int plug) {
    VariableHandle handle = 0;
    if (!getVariableHandle(VariableName(L"%ls%d", group, plug), handle))
        return false;
    releaseVariableHandle(handle);
    return true;
}

// The variable decides the way: a forceable one gets a forced value, left for `writePendingValues`
// to handle, and any other is set directly.
bool XCDriverDeviceMEKES::forceNamed(const wchar_t* group, int plug, const XCValue& value) {
    VariableHandle handle = 0;
    if (!getVariableHandle(VariableName(L"%ls%d", group, plug), handle))
        return false;
    XCVSVariable* variable = findVariableByHandle(handle);
    bool done = false;
    if (variable && variable->isForceable())
        done = forceVariableByHandle(handle, value);
    else
        done = setVariableValueByHandle(handle, value);
    releaseVariableHandle(handle);
    return done;
}

bool XCDriverDeviceMEKES::forceNamedDouble(const wchar_t* group, int plug, double value) {
    XCValue number;
    number.setDouble(value);
    return forceNamed(group, plug, number);
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceMEKES::loadConfig(const XmlNode* element) {
    // The charge-point base's identity keys are not this model's.
    const int loaded = XCDriverDeviceBaseHttp::loadConfig(element);
    // The aux file's path comes from the driver's id, so the file is read only after the element
    // has loaded.
    if (loaded)
        readPlugConfiguration();
    return loaded;
}

// The lock sits in a block of its own, so it is released before `restorePlugValues`, which takes
// it itself and then writes the file.
int XCDriverDeviceMEKES::start() {
    XCDriverDeviceBaseHttp::start();
    loadPlugRecords();
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever)) {
            // In both groups 0 is the normal case: `evaluatePlugStates` takes EXIST 1 for an
            // absent plug and ENABLE 1 for a disabled one. Neither group is kept in the aux file.
            setPlugValue(MekesVars::kEXIST, 1, 0.0);
            setPlugValue(MekesVars::kENABLE, 1, 0.0);
        }
    }
    restorePlugValues();
    // The list of bits ends with -1. Bit 18 is the one `writeClientDescription` tests before it
    // adds direct variables.
    setSelectionFlagBits(2, 3, 4, 5, 6, 18, -1);
    return 1;
}

// Saving on stop lets reservations, dates and credits survive a restart, as `start` restores them.
void XCDriverDeviceMEKES::stop() {
    XCDriverDeviceBaseHttp::stop();
    savePlugValues();
}

bool XCDriverDeviceMEKES::getVariableCodes(std::vector<uint32_t>& codes) {
    codes.clear();
    return false;
}

// ------------------------------------------------------------- aux file

XCWString XCDriverDeviceMEKES::auxPath() const {
    return ChargePointAuxFile::pathFor(getId());
}

// Takes the plug count and the disabled marks from the aux file. Without a file, a configuration
// node or a numberPlugs text it answers false and leaves both as they were.
bool XCDriverDeviceMEKES::readPlugConfiguration() {
    if (plugsNumber > 0)
        allocatePlugs();
    // -1 means that no count was found. The text "0" is a count, though, and is raised to 1 below.
    int count = -1;
    bool disabled[kMaxPlugs] = {false, false, false, false, false, false};
    ChargePointAuxFile::read(auxPath(), [&](const XmlNode& root) {
        const XmlNode* configuration = root.findNode(L"configuration");
        XCWString text;
        if (configuration == nullptr)
            return;
        configuration->getChildText(text, L"numberPlugs", L"");
        if (text.isEmpty())
            return;
        count = mekesPlugNumber(text);
        for (int index = 0; index < count && index < kMaxPlugs; ++index) {
            wchar_t path[32];
            // The query picks a node by its zero-based index, so plug 3 is plugIndex=2. A plug
            // without a node, or with an enabled text other than F, counts as not disabled.
            std::swprintf(path, 32, L"Plug?plugIndex=%d?", index);
            if (const XmlNode* plug = configuration->findNode(path))
                disabled[index] = plug->childTextEquals(L"enabled", L"F");
        }
    });
    if (count < 0)
        return false;
    // A count the file cannot hold for this model is held to 1..6.
    plugsNumber = count < 1 ? 1 : count > kMaxPlugs ? kMaxPlugs : count;
    for (int index = 0; index < kMaxPlugs; ++index)
        plugDisabled[index] = disabled[index];
    allocatePlugs();
    loadPlugRecords();
    return true;
}

// Updates the Plug nodes that exist and adds none; building them is left to
// `synchronisePlugConfiguration`. Without a configuration node the callback answers false and
// changes nothing.
void XCDriverDeviceMEKES::writePlugConfiguration() {
    const int count = plugsNumber;
    ChargePointAuxFile::update(auxPath(), [&](XmlNode& root) {
        XmlNode* configuration = root.findNode(L"configuration");
        if (configuration == nullptr)
            return false;
        for (int index = 0; index < count && index < kMaxPlugs; ++index) {
            wchar_t path[32];
            std::swprintf(path, 32, L"Plug?plugIndex=%d?", index);
            XmlNode* plug = configuration->findNode(path);
            if (plug == nullptr)
                continue;
            plug->setChildText(L"enabled", plugDisabled[index] ? L"F" : L"T");
            // 0 means that no number was assigned yet, so a number already in the file is left
            // alone.
            if (plugNumber[index] != 0)
                plug->setChildInt(L"globalNumber", plugNumber[index]);
        }
        return true;
    });
}

// Rebuilds the file's plug list when its stored count differs from the count in use; the new nodes
// all start enabled. On a first contact the file gives 0, the count in use is 6 and the device may
// have 2: numberPlugs becomes 2, and the final `readPlugConfiguration` brings `plugsNumber` down
// to 2.
void XCDriverDeviceMEKES::synchronisePlugConfiguration() {
    const int count = plugsNumber;
    const int installed = devicePlugs;
    bool changed = false;
    ChargePointAuxFile::update(auxPath(), [&](XmlNode& root) {
        XmlNode* configuration = root.findNode(L"configuration");
        if (configuration == nullptr)
            configuration = root.addChild(L"configuration");
        // Read before the next line overwrites it. A missing element gives 0, which no count in
        // use equals, as that is at least 1.
        const int stored = configuration->getChildInt(L"numberPlugs", 0);
        configuration->setChildInt(L"numberPlugs", installed);
        if (stored == count)
            return false;
        // The old nodes go first, otherwise two nodes could carry the same plugIndex.
        configuration->removeChildren(L"Plug");
        for (int index = 0; index < count; ++index) {
            XmlNode* plug = configuration->addChild(L"Plug");
            plug->setChildInt(L"plugIndex", index);
            plug->setChildText(L"enabled", L"T");
        }
        changed = true;
        return true;
    });
    if (!changed)
        return;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever)) {
            for (int index = 0; index < count && index < kMaxPlugs; ++index)
                setPlugValue(MekesVars::kEXIST, index + 1, 0.0);
            // This loop must come second. With 6 plugs in use and 2 installed, the first loop sets
            // plugs 1 to 6 to 0 and this one sets 3 to 6 to 1.
            for (int plug = installed + 1; plug <= kMaxPlugs; ++plug)
                setPlugValue(MekesVars::kEXIST, plug, 1.0);
        }
    }
    readPlugConfiguration();
}

void XCDriverDeviceMEKES::savePlugValues() {
    // The values are taken under the driver's lock, the file written after.
    struct Kept {
        const wchar_t* element;
        int plug;
        bool text;
        double number;
        XCWString words;
    };
    std::vector<Kept> kept;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kMekesWaitForever))
            return;
        for (const MekesKeptGroup& group : kMekesKeptGroups)
            for (int plug = 1; plug <= kMaxPlugs; ++plug) {
                // A value that is not set is kept as 0 or as empty text, and after a restore it
                // can no longer be told from a real one.
                Kept entry{group.element, plug, group.group == MekesVars::kRESERVED_EX, 0.0, XCWString()};
                XCVSVariable* variable = plugVariable(group.group, plug);
                if (entry.text) {
                    XCValue value;
                    if (variable && variable->getValueStatus() != 0) {
                        variable->getValueVariant(value);
                        if (value.getType() == XCValue::TypeWString)
                            entry.words = value.getWString();
                    }
                } else {
                    entry.number = plugValue(group.group, plug);
                }
                kept.push_back(entry);
            }
    }
    ChargePointAuxFile::update(auxPath(), [&](XmlNode& root) {
        for (const Kept& entry : kept) {
            wchar_t name[32];
            std::swprintf(name, 32, L"%ls%d", entry.element, entry.plug);
            if (entry.text)
                root.setChildText(name, entry.words);
            else
                root.setChildDouble(name, entry.number);
        }
        return true;
    });
}

// Counterpart of `savePlugValues`, answering whether the file was read. The lock is held during
// the reading here, because the callback writes straight into the variables. An element missing
// from the file leaves its variable as it is.
bool XCDriverDeviceMEKES::restorePlugValues() {
    const XCWString path = auxPath();
    if (path.isEmpty())
        return false;
    bool loaded = false;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kMekesWaitForever))
            return false;
        loaded = ChargePointAuxFile::read(path, [&](const XmlNode& root) {
            for (const MekesKeptGroup& group : kMekesKeptGroups)
                for (int plug = 1; plug <= kMaxPlugs; ++plug) {
                    wchar_t name[32];
                    std::swprintf(name, 32, L"%ls%d", group.element, plug);
                    const XmlNode* node = root.findNode(name);
                    XCVSVariable* variable = plugVariable(group.group, plug);
                    if (node == nullptr || variable == nullptr)
                        continue;
                    if (group.group == MekesVars::kRESERVED_EX)
                        variable->setValueWText(node->getText());
                    else
                        variable->setValueDouble(std::wcstod(node->getText().data(), nullptr));
                }
        });
    }
    // Runs after the lock's block has closed, and also when nothing could be restored, so the
    // file's enabled marks follow the members.
    writePlugConfiguration();
    return loaded;
}

// ------------------------------------------------------------------- Modbus

bool XCDriverDeviceMEKES::readInputs(XCDriverConnection* line, XCModBusTransaction& t, int first, int count,
                                     int tries) {
    // A null line counts as a failed read. 4 is the Modbus function for input registers; callers
    // then fetch the registers from the transaction by device address, not by offset.
    return line && readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

// ----------------------------------------------------------- identification

void XCDriverDeviceMEKES::enableInstalledPlugs() {
    // Called with the lock held, after `devicePlugs` is set. With 3 plugs installed, the variables
    // of plugs 1 to 3 and the second switch are enabled, while plugs 4 to 6 and the third switch
    // are disabled.
    const int installed = devicePlugs;
    for (uint32_t group = 0; group < MekesVars::kPlugGroups; ++group)
        for (int plug = 1; plug <= kMaxPlugs; ++plug)
            if (XCVSVariable* variable = plugVariable(group * kMaxPlugs, plug))
                variable->setEnabled(plug <= installed);
    if (XCVSVariable* second = findVariableByCode(MekesVars::kONOFF + 1))
        second->setEnabled(installed > 2);
    if (XCVSVariable* third = findVariableByCode(MekesVars::kONOFF + 2))
        third->setEnabled(installed > 4);
}

// Makes up to three reads of one try each: serial number, firmware, plug count. The first one
// without an answer ends it, and members set by then keep their new values. With `presenceOnly`,
// an answer to the first read is enough and the number is not examined.
bool XCDriverDeviceMEKES::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction serial(40, 0);
    if (!readInputs(line, serial, kRegSerial, 2, 1))
        return false;
    if (presenceOnly)
        return true;
    // The high word comes first. Dividing by 1,000,000 leaves the leading digits as the model:
    // 906123456 gives 906.
    const uint32_t number = (static_cast<uint32_t>(serial.getRegister(kRegSerial)) << 16) |
                            static_cast<uint32_t>(serial.getRegister(kRegSerial + 1));
    modelCode = static_cast<int>(number / 1000000u);
    if (modelCode != kModelCode) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction firmware(40, 0);
    if (!readInputs(line, firmware, kRegFirmware, 3, 1))
        return false;
    int version = 0;
    // Five characters are packed two to a register, high byte first. Only digits count, so the
    // text 1.2.3 becomes 123.
    for (int k = 0; k < 5; ++k) {
        const int word = firmware.getRegister(kRegFirmware + k / 2);
        const int byte = (k % 2 == 0) ? (word >> 8) & 0xFF : word & 0xFF;
        if (byte >= '0' && byte <= '9')
            version = version * 10 + (byte - '0');
    }
    firmwareVersion = version;
    XCModBusTransaction plugs(40, 0);
    if (!readInputs(line, plugs, kRegPlugs, 2, 1))
        return false;
    // The count stays unsigned until it has been limited: 0xFFFFFFFF ends up as 6, where a signed
    // number would be negative and give 1.
    const uint32_t reported = (static_cast<uint32_t>(plugs.getRegister(kRegPlugs)) << 16) |
                              static_cast<uint32_t>(plugs.getRegister(kRegPlugs + 1));
    // The per-plug tables hold six plugs: a count the device should not
    // report is held to 1..6.
    devicePlugs = reported < 1                                  ? 1
                  : reported > static_cast<uint32_t>(kMaxPlugs) ? kMaxPlugs
                                                                : static_cast<int>(reported);
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever)) {
            enableInstalledPlugs();
            for (int plug = 1; plug <= kMaxPlugs; ++plug)
                setPlugValue(MekesVars::kMAXPOW, plug, maximumPower);
            if (XCVSVariable* link = findVariableByCode(MekesVars::kCONNECTION))
                link->setValueDouble(connection);
        }
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, 18, -1);
    // Needs `devicePlugs` from above, and runs with the lock released because it takes the lock
    // itself and updates the file.
    synchronisePlugConfiguration();
    return true;
}

// Makes sure that a request reaches the right kind of device. Unlike `identify` it changes no
// member, and it tells a silent device from one with a foreign serial number.
int XCDriverDeviceMEKES::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegSerial, 2, kMekesTries))
        return REQUEST_NO_ANSWER;
    const uint32_t number = (static_cast<uint32_t>(t.getRegister(kRegSerial)) << 16) |
                            static_cast<uint32_t>(t.getRegister(kRegSerial + 1));
    return number >= 906000000u && number <= 906999999u ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// These are the codes `setDeviceBaudRate` can translate, so a new one needs a case there too. Code
// 0 means keeping the speed there and is therefore not listed.
bool XCDriverDeviceMEKES::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14 || speedCode == 15 || speedCode == 4097;
}

// Changes the station number, the speed or both, and answers 1 on success or when there is nothing
// to change, otherwise 0. A `newStation` below 1 keeps the station and a `speedCode` of 0 keeps
// the speed. The present speed is read first, because the write carries both settings.
int XCDriverDeviceMEKES::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int target = -1;
    switch (speedCode) {
    case 0:
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        // Codes 12 to 15 become 0 to 3 on the device; 4097 follows as 4.
        target = speedCode - 12;
        break;
    case 4097:
        target = 4;
        break;
    default:
        return 0;
    }
    XCModBusTransaction current(40, 0);
    if (!readInputs(line, current, kRegSpeed, 3, kMekesTries))
        return 0;
    const int read = (current.getRegister(kRegSpeed + 1) >> 8) & 0xFF;
    if (speedCode == 0)
        target = read;
    if (newStation < 1 && target == read)
        return 1;
    // Only a speed read back from the device can be above 4 here; it is held to 4 before it is
    // written again.
    if (target > 4)
        target = 4;
    const int station = newStation >= 1 ? newStation : stationNumber;
    // Two bytes make a register, high byte first: the station goes in the low byte of the first,
    // the speed in the high byte of the second. Station 7 with code 13 gives 0, 7, 1, 0, 1, 0.
    const uint8_t data[6] = {0,   static_cast<uint8_t>(station & 0xFF), static_cast<uint8_t>(target), 0, 0x01,
                             0x00};
    XCModBusTransaction setup(40, 0);
    if (!writeRegistersWithRetry(setup, line, stationNumber, kRegSpeed, 3, data, 16, kMekesTries))
        return 0;
    // A new station number ends the work here. The two writes below are addressed to the old
    // number and follow only when the speed alone changes.
    if (newStation >= 1)
        return 1;
    if (!writeRegisterWithRetry(line, stationNumber, 1025, 0xFFFF, 16, kMekesTries))
        return 0;
    return writeRegisterWithRetry(line, stationNumber, 1004, 0xFFFF, 16, kMekesTries) ? 1 : 0;
}

// ------------------------------------------------------------------ requests

int XCDriverDeviceMEKES::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The base answers first. Only a request of type 1 that it does not support goes on; other
    // answers, failures included, are returned unchanged.
    const int base = XCDriverDeviceBaseCharge::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || type != 1)
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (!document)
        return REQUEST_UNSUPPORTED;
    return readInformation(line, progress, document);
}

// Builds the information node with version and model. The tree is started before the read, so
// after REQUEST_NO_ANSWER the document still holds an empty information node.
int XCDriverDeviceMEKES::readInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    document->clear();
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    mekesProgress(progress, 0.0);
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, kRegFirmware, 3, kMekesTries))
        return REQUEST_NO_ANSWER;
    mekesProgress(progress, 50.0);
    wchar_t version[6];
    for (int k = 0; k < 5; ++k) {
        const int word = t.getRegister(kRegFirmware + k / 2);
        // Same packing as in `identify`, but each character is kept, so 1.2.3 stays 1.2.3.
        version[k] = static_cast<wchar_t>((k % 2 == 0) ? (word >> 8) & 0xFF : word & 0xFF);
    }
    version[5] = 0;
    information->setChildText(L"version", version);
    wchar_t model[16];
    // One plug gives MEKES-SL, four give MEKES-L4. The count is the one held in `devicePlugs`; it
    // is not read again here.
    if (devicePlugs == 1)
        std::swprintf(model, 16, L"MEKES-SL");
    else
        std::swprintf(model, 16, L"MEKES-L%d", devicePlugs.load());
    information->setChildText(L"model", model);
    return REQUEST_DONE;
}

// ------------------------------------------------------------------- polling

void XCDriverDeviceMEKES::decodeBlock(int step, const XCModBusTransaction& t) {
    // The caller holds the lock and passes the transaction read for this same step. Step 6 has one
    // output register for each plug; a lower step holds the values of a single plug, step 0 those
    // of plug 1.
    if (step == 6) {
        for (int plug = 1; plug <= kMaxPlugs; ++plug)
            setPlugValue(MekesVars::kDO, plug, t.getRegister(kRegOutputs + plug - 1) != 0 ? 1.0 : 0.0);
        return;
    }
    const int first = kRegPlugBlock * step;
    const int plug = step + 1;
    auto r = [&](int k) { return static_cast<uint32_t>(t.getRegister(first + k)); };
    // Each of these values spans two registers, high word first, in thousandths: 0x0001 and 0x86A0
    // make 100000, stored as 100.0.
    setPlugValue(MekesVars::kAE, plug, ((r(0) << 16) | r(1)) * 0.001);
    setPlugValue(MekesVars::kAEP, plug, ((r(2) << 16) | r(3)) * 0.001);
    setPlugValue(MekesVars::kAPI, plug, ((r(4) << 16) | r(5)) * 0.001);
    // One register carries two flags, one in each byte: 0x0100 gives CC 1 and AUX 0.
    setPlugValue(MekesVars::kCC, plug, (r(6) & 0xFF00) ? 1.0 : 0.0);
    setPlugValue(MekesVars::kAUX, plug, (r(6) & 0x00FF) ? 1.0 : 0.0);
    setPlugValue(MekesVars::kSTATE, plug, r(7) != 0 ? 1.0 : 0.0);
    const uint32_t tag = ((r(9) | r(10)) << 16) | r(11);
    setPlugValue(MekesVars::kTAG, plug, static_cast<double>(tag));
}

// Reads at most one poll block per call, with `pollStepIndex` remembering the place. The answer is
// 1 while the round goes on and 2 when it is complete or cannot continue. With two plugs the steps
// are 0, 1 and 6; the index then becomes 7, which closes the round.
int XCDriverDeviceMEKES::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    // At the error limit all plugs go to state -1 with kErrorNoAnswer, and nothing is read in this
    // call.
    if (checkMaxErrors()) {
        for (int plug = 1; plug <= kMaxPlugs; ++plug)
            setPlugError(plug, kErrorNoAnswer);
        return 2;
    }
    if (needsIdentification()) {
        const int identified = identifyIfNeeded(line);
        if (identified == 2)
            return 2;
        if (identified == 1)
            return 1;
        // A new identification puts the plugs at -100. From there `evaluatePlugStates` moves the
        // usable ones to 7 and, a round later, to 0.
        for (int plug = 1; plug <= kMaxPlugs; ++plug)
            setMekesPlugState(plug, -100);
        markChanged();
    }
    // Forced values go out before the read and again after it, so a command given during the read
    // need not wait for the next call.
    if (isWritePending())
        writePendingValues(line);
    int first = 0, count = 0;
    const int step = pollStepIndex;
    if (step >= 0 && step <= 5) {
        first = kRegPlugBlock * step;
        count = kRegPlugBlock;
    } else if (step == 6) {
        first = kRegOutputs;
        count = kMaxPlugs;
    } else {
        pollStepIndex = 0;
        return 1;
    }
    XCModBusTransaction t(40, 0);
    if (!readInputs(line, t, first, count, 1)) {
        // The index stays, so the next call asks for the same block. A good read sets the count
        // back to 0, so it counts failures in a row.
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever))
            decodeBlock(step, t);
    }
    // Plugs that are not installed are skipped: with 3 plugs step 2 leads to 6, with 6 plugs step
    // 4 leads to 5.
    if (step <= 4)
        pollStepIndex = step + 1 < devicePlugs ? step + 1 : 6;
    else
        pollStepIndex = step + 1;
    if (isWritePending())
        writePendingValues(line);
    if (pollStepIndex <= 6)
        return 1;
    newData = true;
    pollStepIndex = 0;
    evaluatePlugStates();
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    setStatus(STATUS_OK);
    return 2;
}

// The first condition that holds decides: disabled, absent, output on, tag present. The values are
// copied under the lock, which is released before `setMekesPlugState` takes it again.
void XCDriverDeviceMEKES::evaluatePlugStates() {
    for (int plug = 1; plug <= kMaxPlugs; ++plug) {
        double enable = 0, exist = 0, output = 0, tag = 0, reserved = 0;
        {
            CSyncLock values(&driverMutex);
            if (!values.lock(kMekesWaitForever))
                return;
            enable = plugValue(MekesVars::kENABLE, plug);
            exist = plugValue(MekesVars::kEXIST, plug);
            output = plugValue(MekesVars::kDO, plug);
            tag = plugValue(MekesVars::kTAG, plug);
            reserved = plugValue(MekesVars::kRESERVED, plug);
        }
        if (enable == 1.0) {
            setMekesPlugState(plug, -2);
        } else if (exist == 1.0) {
            setMekesPlugState(plug, -100);
        } else if (output == 1.0) {
            setMekesPlugState(plug, 8);
        } else if (tag != 0.0) {
            setMekesPlugState(plug, 1);
        } else {
            // With none of these the old state decides, so a change can take several rounds. A
            // charge goes from 8 to 11 once its output is off, then to 0. A plug at -100 or -1
            // goes to 7 and then to 0, but stays at 7 while RESERVED is not 0.
            const int state = getPlugState(plug);
            if (state == -100 || state == -1)
                setMekesPlugState(plug, 7);
            else if (state == 7)
                setMekesPlugState(plug, reserved == 0.0 ? 0 : 7);
            else if (state == 8)
                setMekesPlugState(plug, 11);
            else
                setMekesPlugState(plug, 0);
        }
    }
}

// Refreshes AUX alone, from the low byte that `decodeBlock` also uses, and then sends pending
// writes. A failed read keeps the old value, and the answer is 2 either way.
int XCDriverDeviceMEKES::prepareCycle(XCDriverConnection* line) {
    if (getStatus() != STATUS_OK || needsIdentification())
        return 2;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever))
            for (int index = 0; index < devicePlugs; ++index) {
                XCModBusTransaction t(40, 0);
                const int reg = 6 + kRegPlugBlock * index;
                if (readInputs(line, t, reg, 1, 1))
                    setPlugValue(MekesVars::kAUX, index + 1, (t.getRegister(reg) & 0xFF) ? 1.0 : 0.0);
            }
    }
    if (isWritePending())
        writePendingValues(line);
    return 2;
}

// Handles the forced values in one pass, holding the lock during the Modbus writes too, so readers
// wait meanwhile. A write that fails keeps its force for the next pass. The answer is 1 when
// everything went out, otherwise 0. The order of the loops matters: reservations look at what the
// outputs loop has just set.
int XCDriverDeviceMEKES::writePendingValues(XCDriverConnection* line) {
    bool allOk = true;
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kMekesWaitForever))
            return 0;
        XCDateTime nowTime;
        nowTime.setToNowUtc();
        const double now = static_cast<double>(nowTime.toUnixSeconds());
        // The forced value of a variable the pass handles, as an integer.
        auto handled = [this](uint32_t group, int plug, int& v) -> XCVSVariable* {
            // Null also stands for a disabled variable and for one without a force, so forces on
            // plugs that are not installed are passed over.
            XCVSVariable* variable = plugVariable(group, plug);
            if (variable == nullptr || !variable->isEnabled() || !variable->hasForcedValue())
                return nullptr;
            int32_t forced = 0;
            variable->getForcedInt(forced);
            v = forced;
            return variable;
        };
        auto clearForced = [this](uint32_t group, int plug) {
            if (XCVSVariable* variable = plugVariable(group, plug))
                variable->clearForcedValue();
        };

        // Outputs: every forced one is written; one that fails stays forced
        // for the next pass.
        for (int plug = 1; plug <= kMaxPlugs; ++plug) {
            int v = 0;
            XCVSVariable* output = handled(MekesVars::kDO, plug, v);
            if (output == nullptr)
                continue;
            if (!writeRegisterWithRetry(line, stationNumber, kRegOutputs + plug - 1, v > 0 ? 0xFFFF : 0x0000,
                                        16, 1)) {
                allOk = false;
                continue;
            }
            // Dates and flags change only after the device has accepted the write.
            if (v > 0) {
                setPlugValue(MekesVars::kBEGINDATE, plug, now);
                setPlugValue(MekesVars::kFORCE_FINISHED, plug, 0.0);
                setPlugValue(MekesVars::kSTOP, plug, 0.0);
                setPlugValue(MekesVars::kSTOPPED, plug, 0.0);
            } else {
                // The end time is set before the charge record is written, and RESERVED and SERIAL
                // are cleared after it, so they still hold their values at that moment. Dropping
                // their forces keeps the loops below from applying them to a plug that was just
                // switched off.
                setPlugValue(MekesVars::kENDDATE, plug, now);
                writeChargeRecord(plug);
                setPlugValue(MekesVars::kRESERVED, plug, 0.0);
                clearForced(MekesVars::kRESERVED, plug);
                setPlugValue(MekesVars::kSERIAL, plug, 0.0);
                clearForced(MekesVars::kSERIAL, plug);
            }
            // The value is set at once, since the outputs are read only at the end of a polling
            // round.
            output->clearForcedValue();
            output->setValueDoubleAlias(v > 0 ? 1.0 : 0.0);
        }
        // Forced finish of a charge.
        for (int plug = 1; plug <= kMaxPlugs; ++plug) {
            int v = 0;
            XCVSVariable* finish = handled(MekesVars::kRST_DO, plug, v);
            if (finish == nullptr)
                continue;
            // Above 0 the output goes off and the charge is closed with FORCE_FINISHED at 1;
            // otherwise only the force is dropped. RESERVED and SERIAL keep their values here,
            // unlike after a plain switch-off.
            if (v > 0) {
                if (!writeRegisterWithRetry(line, stationNumber, kRegOutputs + plug - 1, 0x0000, 16, 1)) {
                    allOk = false;
                    continue;
                }
                setPlugValue(MekesVars::kENDDATE, plug, now);
                setPlugValue(MekesVars::kFORCE_FINISHED, plug, 1.0);
                writeChargeRecord(plug);
                setPlugValue(MekesVars::kDO, plug, 0.0);
            }
            finish->clearForcedValue();
        }
        // The reset commands.
        const struct {
            uint32_t group;
            int reg;
        } resets[] = {{MekesVars::kRSTP, kRegResetP}, {MekesVars::kRST, kRegReset}};
        for (const auto& reset : resets)
            for (int plug = 1; plug <= kMaxPlugs; ++plug) {
                int v = 0;
                XCVSVariable* command = handled(reset.group, plug, v);
                if (command == nullptr)
                    continue;
                // The test of the value comes first, so a forced 0 sends nothing and is simply
                // cleared.
                if (v > 0 &&
                    !writeRegisterWithRetry(line, stationNumber, reset.reg + plug - 1, 0xFFFF, 16, 1)) {
                    allOk = false;
                    continue;
                }
                command->clearForcedValue();
            }
        // The pair switches, every forced one.
        for (int pair = 1; pair <= 3; ++pair) {
            // The switches have a code per pair and not per plug, so `handled` cannot find them
            // and its checks are repeated here.
            XCVSVariable* onoff = findVariableByCode(MekesVars::kONOFF + static_cast<uint32_t>(pair - 1));
            if (onoff == nullptr || !onoff->isEnabled() || !onoff->hasForcedValue())
                continue;
            int32_t v = 0;
            onoff->getForcedInt(v);
            if (!writeRegisterWithRetry(line, stationNumber, kRegSwitches + pair - 1, v > 0 ? 0xFFFF : 0x0000,
                                        16, 1)) {
                allOk = false;
                continue;
            }
            onoff->clearForcedValue();
        }
        // Reservations.
        for (int plug = 1; plug <= kMaxPlugs; ++plug) {
            int v = 0;
            XCVSVariable* reserved = handled(MekesVars::kRESERVED, plug, v);
            if (reserved == nullptr)
                continue;
            // The force becomes the value first and is then read as a double: the tag FFFFFFFF is
            // 4294967295, more than the int32_t in `handled` can hold.
            reserved->applyForcedValue(true);
            double tag = 0.0;
            reserved->getValueDouble(tag);
            XCVSVariable* serial = plugVariable(MekesVars::kSERIAL, plug);
            if (serial && serial->isEnabled())
                serial->setValueDoubleAlias(tag);
            if (tag > 0.0) {
                setPlugValue(MekesVars::kREQUESTDATE, plug, now);
                setPlugValue(MekesVars::kFORCE_FINISHED, plug, 0.0);
                setPlugValue(MekesVars::kCONSUMED_CREDITS, plug, 0.0);
                // `reservePlugForTag` forces output and reservation together, so the outputs loop
                // may have set BEGINDATE a moment ago. It is therefore dropped only while the
                // output is off.
                if (plugValue(MekesVars::kDO, plug) <= 0.0)
                    invalidatePlugValue(MekesVars::kBEGINDATE, plug);
                invalidatePlugValue(MekesVars::kENDDATE, plug);
            }
        }
        // Plain values.
        for (uint32_t group : kMekesPlainGroups)
            for (int plug = 1; plug <= plugsNumber && plug <= kMaxPlugs; ++plug) {
                // SERIAL is in this list and comes after the reservations, so a serial forced on
                // its own replaces the number copied from the tag.
                int v = 0;
                if (XCVSVariable* plain = handled(group, plug, v))
                    plain->applyForcedValue(true);
            }
        // One failed write keeps the flag set. Forces that went out are already cleared, so the
        // next pass meets only the rest.
        if (allOk)
            setPendingWrites(false);
    }
    // Called after the lock's block, so the file is not written while readers wait.
    if (allOk)
        savePlugValues();
    return allOk ? 1 : 0;
}

// ---------------------------------------------------------------- simulation

int XCDriverDeviceMEKES::simulatedStart() {
    // Set before `enableInstalledPlugs` reads it: the simulated device has one plug, so only the
    // variables of plug 1 are enabled.
    devicePlugs = 1;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever)) {
            enableInstalledPlugs();
            if (XCVSVariable* status = findVariable(L"STATUS"))
                status->setFlagBits(2, 4, 3, -1);
            for (int plug = 1; plug <= kMaxPlugs; ++plug) {
                // Of these groups, `simulatedWritePendingValues` later accepts forces for plug 1;
                // starting at 0 gives them a value from the outset.
                for (uint32_t group : {MekesVars::kAE, MekesVars::kAPI, MekesVars::kCC})
                    if (XCVSVariable* variable = plugVariable(group, plug)) {
                        variable->setFlagBits(2, 4, 3, -1);
                        variable->setValueInt(0);
                    }
                setPlugValue(MekesVars::kMAXPOW, plug, maximumPower);
            }
            if (XCVSVariable* link = findVariableByCode(MekesVars::kCONNECTION))
                link->setValueDouble(connection);
        }
    }
    setSelectionFlagBits(2, 4, 3, -1);
    return 1;
}

int XCDriverDeviceMEKES::simulatedReading() {
    if (isWritePending())
        simulatedWritePendingValues();
    {
        // The simulated values change only through forced writes: the lock
        // only tells that no reader holds them.
        CSyncLock values(&driverMutex);
        if (!values.lock(kMekesWaitForever))
            return 1;
    }
    // The time of the reading takes the driver's locks itself.
    if (getStatus() == STATUS_OK) {
        XCDateTime now;
        now.setToNowUtc();
        setLastReadingTime(now);
    }
    return 2;
}

// The first call stands in for the identification. Clearing `identifyFirst` matters, as another
// `simulatedStart` would set the values back to 0.
int XCDriverDeviceMEKES::simulatedPollStep() {
    if (identifyFirst) {
        simulatedStart();
        identifyFirst = false;
        setStatus(STATUS_OK);
        markChanged();
    }
    return simulatedReading();
}

int XCDriverDeviceMEKES::simulatedPrepareCycle() {
    if (getStatus() != STATUS_OK || identifyFirst)
        return 2;
    return simulatedReading();
}

int XCDriverDeviceMEKES::simulatedWritePendingValues() {
    CSyncLock values(&driverMutex);
    if (!values.lock(kMekesWaitForever))
        return 0;
    // Only plug 1 is served, the one plug of the simulation. The forced number, taken as an
    // integer, becomes the value directly, with no line involved.
    for (uint32_t code : {MekesVars::plugCode(MekesVars::kAE, 1), MekesVars::plugCode(MekesVars::kAPI, 1),
                          MekesVars::plugCode(MekesVars::kCC, 1)}) {
        XCVSVariable* variable = findVariableByCode(code);
        if (variable == nullptr || !variable->hasForcedValue())
            continue;
        int32_t forced = 0;
        variable->getForcedInt(forced);
        variable->setValueInt(forced);
        variable->clearForcedValue();
    }
    setPendingWrites(false);
    return 1;
}

int XCDriverDeviceMEKES::simulatedRequest(int type, XCHttpTaskProgress* progress, XmlDocument* document) {
    // As in `deviceRequest`, the default answer stands unless it is REQUEST_UNSUPPORTED for type
    // 1.
    const int answer = defaultSimulatedRequest(type);
    if (answer == REQUEST_UNSUPPORTED && type == 1)
        return simulatedReadSetup(progress, document);
    return answer;
}

int XCDriverDeviceMEKES::simulatedReadSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    return writeSimulatedSetup(progress, document);
}

// --------------------------------------------------------------- descriptions

void XCDriverDeviceMEKES::writeDescriptionXml(XCString& out) {
    XCDriverDeviceBaseCharge::writeDescriptionXml(out);
    if (getStatus() == STATUS_NOINIT)
        return;
    appendXmlDouble(out, "firmwareVersion", static_cast<double>(firmwareVersion));
    appendXmlInt(out, "plugsNumber", plugsNumber);
    out += "<plugs>";
    for (int plug = 1; plug <= plugsNumber; ++plug)
        appendXmlInt(out, "id", plug);
    out += "</plugs>";
}

void XCDriverDeviceMEKES::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    if (node == nullptr)
        return;
    // Names `XCDriverDevice` directly and so passes over the bases in between.
    XCDriverDevice::writeClientDescription(node, context, flags);
    // The direct variables need three things: bit 18 in the flags passed in, the same bit set on
    // the driver, and exactly one plug. Null flags count as not asked.
    if (flags == nullptr || (flags[0] & (1u << 18)) == 0 || !getSelectionFlags().test(18) || devicePlugs != 1)
        return;
    XCWString name;
    joinDotted(getName(), XCWString(L"TMEKES1"), name);
    node->addChild(L"directVars")->setChildText(L"TMEKES", name);
    node->addChild(L"directVarsFlags")->setChildText(L"TMEKES", L"T");
}

// ----------------------------------------------------------------- plugs

int XCDriverDeviceMEKES::getPlugState(int plug) {
    // -99 marks an invalid plug number; it is not among the states this class sets.
    return isValidPlug(plug) ? XCDriverDeviceBaseCharge::getPlugState(plug) : -99;
}

bool XCDriverDeviceMEKES::isPlugUnavailable(int index) {
    if (index < 0 || index >= kMaxPlugs)
        return true;
    if (lockedPlugValue(MekesVars::kEXIST, index + 1) == 0.0)
        return true;
    return !plugDisabled[index];
}

void XCDriverDeviceMEKES::setPlugNumber(int plug, int number) {
    if (plug >= 1 && plug <= kMaxPlugs)
        plugNumber[plug - 1] = number;
}

// Compares the previous state with the present one. In the course 8, 11, 0 the end is seen at 0,
// as 11 was left for something other than 10. A plug disabled during a charge goes from 8 straight
// to -2, which ends it too.
bool XCDriverDeviceMEKES::isChargeEnding(int plug) {
    const int previous = getPlugPrevState(plug);
    const int state = getPlugState(plug);
    return (previous == 11 && state != 10) || (previous == 8 && state == -2);
}

// Keeps WORK_STATE and the base's state in step; an unchanged state returns early. Any state but
// -1 clears the error, while -1 leaves the code that `setPlugError` has just stored.
void XCDriverDeviceMEKES::setMekesPlugState(int plug, int state) {
    if (!isValidPlug(plug) || getPlugState(plug) == state)
        return;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever))
            setPlugValue(MekesVars::kWORK_STATE, plug, state);
    }
    setPlugState(plug, state);
    if (state != -1)
        plugError[plug - 1] = 0;
}

void XCDriverDeviceMEKES::setPlugError(int plug, int code) {
    if (!isValidPlug(plug))
        return;
    // The same error again changes nothing. A different code is still stored at state -1, although
    // `setMekesPlugState` then finds the state unchanged.
    if (getPlugState(plug) == -1 && plugError[plug - 1] == code)
        return;
    plugError[plug - 1] = code;
    setMekesPlugState(plug, -1);
}

int XCDriverDeviceMEKES::getPlugError(int plug) const {
    return plug >= 1 && plug <= kMaxPlugs ? plugError[plug - 1].load() : 0;
}

void XCDriverDeviceMEKES::appendPlugHead(XCString& out, int plug) {
    // Empties `out`, so it must come first in a writer. It also indexes `plugNumber` unchecked, so
    // the caller tests the plug beforehand.
    out = "";
    wchar_t text[160];
    std::swprintf(text, 160, L"%ls.%d", getId().data(), plug);
    appendXmlText(out, "id", text);
    // Plug 1 carries the driver's bare name and plug 2 the name with .2 added, whereas the id has
    // the suffix for plug 1 as well.
    if (plug == 1)
        appendXmlWString(out, "name", getName());
    else {
        std::swprintf(text, 160, L"%ls.%d", getName().data(), plug);
        appendXmlText(out, "name", text);
    }
    appendXmlInt(out, "number", plugNumber[plug - 1]);
}

int XCDriverDeviceMEKES::writePlugInfoXmlById(XCString& out, const XCWString& plugId) {
    return writePlugInfoXml(out, mekesPlugNumber(plugId));
}

// An invalid plug gives 0 and leaves `out` untouched, as in the other three writers.
int XCDriverDeviceMEKES::writePlugInfoXml(XCString& out, int plug) {
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "chargeMode", static_cast<int>(readNamed(L"CHARGE_MODE", plug)));
    appendXmlBool(out, "hasCover", false);
    appendXmlBool(out, "hasLock", false);
    wrapXmlElement(out, "plugInfo");
    return 1;
}

int XCDriverDeviceMEKES::writePlugStateXmlById(XCString& out, const XCWString& plugId) {
    return writePlugStateXml(out, mekesPlugNumber(plugId));
}

int XCDriverDeviceMEKES::writePlugStateXml(XCString& out, int plug) {
    if (!isValidPlug(plug))
        return 0;
    // A plug without a global number gets its own number and keeps it, so the head written next
    // does not report 0.
    if (plugNumber[plug - 1] == 0)
        setPlugNumber(plug, plug);
    appendPlugHead(out, plug);
    appendXmlInt(out, "state", getPlugState(plug));
    appendXmlInt(out, "error", plugError[plug - 1]);
    appendXmlBool(out, "covered", false);
    appendXmlBool(out, "vehicleConnected", readNamed(L"CC", plug) == 1.0);
    wrapXmlElement(out, "plugState");
    return 1;
}

int XCDriverDeviceMEKES::writeChargeInfoXmlById(XCString& out, const XCWString& plugId) {
    return writeChargeInfoXml(out, mekesPlugNumber(plugId));
}

int XCDriverDeviceMEKES::writeChargeInfoXml(XCString& out, int plug) {
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "state", getPlugState(plug));
    appendXmlInt(out, "error", plugError[plug - 1]);
    appendXmlWString(out, "user", readNamedText(L"RESERVED_EX", plug));
    // The energies were scaled by 0.001 when decoded and are scaled back here: a raw 12345 is held
    // as 12.345 and given out as 12345. Power goes out as it is held.
    appendXmlDouble(out, "activeEnergy", readNamed(L"AE", plug) * 1000.0);
    appendXmlDouble(out, "partialActiveEnergy", readNamed(L"AEP", plug) * 1000.0);
    appendXmlDouble(out, "activePower", readNamed(L"API", plug));
    appendXmlDouble(out, "requestDate", readNamed(L"REQUESTDATE", plug));
    appendXmlDouble(out, "beginDate", readNamed(L"BEGINDATE", plug));
    appendXmlDouble(out, "endDate", readNamed(L"ENDDATE", plug));
    wrapXmlElement(out, "chargeInfo");
    return 1;
}

int XCDriverDeviceMEKES::writeChargeStateXmlById(XCString& out, const XCWString& plugId) {
    return writeChargeStateXml(out, mekesPlugNumber(plugId));
}

int XCDriverDeviceMEKES::writeChargeStateXml(XCString& out, int plug) {
    if (!isValidPlug(plug))
        return 0;
    appendPlugHead(out, plug);
    appendXmlInt(out, "state", getPlugState(plug));
    appendXmlInt(out, "error", plugError[plug - 1]);
    appendXmlDouble(out, "activeEnergy", readNamed(L"AE", plug) * 1000.0);
    appendXmlDouble(out, "partialActiveEnergy", readNamed(L"AEP", plug) * 1000.0);
    appendXmlDouble(out, "activePower", readNamed(L"API", plug));
    appendXmlInt(out, "limitCurrent", static_cast<int>(readNamed(L"MAXPOW", plug)));
    wrapXmlElement(out, "chargeState");
    return 1;
}

// ------------------------------------------------------------- commands

int XCDriverDeviceMEKES::enablePlugById(const XCWString& id) {
    return enablePlug(mekesPlugNumber(id));
}

// ENABLE runs the other way round: 0 enables, 1 disables. The value takes effect through
// `writePendingValues`, so the answer 0 means that the command was accepted, not that the state
// has changed.
int XCDriverDeviceMEKES::enablePlug(int plug) {
    if (!isValidPlug(plug))
        return -2;
    if (!hasNamed(L"ENABLE", plug))
        return -4;
    forceNamedDouble(L"ENABLE", plug, 0.0);
    return 0;
}

int XCDriverDeviceMEKES::disablePlugById(const XCWString& id, int mode) {
    return disablePlug(mekesPlugNumber(id), mode);
}

// A running charge is stopped first, and its answer is not looked at, so the plug is disabled
// either way. When `deferDisable` answers true, nothing is forced and the answer is 1.
int XCDriverDeviceMEKES::disablePlug(int plug, int mode) {
    if (!isValidPlug(plug))
        return -2;
    if (deferDisable(plug, mode))
        return 1;
    if (getPlugState(plug) == 8)
        stopCharge(plug, 7);
    if (!hasNamed(L"ENABLE", plug))
        return -4;
    forceNamedDouble(L"ENABLE", plug, 1.0);
    return 0;
}

int XCDriverDeviceMEKES::resetPlugById(const XCWString& id) {
    return resetPlug(mekesPlugNumber(id));
}

// A charge that cannot be stopped ends the reset with the code from `stopCharge`. ENABLE is set
// directly and not forced, so it counts at once.
int XCDriverDeviceMEKES::resetPlug(int plug) {
    if (!isValidPlug(plug))
        return -2;
    if (getPlugState(plug) == 8) {
        const int stopped = stopCharge(plug, 5);
        if (stopped < 0)
            return stopped;
    }
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kMekesWaitForever))
            setPlugValue(MekesVars::kENABLE, plug, 0.0);
    }
    setMekesPlugState(plug, 0);
    // The base's reset of the plug asked for, not of its global number.
    return XCDriverDeviceBaseCharge::resetPlug(plug);
}

// Takes the last eight characters as upper-case hexadecimal digits: A is 65 - 55 = 10 and 0 is 48
// - 48 = 0, so 1F gives 1 * 16 + 15 = 31. Tags that differ only further in front give the same
// number, and an empty tag gives 0.
double XCDriverDeviceMEKES::tagNumber(const XCWString& tag) {
    const size_t length = tag.length();
    const size_t first = length > 8 ? length - 8 : 0;
    double number = 0.0;
    for (size_t k = first; k < length; ++k) {
        const int c = static_cast<int>(tag.data()[k]);
        number = number * 16.0 + (c > 64 ? c - 55 : c - 48);
    }
    return number;
}

int XCDriverDeviceMEKES::reservePlugForTagById(const XCWString& id, const XCWString& tag) {
    return reservePlugForTag(mekesPlugNumber(id), tag, 0);
}

// Takes a plug in state 0, switches its output and pair switch on and stores the tag both as
// number and as text. -2 refuses the plug; -4 reports a missing variable or a failed force. 0
// means that the values are set, not that the device has switched.
int XCDriverDeviceMEKES::reservePlugForTag(int plug, const XCWString& tag, int extra) {
    if (!isValidPlug(plug) || getPlugState(plug) != 0)
        return -2;
    const int pair = switchOfPlug(plug);
    // Every variable the command forces must be there before any is forced.
    if (!hasNamed(L"DO", plug) || !hasNamed(L"RESERVED", plug) || !hasNamed(L"RESERVED_EX", plug) ||
        !hasNamed(L"ONOFF", pair))
        return -4;
    XCValue text;
    text.setWString(tag.data());
    if (!forceNamedDouble(L"DO", plug, 1.0) || !forceNamedDouble(L"RESERVED", plug, tagNumber(tag)) ||
        !forceNamed(L"RESERVED_EX", plug, text) || !forceNamedDouble(L"ONOFF", pair, 1.0))
        return -4;
    return 0;
}

int XCDriverDeviceMEKES::stopChargeById(const XCWString& id, int reason) {
    return stopCharge(mekesPlugNumber(id), reason);
}

// Sets the four variables of `reservePlugForTag` back to 0 or empty. 3 tells that there was
// nothing to stop; as it is positive, `resetPlug`, which gives up on negative answers, carries on.
int XCDriverDeviceMEKES::stopCharge(int plug, int reason) {
    if (!isValidPlug(plug))
        return -2;
    if (!isPlugBusy(plug))
        return 3;
    const int pair = switchOfPlug(plug);
    if (!hasNamed(L"DO", plug) || !hasNamed(L"RESERVED", plug) || !hasNamed(L"RESERVED_EX", plug) ||
        !hasNamed(L"ONOFF", pair))
        return -4;
    XCValue empty;
    empty.setEmptyWString();
    // DO at 0 leads to the switch-off branch of `writePendingValues`, which sets the end date and
    // writes the charge record.
    if (!forceNamedDouble(L"DO", plug, 0.0) || !forceNamedDouble(L"RESERVED", plug, 0.0) ||
        !forceNamed(L"RESERVED_EX", plug, empty) || !forceNamedDouble(L"ONOFF", pair, 0.0))
        return -4;
    return 0;
}

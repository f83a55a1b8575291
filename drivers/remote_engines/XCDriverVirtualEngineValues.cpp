// The remote values and commands of a remote engine driver, and the import
// of its local variables.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <vector>

#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/TextXml.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariableNames.h"
#include "model/variables/XCVSVariableRemote.h"
#include "model/variables/XCVSVariableTransparent.h"

namespace {

const int32_t kEngineUnitDateTime = 13;

XCVSVariableRemote* engineRemoteOf(XCVSVariable* variable) {
    if (variable == nullptr)
        return nullptr;
    if (variable->isTransparent()) {
        auto* transparent = dynamic_cast<XCVSVariableTransparent*>(variable);
        variable = transparent != nullptr ? transparent->getWrapped() : nullptr;
        if (variable == nullptr)
            return nullptr;
    }
    return variable->getKind() == 3 ? dynamic_cast<XCVSVariableRemote*>(variable) : nullptr;
}

bool engineIsWanted(const XCVSVariableRemote* variable, uint32_t now) {
    if (!variable->hasFlag(2) && !variable->hasFlag(4))
        return false;
    const uint32_t tick = variable->getLastAccessTick();
    return tick != 0 && now - tick <= XCDriverVirtualEngine::kWantedWindowMs;
}

bool engineValuesSuccess(int status) {
    return status >= 200 && status < 300;
}

XCWString engineValuesText(const XmlNode* node, const wchar_t* name) {
    XCWString out;
    node->getChildText(out, name, L"");
    return out;
}

// The data-file kinds a variable with these selection bits is downloaded
// into.
std::vector<int> engineDownloadKinds(const XCVSFlagSet& flags, bool eventVariable) {
    std::vector<int> kinds;
    if (flags.test(19))
        kinds.push_back(5);
    else if (flags.test(20))
        kinds.push_back(8);
    else if (flags.test(5) || flags.test(6))
        kinds.push_back(0);
    if (eventVariable && (flags.test(5) || flags.test(6)))
        kinds.push_back(11);
    if (flags.test(18))
        kinds.push_back(14);
    if (flags.test(12))
        kinds.push_back(13);
    if (flags.test(32))
        kinds.push_back(19);
    if (flags.test(10) || flags.test(16))
        kinds.push_back(1);
    return kinds;
}

} // namespace

// ------------------------------------------------------------ local reads

void XCDriverVirtualEngine::touchVariable(XCVSVariable* variable) {
    if (variable == nullptr)
        return;
    uint32_t now = getTickCountMs();
    if (now == 0)
        now = 1; // 0 means "never read"
    lastActivityTick.store(now);
    if (XCVSVariableRemote* remote = engineRemoteOf(variable)) {
        const bool wanted = engineIsWanted(remote, now);
        // A first read marks its whole device wanted in one step, this
        // variable with it: a step of the worker between the two would ask
        // for this variable alone, and the rest of the device, wanted by
        // then, would no longer wait for its first value.
        if (!wanted && (remote->hasFlag(2) || remote->hasFlag(4)))
            awaitFirstValue(remote);
        remote->setLastAccessTick(now);
        return;
    }
    if (variable->isTransparent() || deviceEmbedded.isEmpty())
        return;
    // A variable of the driver's own keeps the same-named variable of the
    // remote server's own device polled.
    XCWString name = deviceEmbedded;
    name += L".";
    name += variable->getName();
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    if (XCVSVariableRemote* remote = engineRemoteOf(findVariable(name.data())))
        remote->setLastAccessTick(now);
}

bool XCDriverVirtualEngine::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return false;
    const bool found = XCDriverDeviceBaseHttp::getVariableHandle(name, handle);
    releaseUse();
    return found;
}

// A rebuild of the mirror replaces every variable while it holds all use
// permits: a read by handle holds one from the look-up to the end of the
// read, so it never meets a variable that is being deleted.
int XCDriverVirtualEngine::getVariableStatusByHandle(VariableHandle handle) {
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return 0;
    const int status = getVariableStatus(findVariableByHandle(handle));
    releaseUse();
    return status;
}

bool XCDriverVirtualEngine::isFreshValue(const XCVSVariableRemote* variable, uint32_t now) {
    const uint32_t stamp = static_cast<uint32_t>(variable->getUpdateStamp());
    return stamp != 0 && now - stamp <= kWantedWindowMs;
}

void XCDriverVirtualEngine::notifyValuesRound() {
    std::lock_guard<std::mutex> hold(valuesRoundMutex);
    valuesRound.notify_all();
}

void XCDriverVirtualEngine::awaitFirstValue(XCVSVariableRemote* remote) {
    const uint32_t now = getTickCountMs() | 1;
    // The rest of the device is likely read next (a page, a device's
    // values): one request brings it all.
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        XCWString prefix = remote->getDevice();
        prefix += L".";
        for (auto it = remoteVariables.lower_bound(prefix);
             it != remoteVariables.end() &&
             std::wcsncmp(it->first.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0;
             ++it)
            for (XCVSVariableRemote* variable : it->second)
                if (variable->getLastAccessTick() == 0 ||
                    now - variable->getLastAccessTick() > kWantedWindowMs)
                    variable->setLastAccessTick(now);
    }
    demandPending.store(true);
    // Only while the remote server answers (or is first asked, after a
    // start) is a value on its way; the worker thread itself never waits
    // for itself.
    const auto answering = [this] { return isRemoteAnswering() && threadState.load() == ThreadRunning; };
    if (!answering() || workerThreadHandle.isCallingThread())
        return;
    std::unique_lock<std::mutex> hold(valuesRoundMutex);
    valuesRound.wait_for(hold, std::chrono::milliseconds(firstReadWaitMs()),
                         [&] { return isFreshValue(remote, getTickCountMs()) || !answering(); });
}

bool XCDriverVirtualEngine::setStatus(int status) {
    const bool set = XCDriverDeviceBaseHttp::setStatus(status);
    statusUntold.store(status == STATUS_NOINIT);
    return set;
}

bool XCDriverVirtualEngine::isMirroredOwn(const XCVSVariableRemote* remote, const wchar_t* name) {
    if (remote == nullptr)
        return false;
    XCWString own = remote->getDevice();
    own += L".";
    own += name;
    return remote->getName() == own;
}

XCVSVariable* XCDriverVirtualEngine::unreachedStatusOf(const XCVSVariableRemote* remote) {
    // While the remote server is out of reach (timed out, refusing, not
    // reached yet), a remote device's status is the driver's: never no
    // status at all. While it is taken for answering but has not answered
    // the device's status lately (it may be hanging, not yet timed out, or
    // its first round after a refusal or a pause is on its way), the
    // device keeps the status it last gave, as its last reading time is
    // kept: the driver's own status says nothing of the device then, and a
    // device that did not answer is never shown answering. Only a status
    // never read is the driver's then.
    if (!isMirroredOwn(remote, L"STATUS"))
        return nullptr;
    if (isRemoteAnswering() && remote->getUpdateStamp() != 0)
        return nullptr;
    return findVariableByCode(kCodeStatus);
}

bool XCDriverVirtualEngine::isStaleValue(const XCVSVariableRemote* remote) {
    if (remote == nullptr)
        return false;
    // The time of the device's last reading is when it was last read,
    // whenever it is asked: kept once read. So is the device's status
    // while the remote server answers (unreachedStatusOf).
    if (isMirroredOwn(remote, L"VDTTM") || isMirroredOwn(remote, L"STATUS"))
        return remote->getUpdateStamp() == 0;
    return !isFreshValue(remote, getTickCountMs());
}

bool XCDriverVirtualEngine::getVariableCodes(std::vector<uint32_t>& codes) {
    codes.clear();
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    for (auto& entry : *variables)
        if (entry.first != kCodeStatus && entry.first != kCodeLastReadingTime &&
            !isMirroredOwn(engineRemoteOf(entry.second), L"VDTTM"))
            codes.push_back(entry.first);
    // None listed is nothing to invalidate (an empty list would be all).
    return !codes.empty();
}

int XCDriverVirtualEngine::getVariableStatus(XCVSVariable* variable) {
    if (variable == nullptr)
        return 0;
    touchVariable(variable);
    // A value the remote server did not answer lately is no value: the
    // building server may have changed it or gone away meanwhile.
    XCVSVariableRemote* remote = engineRemoteOf(variable);
    // The driver's own status, and a remote device's that stands for it,
    // is no value before an exchange has told it: nothing of the remote
    // server is known then, and 4 is no state of that server's.
    if (XCVSVariable* status = unreachedStatusOf(remote))
        return statusUntold.load() ? 0 : XCDriverDeviceBaseHttp::getVariableStatus(status);
    if (remote == nullptr && variable->getCode() == kCodeStatus && statusUntold.load())
        return 0;
    if (isStaleValue(remote))
        return 0;
    return XCDriverDeviceBaseHttp::getVariableStatus(variable);
}

bool XCDriverVirtualEngine::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return false;
    const bool read = getVariableValue(findVariableByHandle(handle), out);
    releaseUse();
    return read;
}

bool XCDriverVirtualEngine::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (variable == nullptr)
        return false;
    touchVariable(variable);
    XCVSVariableRemote* remote = engineRemoteOf(variable);
    const bool ownStatus = remote == nullptr && variable->getCode() == kCodeStatus;
    XCVSVariable* status = unreachedStatusOf(remote);
    if ((status != nullptr || ownStatus) && statusUntold.load()) {
        out = XCValue();
        return false;
    }
    if (status != nullptr)
        return XCDriverDeviceBaseHttp::getVariableValue(status, out);
    if (isStaleValue(remote)) {
        out = XCValue();
        return false;
    }
    return XCDriverDeviceBaseHttp::getVariableValue(variable, out);
}

bool XCDriverVirtualEngine::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return false;
    const bool read = readVariableInfo(handle, out);
    // The name and the description point into the variable, which a
    // rebuild deletes once the use is given back: the information keeps
    // copies of them.
    if (read)
        out.keepTexts();
    releaseUse();
    return read;
}

bool XCDriverVirtualEngine::readVariableInfo(VariableHandle handle, VariableInfo& out) {
    if (!hasVariableHandle(handle) || !XCDriverDeviceBaseHttp::getVariableInfoByHandle(handle, out))
        return false;
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    if (XCVSVariableRemote* remote = engineRemoteOf(findVariableByHandle(handle))) {
        const auto found = remoteRecordPeriods.find(remote->getDevice());
        if (found != remoteRecordPeriods.end())
            out.storePeriodSeconds = found->second;
    }
    return true;
}

bool XCDriverVirtualEngine::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    if (!getVariableInfoByHandle(handle, out))
        return false;
    // The remote server's own range and options of the variable, as it
    // answered them when the mirror was made; none where it gave none (an
    // older mirror): no made-up range a client would draw a scale from.
    out.maximum = DBL_MAX;
    out.minimum = DBL_MIN;
    out.enumTexts.clear();
    out.enumValues.clear();
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return true;
    const auto found = mirroredRanges.find(XCWString(out.name != nullptr ? out.name : L""));
    if (found == mirroredRanges.end())
        return true;
    const MirroredRange& range = found->second;
    if (range.hasMaximum)
        out.maximum = range.maximum;
    if (range.hasMinimum)
        out.minimum = range.minimum;
    out.enumTexts = range.enumTexts;
    out.enumValues = range.enumValues;
    return true;
}

void XCDriverVirtualEngine::importRange(const XCWString& id, const XmlNode* element) {
    const XmlNode* info = element->findNode(L"valueInfo");
    if (info == nullptr)
        return;
    MirroredRange range;
    double number = 0;
    if (remoteNumber(engineValuesText(info, L"max"), number)) {
        range.hasMaximum = true;
        range.maximum = number;
    }
    if (remoteNumber(engineValuesText(info, L"min"), number)) {
        range.hasMinimum = true;
        range.minimum = number;
    }
    if (const XmlNode* options = info->findNode(L"options"))
        for (auto it = options->childrenBegin(); it != options->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"option") || !remoteNumber(engineValuesText(*it, L"value"), number))
                continue;
            XCString text;
            wideToUtf8(text, engineValuesText(*it, L"xmlValue"));
            range.enumTexts.push_back(text);
            range.enumValues.push_back(static_cast<int32_t>(number));
        }
    mirroredRanges[id] = range;
}

// ------------------------------------------------------------ values

bool XCDriverVirtualEngine::buildValuesRequest(XCString& path) {
    path = XCString("/services/user/values.xml");
    bool found = false;
    const uint32_t now = getTickCountMs();
    const int32_t limit = maxRequestLength();
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    while (pollCursor != remoteVariables.end() && path.length() < limit) {
        for (XCVSVariableRemote* variable : pollCursor->second) {
            if (engineIsWanted(variable, now)) {
                path.appendChars("?var=");
                appendEncoded(path, pollCursor->first);
                found = true;
                break;
            }
        }
        ++pollCursor;
    }
    return found;
}

void XCDriverVirtualEngine::parseValuesAnswer(const XmlDocument& answer) {
    const XmlNode* root = answer.getRoot();
    if (root == nullptr)
        return;
    const int32_t stamp = static_cast<int32_t>(getTickCountMs() | 1);
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (auto child = root->childrenBegin(); child != root->childrenEnd(); ++child) {
        const auto entry = remoteVariables.find(engineValuesText(*child, L"id"));
        if (entry == remoteVariables.end())
            continue;
        const XCWString value = engineValuesText(*child, L"value");
        const XmlNode* text = (*child)->findNode(L"textValue");
        for (XCVSVariableRemote* variable : entry->second) {
            const XCVSValueInfo* info = variable->getValueInfoConst();
            if (info != nullptr && info->getUnits() == kEngineUnitDateTime) {
                XCDateTime date;
                // A date that does not parse leaves the value, which then
                // ages like one nobody answered.
                if (!parseDateTimeCompact(value.data() ? value.data() : L"", date))
                    continue;
                variable->setValueDouble(date.toUnixTime());
            } else if (text != nullptr) {
                variable->setValueWText(text->getText());
            } else {
                double number = 0.0;
                // "-" is the remote server's own invalid value; a text that is
                // no number is no value either.
                if (!value.equals(L"-") && remoteNumber(value, number))
                    variable->setValueDouble(number);
                else
                    variable->invalidateValue();
            }
            variable->setUpdateStamp(stamp);
        }
    }
}

void XCDriverVirtualEngine::keepLastReadingsInAux() {
    XmlDocument scratch;
    XmlNode* readings = scratch.createRoot(L"lastReadings");
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        for (const auto& entry : remoteVariables)
            for (XCVSVariableRemote* variable : entry.second) {
                double time = 0;
                // Only a time the remote server gave (or one kept from it).
                if (!isMirroredOwn(variable, L"VDTTM") || variable->getUpdateStamp() == 0 ||
                    variable->getValueStatus() == 0)
                    continue;
                variable->getValueDouble(time);
                wchar_t text[48];
                std::swprintf(text, 48, L"%.3f", time);
                XmlNode* reading = readings->addChild(L"reading");
                reading->setChildText(L"id", entry.first);
                reading->setChildText(L"time", text);
                break;
            }
    }
    // None read yet and none kept: nothing to write.
    const XmlNode* root = auxDoc.getRoot();
    if (!readings->hasChildren() && (root == nullptr || root->findNode(L"lastReadings") == nullptr))
        return;
    keepTreeInAux(L"lastReadings", *readings);
}

void XCDriverVirtualEngine::keepLastReadingsWhenDue() {
    // The times no longer change once the remote server stops answering:
    // kept then, so that even a central that ends without order keeps
    // them; while it answers, at most every kLastReadingsKeepMs (they
    // change at every reading, and each keeping writes the whole file).
    const bool answering = isRemoteAnswering();
    const bool wentAway = lastReadingsAnswering && !answering;
    lastReadingsAnswering = answering;
    const uint32_t now = getTickCountMs();
    if (!wentAway && tickDiffMs(now, lastReadingsKeptTick) < static_cast<int32_t>(kLastReadingsKeepMs))
        return;
    lastReadingsKeptTick = now;
    keepLastReadingsInAux();
}

void XCDriverVirtualEngine::restoreLastReadingsLocked() {
    const XmlNode* root = auxDoc.getRoot();
    const XmlNode* readings = root != nullptr ? root->findNode(L"lastReadings") : nullptr;
    if (readings == nullptr)
        return;
    // Marked read long ago: kept, as a time once read is, but never fresh,
    // so a reader waiting for the remote server's first answer still waits.
    const int32_t aged = static_cast<int32_t>((getTickCountMs() - kWantedWindowMs - 1) | 1);
    for (auto it = readings->childrenBegin(); it != readings->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"reading"))
            continue;
        const auto entry = remoteVariables.find(engineValuesText(*it, L"id"));
        double time = 0;
        if (entry == remoteVariables.end() || !remoteNumber(engineValuesText(*it, L"time"), time))
            continue;
        for (XCVSVariableRemote* variable : entry->second) {
            // A time read since is newer than the kept one.
            if (!isMirroredOwn(variable, L"VDTTM") || variable->getValueStatus() != 0)
                continue;
            variable->setValueDouble(time);
            variable->setUpdateStamp(aged);
        }
    }
}

namespace {

// The remote device of a mirrored variable: its remote name up to the dot.
XCWString remoteDeviceOf(const XCVSVariableRemote* variable) {
    XCWString device;
    const int dot = variable->getRemoteName().find(L".");
    if (dot > 0)
        device.assignLeft(variable->getRemoteName(), dot);
    return device;
}

} // namespace

void XCDriverVirtualEngine::dueReadBack(const XCWString& device) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    ++readBackDevices[device];
    // The value read before the command is no longer known to hold: it is
    // shown as no value until the remote server answers it again. The time
    // of the device's last reading still holds: it is kept.
    for (auto& entry : remoteVariables)
        for (XCVSVariableRemote* variable : entry.second)
            if (remoteDeviceOf(variable).equals(device.data()) && !isMirroredOwn(variable, L"VDTTM"))
                variable->setUpdateStamp(0);
}

void XCDriverVirtualEngine::forgetMirroredValues() {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (auto& entry : remoteVariables)
        for (XCVSVariableRemote* variable : entry.second)
            if (!isMirroredOwn(variable, L"VDTTM") && !isMirroredOwn(variable, L"STATUS"))
                variable->setUpdateStamp(0);
}

bool XCDriverVirtualEngine::readBackUnknownOutcomes() {
    std::map<XCWString, uint64_t> devices;
    std::vector<XCString> paths;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable") || readBackDevices.empty())
            return true;
        devices = readBackDevices;
        const int32_t limit = maxRequestLength();
        for (auto& entry : remoteVariables) {
            const bool due =
                std::any_of(entry.second.begin(), entry.second.end(),
                            [&](XCVSVariableRemote* v) { return devices.count(remoteDeviceOf(v)) != 0; });
            if (!due)
                continue;
            if (paths.empty() || paths.back().length() >= limit)
                paths.push_back(XCString("/services/user/values.xml"));
            paths.back().appendChars("?var=");
            appendEncoded(paths.back(), entry.first);
        }
    }
    for (const XCString& path : paths) {
        XmlDocument answer;
        if (getXml(path, &answer) != 200) {
            ++errorCount;
            return false;
        }
        parseValuesAnswer(answer);
    }
    CSyncLock lock(&driverMutex);
    if (lockOrReport(lock, L"variable"))
        for (const auto& device : devices) {
            const auto due = readBackDevices.find(device.first);
            if (due != readBackDevices.end() && due->second == device.second)
                readBackDevices.erase(due);
        }
    return true;
}

// ------------------------------------------------------------ commands

void XCDriverVirtualEngine::buildForceDocument(const std::vector<SForcedValue>& group,
                                               XmlDocument& document) {
    XmlNode* root = document.createRoot(L"forceVariables");
    for (const SForcedValue& forced : group) {
        XmlNode* entry = root->addChild(L"forceVar");
        entry->setChildText(L"forceName", forced.remoteId);
        entry->setChildText(L"forceValue", forced.value);
    }
}

bool XCDriverVirtualEngine::clearForcedValues(const std::vector<SForcedValue>& group) {
    bool cleared = true;
    for (const SForcedValue& forced : group) {
        XCWString now;
        if (forced.variable->hasForcedValue() &&
            forced.variable->getForcedWText(now).equals(forced.value.data()))
            forced.variable->clearForcedValue();
        else
            cleared = false;
    }
    return cleared;
}

bool XCDriverVirtualEngine::sendForcedVariables() {
    // The flag is lowered before the values are taken: a value forced while
    // they go raises it again and is sent in the next round.
    setPendingWrites(false);
    std::map<XCWString, std::vector<SForcedValue>> groups;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable")) {
            setPendingWrites(true);
            return false;
        }
        for (auto& entry : remoteVariables) {
            for (XCVSVariableRemote* variable : entry.second) {
                if (!variable->hasForcedValue())
                    continue;
                const int dot = variable->getRemoteName().find(L".");
                XCWString device;
                if (dot > 0)
                    device.assignLeft(variable->getRemoteName(), dot);
                SForcedValue forced{variable, variable->getRemoteName(), XCWString()};
                variable->getForcedWText(forced.value);
                groups[device].push_back(forced);
            }
        }
    }
    // The PUTs go out without the driver mutex, so local reads never wait
    // for the remote server.
    bool result = true;
    for (auto& group : groups) {
        XmlDocument document;
        buildForceDocument(group.second, document);
        XCString path("/services/devices/forceVariables.xml?id=");
        appendEncoded(path, group.first);
        const int status = putXml(path, &document);
        // A success delivers the values; a refusal (4xx) would be refused
        // again, so they are dropped and logged. Without an answer or on a
        // server error they stay and go again.
        const bool delivered = engineValuesSuccess(status);
        const bool refused = status >= 400 && status < 500;
        if (refused)
            logMessage(LogWarning, L"Driver '%ls': the remote server refused the forced values of '%ls' (%d)",
                       getName().data(), group.first.data(), status);
        if (!delivered && !refused) {
            result = false;
            continue;
        }
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable") || !clearForcedValues(group.second))
            result = false;
    }
    if (!result)
        setPendingWrites(true);
    return result;
}

int XCDriverVirtualEngine::forwardForcedValues(const std::vector<std::pair<XCWString, XCWString>>& forced,
                                               XCString& words, std::vector<XCWString>& made) {
    made.clear();
    // One group per remote device, in the order the request names them,
    // with the request's names of its values.
    struct Group {
        XCWString device;
        std::vector<SForcedValue> values;
        std::vector<XCWString> asked;
    };
    std::vector<Group> groups;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return 0;
        // A variable is named after the driver's name or its id, as a
        // reference binds it.
        XCWString byName = getName();
        byName += L".";
        XCWString byId = getId();
        byId += L".";
        const auto prefixed = [](const XCWString& name, const XCWString& prefix) {
            return prefix.length() > 1 && name.length() > prefix.length() &&
                   std::wcsncmp(name.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0;
        };
        for (const auto& entry : forced) {
            const XCWString& name = entry.first;
            const XCWString* prefix = prefixed(name, byName) ? &byName
                                      : prefixed(name, byId) ? &byId
                                                             : nullptr;
            if (prefix == nullptr)
                return -1;
            XCWString local;
            local.assignTail(name, prefix->length());
            const auto found = remoteVariables.find(local);
            if (found == remoteVariables.end() || found->second.empty() || found->second.front() == nullptr)
                return -1;
            const XCWString& remoteName = found->second.front()->getRemoteName();
            const int dot = remoteName.find(L".");
            XCWString device;
            if (dot > 0)
                device.assignLeft(remoteName, dot);
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group& g) { return g.device.equals(device.data()); });
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{device, {}, {}});
            group->values.push_back(SForcedValue{found->second.front(), remoteName, entry.second});
            group->asked.push_back(name);
        }
    }
    // A building known not to answer is sent nothing.
    if (getStatus() == STATUS_TIMEOUT)
        return kForwardUnanswered;
    // The PUTs go out without the driver mutex; the first one that is not
    // delivered ends the forwarding with its status and words.
    for (const Group& group : groups) {
        XmlDocument document;
        buildForceDocument(group.values, document);
        XCString text;
        document.toString(text, true);
        XCString path("/services/devices/forceVariables.xml?id=");
        appendEncoded(path, group.device);
        const int status = forwardOutcome(
            httpPutStatus(address, port, path, user, password, text.data(), text.length(), words));
        if (!engineValuesSuccess(status)) {
            if (status == kForwardUnknown)
                dueReadBack(group.device);
            if (status >= 400 && status < 500)
                logMessage(LogWarning,
                           L"Driver '%ls': the remote server refused the forced values of '%ls' (%d)",
                           getName().data(), group.device.data(), status);
            return status;
        }
        made.insert(made.end(), group.asked.begin(), group.asked.end());
    }
    words.assign("");
    return 204;
}

bool XCDriverVirtualEngine::resetVariable(VariableHandle handle) {
    XCWString remoteId;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return false;
        XCVSVariable* variable = findVariableByHandle(handle);
        if (variable == nullptr)
            return false;
        if (variable->getKind() != 3)
            return variable->invalidateValue();
        remoteId = variable->getName();
    }
    XmlDocument document;
    document.createRoot(L"resetValues")->setChildText(L"id", remoteId);
    return engineValuesSuccess(putXml(XCString("/services/values/resetValues.xml"), &document));
}

int XCDriverVirtualEngine::forwardResets(const std::vector<VariableHandle>& handles, XCString& words) {
    XmlDocument document;
    XmlNode* root = document.createRoot(L"resetValues");
    std::set<XCWString> devices;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return 0;
        for (VariableHandle handle : handles) {
            // A variable of the driver's own is reset here, not forwarded.
            XCVSVariable* variable = findVariableByHandle(handle);
            if (variable == nullptr || variable->getKind() != 3)
                return -1;
            root->addChild(L"id")->setText(variable->getName());
            if (const XCVSVariableRemote* remote = engineRemoteOf(variable))
                devices.insert(remoteDeviceOf(remote));
        }
    }
    if (!root->hasChildren())
        return -1;
    if (getStatus() == STATUS_TIMEOUT)
        return kForwardUnanswered;
    XCString text;
    document.toString(text, true);
    const int status =
        forwardOutcome(httpPutStatus(address, port, XCString("/services/values/resetValues.xml"), user,
                                     password, text.data(), text.length(), words));
    if (engineValuesSuccess(status)) {
        words.assign("");
        return 204;
    }
    if (status == kForwardUnknown)
        for (const XCWString& device : devices)
            dueReadBack(device);
    if (status >= 400 && status < 500)
        logMessage(LogWarning, L"Driver '%ls': the remote server refused the reset (%d)", getName().data(),
                   status);
    return status;
}

int XCDriverVirtualEngine::forwardWriteSetup(const std::vector<XCWString>& parameters, XmlDocument* document,
                                             const XCWString& qualifiedId) {
    const int dot = qualifiedId.find(L".");
    if (dot < 1)
        return 0;
    XCWString device;
    device.assignTail(qualifiedId, dot + 1);
    XCString path("/services/devices/writeSetup.xml?id=");
    appendEncoded(path, device);
    for (const XCWString& parameter : parameters) {
        // A parameter is a "name=value" pair: each side is encoded, so it
        // cannot add parameters of its own.
        path.appendChar('&');
        const int equals = parameter.find(L"=");
        if (equals < 0) {
            appendEncoded(path, parameter);
            continue;
        }
        XCWString name, value;
        name.assignLeft(parameter, equals);
        value.assignTail(parameter, equals + 1);
        appendEncoded(path, name);
        path.appendChar('=');
        appendEncoded(path, value);
    }
    return putXml(path, document);
}

void XCDriverVirtualEngine::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (auto& entry : remoteVariables) {
        for (XCVSVariableRemote* variable : entry.second) {
            const XmlNode* unit = nullptr;
            for (auto it = units->childrenBegin(); it != units->childrenEnd() && unit == nullptr; ++it)
                if ((*it)->getName().equals(L"unit") && engineValuesText(*it, L"name") == variable->getName())
                    unit = *it;
            const XCVSValueInfo* info = variable->getValueInfoConst();
            if (unit == nullptr && info != nullptr) {
                XCWString group;
                magnitudeGroupName(group, info->getUnits());
                for (auto it = units->childrenBegin(); it != units->childrenEnd() && unit == nullptr; ++it)
                    if ((*it)->getName().equals(L"unit") && engineValuesText(*it, L"name") == group)
                        unit = *it;
            }
            if (unit != nullptr)
                variable->setDisplayFormat(unit->getChildInt(L"factor", 500),
                                           unit->getChildInt(L"decimals", 500));
            else if (info != nullptr)
                variable->setDisplayFormat(info->getUnitsFactor(), shownDecimals(*variable));
        }
    }
}

int32_t XCDriverVirtualEngine::shownDecimals(const XCVSVariableRemote& variable) {
    const XCVSValueInfo* info = variable.getValueInfoConst();
    const int32_t shown = variable.getShownDecimals();
    if (shown != 500 || info == nullptr)
        return shown;
    return info->getDecimals();
}

void XCDriverVirtualEngine::applyMirroredDisplayFormats() {
    getVariables()->applyDisplayFormats();
    for (auto& entry : remoteVariables)
        for (XCVSVariableRemote* variable : entry.second)
            if (const XCVSValueInfo* info = variable->getValueInfoConst())
                variable->setDisplayFormat(info->getUnitsFactor(), shownDecimals(*variable));
}

// ------------------------------------------------------------ import

int XCDriverVirtualEngine::findDownloadItem(const XCWString& device, int kind) const {
    for (size_t i = 0; i < downloadItems.size(); ++i)
        if (downloadItems[i].kind == kind && downloadItems[i].device == device)
            return static_cast<int>(i);
    return -1;
}

bool XCDriverVirtualEngine::importVariable(const XmlNode* element) {
    if (element == nullptr || !element->getName().equals(L"variable"))
        return false;
    const XCWString id = engineValuesText(element, L"id");
    if (id.isEmpty())
        return false;
    const bool eventVariable = id.find(L"R$EVE") >= 0;
    const int32_t unit = unitCodeFromToken(engineValuesText(element, L"units"));
    const int32_t unitsFactor = element->getChildInt(L"unitsFactor", 0);
    const int32_t storeCode = element->getChildInt(L"varCode", 0);
    const int32_t decimals = element->getChildInt(L"precision", 0);
    // An empty or missing "displayPrecision": the remote server gave none.
    const int32_t shown = engineValuesText(element, L"displayPrecision").isEmpty()
                              ? 500
                              : element->getChildInt(L"displayPrecision", 500);
    const bool stored = engineValuesText(element, L"save").equals(L"T");
    int32_t aggregation = aggregationFromName(engineValuesText(element, L"sampleMode"));
    if (aggregation == 0) {
        logMessage(LogErr, L"Detected variable '%ls' with NONE 'sampleMode' info! Setting 'AVG'...",
                   id.data());
        aggregation = 3;
    }
    int32_t type = typeCodeFromName(engineValuesText(element, L"varType"));
    if (type == 0)
        type = 0x1008;
    XCWString displayName = engineValuesText(element, L"name");
    // "$EVE" and the two characters after it are a mirror's mark.
    if (displayName.length() >= 4 && std::wcsncmp(displayName.data(), L"$EVE", 4) == 0) {
        XCWString rest;
        if (displayName.length() > 6)
            rest.assignTail(displayName, 6);
        displayName = rest;
    }
    XCString useText;
    {
        XCString utf8;
        wideToUtf8(utf8, displayName);
        makeTextXml(useText, utf8.data() ? utf8.data() : "", static_cast<const char*>(nullptr));
    }

    XCDriverVars* table = getVariables();
    auto* variable =
        new XCVSVariableRemote(id.data(), static_cast<uint32_t>(table->variableCount()), nullptr);
    const XCWString description = engineValuesText(element, L"description");
    variable->setDescription(description.data());
    variable->setRemoteName(id.data());
    variable->setShownDecimals(shown);
    variable->createValueInfo(type, aggregation, unit, unitsFactor, decimals, XCVSFlagSet());
    variable->setUseInfo(useText.data(), XCVSFlagSet(), -500, 500);
    if (stored)
        variable->setStoreInfo(-8, storeCode);
    static const struct {
        const wchar_t* name;
        int bit;
    } kFlags[] = {{L"hasEvent", 2},  {L"hasForced", 3},  {L"hasScada", 4}, {L"hasReport", 5},
                  {L"hasGSTD", 6},   {L"hasGDEVQ", 10},  {L"hasTEVE", 12}, {L"hasTCLW", 14},
                  {L"hasGXFO3", 16}, {L"hasTMEKES", 18}, {L"hasWATT", 19}, {L"hasCLW", 20},
                  {L"hasTCPLC", 24}, {L"hasTLOG", 32}};
    XCVSFlagSet flags;
    for (const auto& flag : kFlags)
        if (engineValuesText(element, flag.name).equals(L"T"))
            flags.set(static_cast<size_t>(flag.bit));
    variable->setFlags(flags);
    variable->setDisplayFormat(unitsFactor, 3);
    if (!table->insertVariable(variable)) {
        delete variable;
        return false;
    }
    remoteVariables[id].push_back(variable);
    importRange(id, element);
    setSelectionFlags(getSelectionFlags() | flags);

    XCWString device;
    const int first = id.find(L".");
    if (first > 0)
        device.assignLeft(id, first);
    if (eventVariable) {
        int last = -1;
        for (int i = id.length() - 1; i >= 0 && last < 0; --i)
            if (id.data()[i] == L'.')
                last = i;
        if (last > 0)
            device.assignLeft(id, last);
    }
    variable->setDevice(device.data());

    for (int kind : engineDownloadKinds(flags, eventVariable)) {
        const int found = findDownloadItem(device, kind);
        if (found >= 0) {
            downloadItems[static_cast<size_t>(found)].variables[id].push_back(variable);
            continue;
        }
        DownloadItem item;
        item.span = XCTimeSpan(0, 0, recordsDownloadSpan(), 0, 0, 0);
        item.nextDownload.setToNowUtc();
        item.nextDownload.truncateToPeriod(item.span);
        item.device = device;
        item.variables[id].push_back(variable);
        item.kind = kind;
        downloadItems.push_back(item);
        // Its records are said behind only once a download has copied
        // some without reaching the present (DownloadItem::copying).
        if (isRecordsDownloadKind(kind) && !remoteListed(historyDevices, device))
            historyDevices.push_back(device);
    }
    return true;
}

#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "drivers/charge_points/ChargePointAuxFile.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

namespace {

const wchar_t* const kDefaultManufacturer = L"Ostaval S.A.";
const wchar_t* const kAnyTag = L"00FFFFFFFF";

XCWString chargeChildText(const XmlNode* element, const wchar_t* name, const wchar_t* defaultValue) {
    XCWString out;
    element->getChildText(out, name, defaultValue);
    return out;
}

// The element's text, or null when there is no such element.
const XCWString* chargeRecordText(const XmlNode* plug, const wchar_t* path) {
    const XmlNode* node = plug ? plug->findNode(path) : nullptr;
    return node ? &node->getText() : nullptr;
}

// "plug<n>": an XML name (files written before held the bare number, which
// no XML name may be; ChargePointAuxFile reads them as these names).
XCWString chargePlugElementName(int plug) {
    wchar_t name[16];
    std::swprintf(name, 16, L"plug%d", plug);
    return XCWString(name);
}

void chargeSetChild(XmlNode& parent, const wchar_t* name, const XCWString& text) {
    XmlNode* child = parent.findNode(name);
    if (child == nullptr)
        child = parent.addChild(name);
    child->setText(text);
}

XCWString chargeFormat(const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return XCWString(text);
}

XCWString chargeFormatInt(int value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return XCWString(text);
}

} // namespace

XCDriverDeviceBaseCharge::XCDriverDeviceBaseCharge(XCDriverVars* variables)
    : XCDriverDeviceBaseHttp(variables), plugsNumber(0), deviceState(-100), devicePrevState(-100),
      descriptionEventPeriod(0), nextDescriptionEvent(0.0) {}

XCDriverDeviceBaseCharge::~XCDriverDeviceBaseCharge() {
    freePlugs();
}

void XCDriverDeviceBaseCharge::allocatePlugs() {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    plugs.clear();
    if (plugsNumber > 0)
        plugs.assign(static_cast<size_t>(plugsNumber), PlugRecord());
}

void XCDriverDeviceBaseCharge::freePlugs() {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    plugs.clear();
}

double XCDriverDeviceBaseCharge::nowUnixTime() {
    XCDateTime now;
    now.setToNowUtc();
    return now.toUnixTime();
}

bool XCDriverDeviceBaseCharge::getPlugRecord(int plug, PlugRecord& out) const {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    if (plug < 1 || plug > static_cast<int>(plugs.size()))
        return false;
    out = plugs[static_cast<size_t>(plug - 1)];
    return true;
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceBaseCharge::loadConfig(const XmlNode* element) {
    if (element != nullptr) {
        setManufacturer(chargeChildText(element, L"manufacturer", kDefaultManufacturer));
        setVendor(chargeChildText(element, L"vendor", L""));
        setModel(chargeChildText(element, L"model", chargeChildText(element, L"driver", L"").data()));
        setSerialNumber(chargeChildText(element, L"serialNumber", L""));
    }
    return XCDriverDeviceBaseHttp::loadConfig(element);
}

int XCDriverDeviceBaseCharge::start() {
    if (!XCDriverDeviceBaseHttp::start())
        return 0;
    // A line starts its devices without their runStart: the records are
    // read here as well.
    loadPlugRecords();
    XCString info("<deviceId>");
    writeDeviceIdXml(info);
    info += "</deviceId>";
    postDeviceEvent(1, info);
    return 1;
}

int XCDriverDeviceBaseCharge::runStart() {
    loadPlugRecords();
    return 1;
}

int XCDriverDeviceBaseCharge::pollStep(XCDriverConnection* line) {
    return superviseCharges();
}

int XCDriverDeviceBaseCharge::writePendingValues(XCDriverConnection* line) {
    return 1;
}

void XCDriverDeviceBaseCharge::writeDescriptionXml(XCString& out) {
    XCDriverDeviceBaseHttp::writeDescriptionXml(out);
    appendXmlTextIfNot(out, "manufacturer", getManufacturer().data(), L"");
    appendXmlTextIfNot(out, "vendor", getVendor().data(), L"");
    appendXmlTextIfNot(out, "model", getModel().data(), L"");
    appendXmlTextIfNot(out, "serialNumber", getSerialNumber().data(), L"");
    appendXmlElement(out, "virtual", "F");
}

void XCDriverDeviceBaseCharge::writeStateXml(XCString& out) {
    out = "";
    appendIdXml(out);
    appendNameXml(out);
}

// ---------------------------------------------------------------- identity

void XCDriverDeviceBaseCharge::setManufacturer(const XCWString& text) {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    manufacturer = text;
}
XCWString XCDriverDeviceBaseCharge::getManufacturer() const {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    return manufacturer;
}
void XCDriverDeviceBaseCharge::setVendor(const XCWString& text) {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    vendor = text;
}
XCWString XCDriverDeviceBaseCharge::getVendor() const {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    return vendor;
}
void XCDriverDeviceBaseCharge::setModel(const XCWString& text) {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    model = text;
}
XCWString XCDriverDeviceBaseCharge::getModel() const {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    return model;
}
void XCDriverDeviceBaseCharge::setSerialNumber(const XCWString& text) {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    serialNumber = text;
}
XCWString XCDriverDeviceBaseCharge::getSerialNumber() const {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    return serialNumber;
}

// ------------------------------------------------------------------ states

int XCDriverDeviceBaseCharge::getDeviceState() {
    return deviceState;
}
int XCDriverDeviceBaseCharge::getDevicePrevState() {
    return devicePrevState;
}

int XCDriverDeviceBaseCharge::getPlugState(int plug) {
    PlugRecord record;
    return getPlugRecord(plug, record) ? record.state : -99;
}

int XCDriverDeviceBaseCharge::getPlugPrevState(int plug) {
    PlugRecord record;
    return getPlugRecord(plug, record) ? record.prevState : 0;
}

bool XCDriverDeviceBaseCharge::isPlugBusy(int plug) {
    const int state = getPlugState(plug);
    return state >= 2 && state <= 10;
}

bool XCDriverDeviceBaseCharge::isPlugUnavailable(int plug) {
    return false;
}
int XCDriverDeviceBaseCharge::getInstalledPlugs() {
    return 0;
}
void XCDriverDeviceBaseCharge::setPlugNumber(int index, int number) {}

bool XCDriverDeviceBaseCharge::isValidPlug(int plug) {
    return plug >= 1 && plug <= plugsNumber;
}

int XCDriverDeviceBaseCharge::getPlugNumberById(const XCWString& id) {
    return -1;
}

// --------------------------------------------------------------------- XML

void XCDriverDeviceBaseCharge::appendXmlElement(XCString& out, const char* name, const char* value) {
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(value ? value : ""));
    out += "<";
    out += name;
    out += ">";
    out += escaped;
    out += "</";
    out += name;
    out += ">";
}

void XCDriverDeviceBaseCharge::appendXmlInt(XCString& out, const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    appendXmlElement(out, name, text);
}

void XCDriverDeviceBaseCharge::appendXmlDouble(XCString& out, const char* name, double value) {
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    appendXmlElement(out, name, text);
}

void XCDriverDeviceBaseCharge::appendXmlBool(XCString& out, const char* name, bool value) {
    appendXmlElement(out, name, value ? "T" : "F");
}

void XCDriverDeviceBaseCharge::wrapXmlElement(XCString& out, const char* name) {
    XCString wrapped("<");
    wrapped += name;
    wrapped += ">";
    wrapped += out;
    wrapped += "</";
    wrapped += name;
    wrapped += ">";
    out = wrapped;
}

void XCDriverDeviceBaseCharge::appendXmlText(XCString& out, const char* name, const wchar_t* value) {
    appendXmlWString(out, name, XCWString(value ? value : L""));
}

void XCDriverDeviceBaseCharge::appendXmlWString(XCString& out, const char* name, const XCWString& value) {
    XCString utf8;
    utf8.assignFromWide(value);
    appendXmlElement(out, name, utf8.data());
}

void XCDriverDeviceBaseCharge::appendXmlTextIfNot(XCString& out, const char* name, const wchar_t* value,
                                                  const wchar_t* defaultValue) {
    if (std::wcscmp(value ? value : L"", defaultValue ? defaultValue : L"") != 0)
        appendXmlText(out, name, value);
}

void XCDriverDeviceBaseCharge::appendIdXml(XCString& out) {
    appendXmlWString(out, "id", getId());
}

void XCDriverDeviceBaseCharge::appendNameXml(XCString& out) {
    appendXmlWString(out, "name", getName());
}

void XCDriverDeviceBaseCharge::appendSerialNumberXml(XCString& out) {
    appendXmlTextIfNot(out, "serialNumber", getSerialNumber().data(), L"");
}

void XCDriverDeviceBaseCharge::writeDeviceIdXml(XCString& out) {
    appendIdXml(out);
    appendNameXml(out);
    appendSerialNumberXml(out);
}

int XCDriverDeviceBaseCharge::writeAllPlugsInfoXml(XCString& out) {
    out = "";
    for (int plug = 1; plug <= plugsNumber; ++plug) {
        XCString one;
        writePlugInfoXml(one, plug);
        out += one;
    }
    return 1;
}

int XCDriverDeviceBaseCharge::writePlugInfoXmlById(XCString& out, const XCWString& plugId) {
    out = "";
    return 1;
}
int XCDriverDeviceBaseCharge::writePlugInfoXml(XCString& out, int plug) {
    out = "";
    return 1;
}

int XCDriverDeviceBaseCharge::writeAllPlugsStateXml(XCString& out) {
    out = "";
    for (int plug = 1; plug <= plugsNumber; ++plug) {
        XCString one;
        writePlugStateXml(one, plug);
        out += one;
    }
    return 1;
}

int XCDriverDeviceBaseCharge::writePlugStateXmlById(XCString& out, const XCWString& plugId) {
    out = "";
    return 1;
}
int XCDriverDeviceBaseCharge::writePlugStateXml(XCString& out, int plug) {
    out = "";
    return 1;
}

int XCDriverDeviceBaseCharge::writeAllChargesInfoXml(XCString& out) {
    out = "";
    for (int plug = 1; plug <= plugsNumber; ++plug) {
        XCString one;
        writeChargeInfoXml(one, plug);
        out += one;
    }
    return 1;
}

int XCDriverDeviceBaseCharge::writeChargeInfoXmlById(XCString& out, const XCWString& plugId) {
    out = "";
    return 1;
}
int XCDriverDeviceBaseCharge::writeChargeInfoXml(XCString& out, int plug) {
    out = "";
    return 1;
}

int XCDriverDeviceBaseCharge::writeAllChargesStateXml(XCString& out) {
    out = "";
    for (int plug = 1; plug <= plugsNumber; ++plug) {
        XCString one;
        writeChargeStateXml(one, plug);
        out += one;
    }
    return 1;
}

int XCDriverDeviceBaseCharge::writeChargeStateXmlById(XCString& out, const XCWString& plugId) {
    out = "";
    return 1;
}
int XCDriverDeviceBaseCharge::writeChargeStateXml(XCString& out, int plug) {
    out = "";
    return 1;
}

// ---------------------------------------------------------- plug operations

template <typename PerPlug> int XCDriverDeviceBaseCharge::forAllPlugs(PerPlug perPlug) {
    for (int plug = 1; plug <= plugsNumber; ++plug) {
        const int result = perPlug(plug);
        if (result != 0)
            return result;
    }
    return 0;
}

int XCDriverDeviceBaseCharge::enableAllPlugs() {
    return forAllPlugs([this](int plug) { return enablePlug(plug); });
}
int XCDriverDeviceBaseCharge::enablePlugById(const XCWString& id) {
    return -1;
}
int XCDriverDeviceBaseCharge::enablePlug(int plug) {
    return -1;
}

int XCDriverDeviceBaseCharge::disableAllPlugs(int mode) {
    for (int plug = 1; plug <= plugsNumber; ++plug) {
        if (deferDisable(plug, mode))
            continue;
        const int result = disablePlug(plug, mode);
        if (result != 0 && result != 1)
            return result;
    }
    return isAnyDisableDeferred() ? 1 : 0;
}

int XCDriverDeviceBaseCharge::disablePlugById(const XCWString& id, int mode) {
    return -1;
}
int XCDriverDeviceBaseCharge::disablePlug(int plug, int mode) {
    return -1;
}

bool XCDriverDeviceBaseCharge::deferDisable(int plug, int mode) {
    if (mode == 2 || !isValidPlug(plug))
        return false;
    {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        PlugRecord& record = plugs[static_cast<size_t>(plug - 1)];
        if (record.state == -100 || (record.state >= -2 && record.state <= 1))
            return false;
        record.scheduleDisable = true;
    }
    savePlugRecord(plug);
    return true;
}

bool XCDriverDeviceBaseCharge::isDisableDeferred(int plug) {
    PlugRecord record;
    return getPlugRecord(plug, record) && record.scheduleDisable;
}

bool XCDriverDeviceBaseCharge::isAnyDisableDeferred() {
    for (int plug = 1; plug <= plugsNumber; ++plug)
        if (isDisableDeferred(plug))
            return true;
    return false;
}

bool XCDriverDeviceBaseCharge::clearDeferredDisable(int plug) {
    if (!isValidPlug(plug))
        return false;
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    plugs[static_cast<size_t>(plug - 1)].scheduleDisable = false;
    return true;
}

int XCDriverDeviceBaseCharge::reserveAllPlugsForAnyTag() {
    const XCWString tag(kAnyTag);
    return forAllPlugs([&](int plug) { return setPlugReservation(plug, tag); });
}
int XCDriverDeviceBaseCharge::setPlugReservationById(const XCWString& id, const XCWString& tag) {
    return -1;
}
int XCDriverDeviceBaseCharge::setPlugReservation(int plug, const XCWString& tag) {
    return -1;
}

int XCDriverDeviceBaseCharge::reservePlugUntilById(const XCWString& id, const XCWString& tag,
                                                   double& endDate) {
    return reservePlugUntil(getPlugNumberById(id), tag, endDate);
}

int XCDriverDeviceBaseCharge::reservePlugUntil(int plug, const XCWString& tag, double& endDate) {
    if (!isValidPlug(plug))
        return -2;
    if (endDate > 0.0 && endDate < nowUnixTime())
        return -5;
    const int result = setPlugReservation(plug, tag);
    if (result >= 0) {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        plugs[static_cast<size_t>(plug - 1)].reserveEndDate = endDate;
    }
    return result;
}

int XCDriverDeviceBaseCharge::reservationOperationById(const XCWString& id) {
    return -1;
}
int XCDriverDeviceBaseCharge::reservationOperation(int plug) {
    return -1;
}

int XCDriverDeviceBaseCharge::cancelPlugReservationById(const XCWString& id) {
    return cancelPlugReservation(getPlugNumberById(id));
}

int XCDriverDeviceBaseCharge::cancelPlugReservation(int plug) {
    if (!isValidPlug(plug))
        return -2;
    const int result = setPlugReservation(plug, XCWString());
    if (result >= 0) {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        plugs[static_cast<size_t>(plug - 1)].reserveEndDate = -1.0;
    }
    return result;
}

int XCDriverDeviceBaseCharge::resetAllPlugs() {
    return forAllPlugs([this](int plug) { return resetPlug(plug); });
}

int XCDriverDeviceBaseCharge::resetPlugById(const XCWString& id) {
    return resetPlug(getPlugNumberById(id));
}

int XCDriverDeviceBaseCharge::resetPlug(int plug) {
    if (!isValidPlug(plug))
        return -2;
    if (!clearDeferredDisable(plug) || !savePlugRecord(plug))
        return -4;
    return 0;
}

int XCDriverDeviceBaseCharge::reserveAllPlugsForTag(const XCWString& tag, int extra) {
    if (plugsNumber > 1 && !tag.equals(kAnyTag))
        return -2;
    return forAllPlugs([&](int plug) { return reservePlugForTag(plug, tag, extra); });
}
int XCDriverDeviceBaseCharge::reservePlugForTagById(const XCWString& id, const XCWString& tag) {
    return -1;
}
int XCDriverDeviceBaseCharge::reservePlugForTag(int plug, const XCWString& tag, int extra) {
    return -1;
}

int XCDriverDeviceBaseCharge::stopAllCharges(int reason) {
    return forAllPlugs([&](int plug) { return stopCharge(plug, reason); });
}
int XCDriverDeviceBaseCharge::stopChargeById(const XCWString& id, int reason) {
    return -1;
}
int XCDriverDeviceBaseCharge::stopCharge(int plug, int reason) {
    return -1;
}

int XCDriverDeviceBaseCharge::plugActionAAllPlugs() {
    return forAllPlugs([this](int plug) { return plugActionA(plug); });
}
int XCDriverDeviceBaseCharge::plugActionAById(const XCWString& id) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugActionA(int plug) {
    return -1;
}

int XCDriverDeviceBaseCharge::setCurrentLimitAllPlugs(double amperes) {
    return forAllPlugs([&](int plug) { return setCurrentLimit(plug, amperes); });
}
int XCDriverDeviceBaseCharge::setCurrentLimitById(const XCWString& id, double amperes) {
    return -1;
}
int XCDriverDeviceBaseCharge::setCurrentLimit(int plug, double amperes) {
    return -1;
}

int XCDriverDeviceBaseCharge::setEnergyLimitAllPlugs(double limit) {
    return forAllPlugs([&](int plug) { return setEnergyLimit(plug, limit); });
}
int XCDriverDeviceBaseCharge::setEnergyLimitById(const XCWString& id, double limit) {
    return setEnergyLimit(getPlugNumberById(id), limit);
}
int XCDriverDeviceBaseCharge::setEnergyLimit(int plug, double limit) {
    if (!isValidPlug(plug))
        return -2;
    if (!supportsEnergyLimit(plug))
        return -1;
    {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        plugs[static_cast<size_t>(plug - 1)].limitEnergy = limit;
    }
    savePlugRecord(plug);
    return 0;
}

int XCDriverDeviceBaseCharge::setLackOfConsumptionAllPlugs(double threshold, int timeOut) {
    return forAllPlugs([&](int plug) { return setLackOfConsumption(plug, threshold, timeOut); });
}
int XCDriverDeviceBaseCharge::setLackOfConsumptionById(const XCWString& id, double threshold, int timeOut) {
    return setLackOfConsumption(getPlugNumberById(id), threshold, timeOut);
}
int XCDriverDeviceBaseCharge::setLackOfConsumption(int plug, double threshold, int timeOut) {
    if (!isValidPlug(plug))
        return -2;
    if (!supportsLackOfConsumption(plug))
        return -1;
    {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        SLackConsumption& rule = plugs[static_cast<size_t>(plug - 1)].lackConsumption;
        rule.value = threshold;
        rule.timeOut = timeOut;
    }
    savePlugRecord(plug);
    return 0;
}

// The operations no model of this program implements keep their places.
int XCDriverDeviceBaseCharge::plugSettingAAllPlugs(int value) {
    return forAllPlugs([&](int plug) { return plugSettingA(plug, value); });
}
int XCDriverDeviceBaseCharge::plugSettingAById(const XCWString& id, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingA(int plug, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingBAllPlugs(int value) {
    return forAllPlugs([&](int plug) { return plugSettingB(plug, value); });
}
int XCDriverDeviceBaseCharge::plugSettingBById(const XCWString& id, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingB(int plug, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugActionBAllPlugs() {
    return forAllPlugs([this](int plug) { return plugActionB(plug); });
}
int XCDriverDeviceBaseCharge::plugActionBById(const XCWString& id) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugActionB(int plug) {
    return -1;
}

bool XCDriverDeviceBaseCharge::isPlugAvailable(int plug) {
    const int state = getPlugState(plug);
    if (state == -100 || state == -99 || state == -2 || state == -1)
        return false;
    return !(state >= 1 && state <= 12);
}

bool XCDriverDeviceBaseCharge::isPlugOccupied(int plug) {
    const int state = getPlugState(plug);
    if (state == -100 || state == -99 || (state >= -2 && state <= 1) || state == 11 || state == 12)
        return false;
    return true;
}

int XCDriverDeviceBaseCharge::plugActionCAllPlugs() {
    return forAllPlugs([this](int plug) { return plugActionC(plug); });
}
int XCDriverDeviceBaseCharge::plugActionCById(const XCWString& id) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugActionC(int plug) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugActionDAllPlugs() {
    return forAllPlugs([this](int plug) { return plugActionD(plug); });
}
int XCDriverDeviceBaseCharge::plugActionDById(const XCWString& id) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugActionD(int plug) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugHookA() {
    return -1;
}
int XCDriverDeviceBaseCharge::plugHookB() {
    return -1;
}
int XCDriverDeviceBaseCharge::plugHookC() {
    return -1;
}
int XCDriverDeviceBaseCharge::plugHookD() {
    return -1;
}
int XCDriverDeviceBaseCharge::plugHookE() {
    return -1;
}
int XCDriverDeviceBaseCharge::plugHookF() {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingCAllPlugs(int value) {
    return forAllPlugs([&](int plug) { return plugSettingC(plug, value); });
}
int XCDriverDeviceBaseCharge::plugSettingCById(const XCWString& id, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingC(int plug, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingDAllPlugs(int value) {
    return forAllPlugs([&](int plug) { return plugSettingD(plug, value); });
}
int XCDriverDeviceBaseCharge::plugSettingDById(const XCWString& id, int value) {
    return -1;
}
int XCDriverDeviceBaseCharge::plugSettingD(int plug, int value) {
    return -1;
}

// ------------------------------------------------------------------ values

double XCDriverDeviceBaseCharge::getDeviceValueA() {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getDeviceValueB() {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getPlugCurrent() {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getDeviceValueC() {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getDeviceValueD() {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getCordCurrent() {
    return -1.0;
}

double XCDriverDeviceBaseCharge::getLimitCurrentById(const XCWString& id) {
    wchar_t* end = nullptr;
    const double value = std::wcstod(id.data(), &end);
    if (id.isEmpty() || end == id.data() || *end != L'\0' || !std::isfinite(value))
        return -2.0;
    return getLimitCurrent(static_cast<int>(value));
}

double XCDriverDeviceBaseCharge::getLimitCurrent(int plug) {
    return plugsNumber == 1 ? getDeviceLimitCurrent() : -2.0;
}

double XCDriverDeviceBaseCharge::getDeviceLimitCurrent() {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getPlugValueA(int plug) {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getPlugValueB(int plug) {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getPlugValueC(int plug) {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getPlugEnergy(int plug) {
    return -1.0;
}
double XCDriverDeviceBaseCharge::getPlugPower(int plug) {
    return -1.0;
}
bool XCDriverDeviceBaseCharge::supportsPlugCapabilityA(int plug) {
    return false;
}
bool XCDriverDeviceBaseCharge::supportsEnergyLimit(int plug) {
    return false;
}
bool XCDriverDeviceBaseCharge::supportsPlugCapabilityB(int plug) {
    return false;
}
bool XCDriverDeviceBaseCharge::supportsLackOfConsumption(int plug) {
    return false;
}

// ------------------------------------------------------------- supervision

int XCDriverDeviceBaseCharge::setPlugState(int plug, int state) {
    if (!isValidPlug(plug))
        return 0;
    {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        PlugRecord& record = plugs[static_cast<size_t>(plug - 1)];
        if (record.state == state)
            return 1;
        record.prevState = record.state;
        record.state = state;
        record.stateTime = nowUnixTime();
    }
    onPlugStateChanged(plug);
    return 1;
}

bool XCDriverDeviceBaseCharge::onPlugStateChanged(int plug) {
    if (!isValidPlug(plug))
        return false;
    const int state = getPlugState(plug);
    if ((state == -100 || (state >= -2 && state <= 1)) && isDisableDeferred(plug)) {
        disablePlug(plug, 2);
        clearDeferredDisable(plug);
    }
    XCString info;
    writePlugStateXml(info, plug);
    postDeviceEvent(100, info);
    if (isChargeStarting(plug)) {
        {
            std::lock_guard<std::recursive_mutex> hold(plugMutex);
            PlugRecord& record = plugs[static_cast<size_t>(plug - 1)];
            record.chargeId.generate();
            record.lackConsumption.beginTime = -1.0;
        }
        writeChargeInfoXml(info, plug);
        postDeviceEvent(101, info);
    }
    if (isChargeEnding(plug)) {
        writeChargeInfoXml(info, plug);
        postDeviceEvent(102, info);
    }
    savePlugRecord(plug);
    return true;
}

bool XCDriverDeviceBaseCharge::isChargeStarting(int plug) {
    PlugRecord record;
    if (!getPlugRecord(plug, record))
        return false;
    return record.state == 8 && record.prevState != -100 && record.prevState != 7 && record.prevState != -1;
}

bool XCDriverDeviceBaseCharge::isChargeEnding(int plug) {
    PlugRecord record;
    if (!getPlugRecord(plug, record))
        return false;
    return (record.prevState == 11 && record.state != 10) ||
           (record.prevState == 8 && (record.state == -1 || record.state == -2));
}

int XCDriverDeviceBaseCharge::superviseCharges() {
    const double now = nowUnixTime();
    bool describe = false;
    {
        std::lock_guard<std::recursive_mutex> hold(plugMutex);
        if (descriptionEventPeriod > 0 && nextDescriptionEvent < now) {
            describe = true;
            nextDescriptionEvent = now + descriptionEventPeriod;
        }
    }
    if (describe) {
        XCString description;
        writeDescriptionXml(description);
        postDeviceEvent(2, description);
    }
    for (int plug = 1; plug <= plugsNumber; ++plug)
        supervisePlug(plug, now);
    return 1;
}

void XCDriverDeviceBaseCharge::supervisePlug(int plug, double now) {
    PlugRecord record;
    if (!getPlugRecord(plug, record))
        return;
    if (record.state == 8 || record.state == 9 || record.state == 11) {
        if (record.limitEnergy > 0.0 && getPlugEnergy(plug) >= record.limitEnergy)
            stopCharge(plug, 14);
        if (lackOfConsumptionFires(plug, now))
            stopCharge(plug, 15);
    }
    if (record.reserveEndDate > 0.0 && now >= record.reserveEndDate)
        cancelPlugReservation(plug);
}

bool XCDriverDeviceBaseCharge::lackOfConsumptionFires(int plug, double now) {
    PlugRecord record;
    if (!getPlugRecord(plug, record) || record.lackConsumption.value <= 0.0)
        return false;
    const double power = getPlugPower(plug);
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    SLackConsumption& rule = plugs[static_cast<size_t>(plug - 1)].lackConsumption;
    if (power > rule.value) {
        rule.beginTime = -1.0;
        return false;
    }
    if (rule.timeOut <= 0)
        return true;
    if (rule.beginTime <= 0.0)
        rule.beginTime = now;
    return now >= rule.beginTime + rule.timeOut;
}

int XCDriverDeviceBaseCharge::getDescriptionEventPeriod() const {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    return descriptionEventPeriod;
}

int XCDriverDeviceBaseCharge::setDescriptionEventPeriod(int seconds) {
    if (seconds < 0)
        return -5;
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    descriptionEventPeriod = seconds;
    return 0;
}

void XCDriverDeviceBaseCharge::resetDescriptionEventPeriod() {
    std::lock_guard<std::recursive_mutex> hold(plugMutex);
    descriptionEventPeriod = 0;
}

// ---------------------------------------------------------- events, records

void XCDriverDeviceBaseCharge::postDeviceEvent(int code, const XCString& info) {
    char head[96];
    std::snprintf(head, sizeof head, "<event><type>1</type><id>%d</id><time>%.0f</time><info>", code,
                  nowUnixTime());
    XCString event(head);
    event += info;
    event += "</info></event>";
    if (DriverApplicationHooks* hooks = driverApplicationHooks())
        hooks->postDeviceEvent(event);
}

bool XCDriverDeviceBaseCharge::savePlugRecord(int plug) {
    const XCWString path = ChargePointAuxFile::pathFor(getId());
    if (path.isEmpty() || !isValidPlug(plug))
        return false;
    PlugRecord record;
    getPlugRecord(plug, record);
    return ChargePointAuxFile::update(path, [&](XmlNode& root) {
        XmlNode* all = root.findNode(L"plugs");
        if (all == nullptr)
            all = root.addChild(L"plugs");
        const XCWString name = chargePlugElementName(plug);
        XmlNode* node = all->findNode(name.data());
        if (node == nullptr)
            node = all->addChild(name.data());
        chargeSetChild(*node, L"state", chargeFormatInt(record.state));
        chargeSetChild(*node, L"prevState", chargeFormatInt(record.prevState));
        chargeSetChild(*node, L"stateTime", chargeFormat(L"%f", record.stateTime));
        chargeSetChild(*node, L"scheduleDisable", XCWString(record.scheduleDisable ? L"T" : L"F"));
        chargeSetChild(*node, L"limitEnergy", chargeFormat(L"%f", record.limitEnergy));
        chargeSetChild(*node, L"reserveEndDate", chargeFormat(L"%f", record.reserveEndDate));
        XmlNode* lack = node->findNode(L"lackConsumption");
        if (lack == nullptr)
            lack = node->addChild(L"lackConsumption");
        chargeSetChild(*lack, L"value", chargeFormat(L"%f", record.lackConsumption.value));
        chargeSetChild(*lack, L"timeOut", chargeFormatInt(record.lackConsumption.timeOut));
        chargeSetChild(*lack, L"beginTime", chargeFormat(L"%f", record.lackConsumption.beginTime));
        wchar_t guid[40];
        chargeSetChild(*node, L"chargeId", XCWString(record.chargeId.toTextW(guid, 40)));
        return true;
    });
}

bool XCDriverDeviceBaseCharge::loadPlugRecords() {
    const XCWString path = ChargePointAuxFile::pathFor(getId());
    if (path.isEmpty())
        return false;
    return ChargePointAuxFile::read(path, [&](const XmlNode& root) {
        const XmlNode* all = root.findNode(L"plugs");
        for (int plug = 1; plug <= plugsNumber; ++plug) {
            const XCWString name = chargePlugElementName(plug);
            const XmlNode* node = all ? all->findNode(name.data()) : nullptr;
            PlugRecord record;
            auto number = [&](const wchar_t* child, double fallback) {
                const XCWString* text = chargeRecordText(node, child);
                return text ? std::wcstod(text->data(), nullptr) : fallback;
            };
            auto integer = [&](const wchar_t* child, int fallback) {
                const XCWString* text = chargeRecordText(node, child);
                return text ? static_cast<int>(std::wcstol(text->data(), nullptr, 10)) : fallback;
            };
            record.state = integer(L"state", -100);
            record.prevState = integer(L"prevState", -100);
            record.stateTime = number(L"stateTime", -1.0);
            const XCWString* schedule = chargeRecordText(node, L"scheduleDisable");
            record.scheduleDisable = schedule != nullptr && schedule->equals(L"T");
            record.limitEnergy = number(L"limitEnergy", -1.0);
            record.reserveEndDate = number(L"reserveEndDate", -1.0);
            record.lackConsumption.value = number(L"lackConsumption/value", -1.0);
            record.lackConsumption.timeOut = integer(L"lackConsumption/timeOut", -1);
            record.lackConsumption.beginTime = number(L"lackConsumption/beginTime", -1.0);
            const XCWString* guid = chargeRecordText(node, L"chargeId");
            record.chargeId = XCGuid::nullGuid();
            if (guid != nullptr)
                record.chargeId.parse(*guid);
            std::lock_guard<std::recursive_mutex> hold(plugMutex);
            if (plug <= static_cast<int>(plugs.size()))
                plugs[static_cast<size_t>(plug - 1)] = record;
        }
    });
}

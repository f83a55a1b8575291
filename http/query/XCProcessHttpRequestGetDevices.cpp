#include "http/query/XCProcessHttpRequestGetDevices.h"

#include <string>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <exception>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "drivers/framework/StationNumberChange.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/framework/XCSortSupport.h"
#include "events/system/SystemEventHttpDeviceDenied.h"
#include "events/system/SystemEventHttpDeviceGranted.h"
#include "events/system/SystemEventHttpDeviceReadDenied.h"
#include "events/system/SystemEventHttpDeviceReadGranted.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/xml/DiscriminatorIndex.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/XCDeviceStatusBuilders.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCJsonFormResponse.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionJson.h"
#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionXml.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "selections/SelectionTypeSet.h"
#include "selections/SelectionTypeWords.h"
#include "selections/XCTelvaroFlags.h"
#include "selections/buildForceVariablesSetup.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// The JSON form of a builder's document, converted as the builder writes it
// (with the runs it announces): its head is the JSON answer's, never cached;
// a status other than 200 is answered alone, without the builder's text.
class DevicesJsonForm : public XCJsonFormResponse {
public:
    DevicesJsonForm(XCProcessHttpRequest& request, XCHttpResponse& response, bool deflate)
        : XCJsonFormResponse(request), m_response(response), m_deflate(deflate) {}
    bool writeHeader(int status, int, ...) override {
        m_status = status;
        if (status != 200)
            return true;
        return m_response.writeHeader(
            200, XCHttpResponse::FlagNoCache |
                     (m_deflate ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked));
    }
    bool write(const void* bytes, int length) override {
        return m_status != 200 || XCJsonFormResponse::write(bytes, length);
    }
    int status() const { return m_status; }

private:
    XCHttpResponse& m_response;
    bool m_deflate;
    int m_status = 0;
};

const char* const kDevicesSpeedWords[XCProcessHttpRequestGetDevices::kSearchSpeedCount] = {
    "bps4800=T", "bps9600=T", "bps19200=T", "bps38400=T", "bps57600=T", "bps115200=T"};

// The logger kinds a selection may offer, with their text ids.
struct DevicesLoggerEntry {
    const wchar_t* type;
    int textId;
};
const DevicesLoggerEntry kDevicesLoggers[] = {
    {L"GSTD", 33107},       {L"GARM", 33108},       {L"GFO", 33109},         {L"GXFO", 39921},
    {L"GXFO3", 39921},      {L"GDEVQ", 33111},      {L"GVEVQ", 33112},       {L"TEVE", 34194},
    {L"TCLW", 34324},       {L"TLOG", 39527},       {L"TCPLC", 34324},       {L"TFIRE", 32290},
    {L"TMEKES", 35198},     {L"TPROFILES", 35360},  {L"TACTUATIONS", 35359}, {L"TOFFICES", 35356},
    {L"THOFFICES", 35357},  {L"THUSERS", 35358},    {L"TFIRMWARE", 35362},   {L"TENGINEEVENTS", 10062},
    {L"USERCHARGE", 35212}, {L"TOCCUPANCY", 33981}, {L"TMOVEMENTS", 33982},  {L"TCPP", 32680},
    {L"GSQUARE", 24557},    {L"TCLW102", 34324},
};

// The logger children of a selectable device, in the order the client
// reads them, with their bits.
struct DevicesLoggerBit {
    const wchar_t* name;
    unsigned bit;
};
const DevicesLoggerBit kDevicesLoggerBits[] = {
    {L"GSTD", 6},           {L"GARM", 7},        {L"GFO", 8},         {L"GXFO", 15},   {L"GXFO3", 16},
    {L"GHEVQ", 9},          {L"TFIRE", 17},      {L"GDEVQ", 10},      {L"GVEVQ", 11},  {L"TEVE", 12},
    {L"TCLW", 14},          {L"TLOG", 32},       {L"TCPLC", 24},      {L"TMEKES", 18}, {L"USERCHARGE", 22},
    {L"TENGINEEVENTS", 23}, {L"TOCCUPANCY", 25}, {L"TMOVEMENTS", 26}, {L"TCPP", 27},   {L"GSQUARE", 28},
    {L"TCLW102", 33},
};

// The graph and table kinds (bits 6 to 33 that the logger list names).
// A mask of the process-wide table: 1 every kind, 2 the graph kinds, 3 the
// table kinds, 4 both.
const SelectionTypeSet& devicesCategory(uint32_t category) {
    return XCTelvaroFlags::instance().getMask(category);
}

SelectionTypeSet devicesSelectionOf(const XCDriver* driver) {
    const unsigned long long bits = driver->getSelectionFlags().to_ullong();
    return SelectionTypeSet(static_cast<uint32_t>(bits & 0xffffffffull), static_cast<uint32_t>(bits >> 32));
}

// Every value of a repeated query parameter, in query order.
std::vector<XCWString> devicesParams(const XmlDocument& params, const wchar_t* name) {
    std::vector<XCWString> out;
    const XmlNode* root = params.getRoot();
    if (root == nullptr)
        return out;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            out.push_back((*it)->getText());
    return out;
}

XCWString devicesParam(const XmlDocument& params, const wchar_t* name, const wchar_t* defaultValue) {
    XCWString out;
    params.getRoot() ? params.getRoot()->getChildText(out, name, defaultValue) : void(out = defaultValue);
    return out;
}

bool devicesLess(const XCWString& a, const XCWString& b) {
    return XCSortSupport::lessNoCase(a.data(), b.data());
}

XCWString devicesGuidText(const XCGuid& guid) {
    return XCWString(formatGuidStd(guid).c_str());
}

bool startsWith(const XCWString& text, const XCWString& prefix) {
    return !prefix.isEmpty() && text.length() >= prefix.length() && text.find(prefix.data()) == 0;
}

// The type and name of the device an id names: a remote engine's
// sub-device ("<driver>.<device>") as that engine describes it, else the
// driver's own. Every page of a device is named by it.
void devicesShownDevice(XCDriver& driver, const XCWString& id, XCWString& type, XCWString& name) {
    type = XCWString();
    name = XCWString();
    const XCWString device = devicePartOfId(id);
    if (!device.equals(id.data())) {
        XCWString sub;
        sub.assignTail(id, device.length() + 1);
        XmlDocument remote;
        if (driver.writeRemoteDeviceXml(sub, remote) && remote.getRoot() != nullptr) {
            remote.getRoot()->getChildText(type, L"driver", L"");
            remote.getRoot()->getChildText(name, L"name", L"");
        }
    } else {
        type = driver.getType();
        name = driver.getName();
    }
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetDevices::create() {
    return new XCProcessHttpRequestGetDevices();
}

void XCProcessHttpRequestGetDevices::readSearchSpeeds(const XCString& path, bool speeds[kSearchSpeedCount]) {
    const bool any = path.find("bps4800") >= 0;
    for (int i = 0; i < kSearchSpeedCount; ++i)
        speeds[i] = !any || path.find(kDevicesSpeedWords[i]) >= 0;
}

bool XCProcessHttpRequestGetDevices::searchSpeedAllowed(int index) const {
    return index >= 0 && index < kSearchSpeedCount && m_searchSpeeds[index];
}

int XCProcessHttpRequestGetDevices::process() {
    if (!isBound())
        return 0;
    readSearchSpeeds(getPath(), m_searchSpeeds);
    const XCString& path = getPath();
    // The ".json" form of an XML answer is the same answer converted.
    if (matchesRequest(path, "deviceState.xml") || matchesRequest(path, "deviceState.json"))
        return answerDeviceState();
    if (matchesRequest(path, "devices.xml") || matchesRequest(path, "devices.json"))
        return answerDevices();
    if (matchesRequest(path, "deviceInfo.xml") || matchesRequest(path, "deviceInfo.json"))
        return answerDeviceInfo();
    if (matchesRequest(path, "driverInfo.xml") || matchesRequest(path, "driverInfo.json"))
        return answerDriverInfo();
    // The JSON form of the view: the document converted, or a streamed
    // view's XML text as it stands.
    if (matchesRequest(path, "varsViewer.xml") || matchesRequest(path, "varsViewer.json"))
        return answerVarsViewer();
    if (matchesRequest(path, "varsSelection.xml"))
        return answerVarsSelection();
    if (matchesRequest(path, "varsSelection.json"))
        return writeVarsSelectionJson(*this);
    if (matchesRequest(path, "devicesSelectionInfo.xml") || matchesRequest(path, "devicesSelectionInfo.json"))
        return answerDevicesSelectionInfo();
    if (matchesRequest(path, "readSetup.xml"))
        return answerReadSetup(false);
    if (matchesRequest(path, "readFilter.xml"))
        return answerReadSetup(true);
    if (matchesRequest(path, "getParametersDriver.xml"))
        return answerDriverSetups(SetupParameters);
    if (matchesRequest(path, "getUnitsDriver.xml"))
        return answerDriverSetups(SetupUnits);
    if (matchesRequest(path, "getLimitsDriver.xml"))
        return answerDriverSetups(SetupLimits);
    if (matchesRequest(path, "getCommand.xml"))
        return answerGetCommand();
    if (matchesRequest(path, "statusTable.xml") || matchesRequest(path, "statusTable.json"))
        return answerStatusTable();
    if (matchesRequest(path, "statusTree.xml") || matchesRequest(path, "statusTree.json"))
        return answerStatusTree();
    if (matchesRequest(path, "eventsTable.xml") || matchesRequest(path, "eventsTable.json"))
        return answerEventsTable();
    if (matchesRequest(path, "forceVariablesSetup.xml"))
        return answerForceVariablesSetup();
    if (matchesRequest(path, "deviceFileDates"))
        return answerDeviceFileDates();
    if (matchesRequest(path, "deviceFile"))
        return answerDeviceFile();
    // The driver set-up pages and read commands are answered by the base.
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetDevices::writeXmlAnswer(const XmlNode* root) {
    const int flags =
        XCHttpResponse::FlagNoCache |
        (getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
    // Requests without an ending (deviceFileDates) say what they answer.
    if (!isJsonMode())
        getResponse()->setContentType("application/xml");
    getResponse()->writeHeader(200, flags);
    writeXmlNode(root, true);
    return finish();
}

int XCProcessHttpRequestGetDevices::answerStandIn(const char* what) {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCString text("The ");
    text += what;
    text += " is not available in this build.\n";
    getResponse()->setContentType("text/plain");
    getResponse()->writeHeader(501, XCHttpResponse::FlagContentLength, static_cast<int>(text.length()));
    getResponse()->writeString(text);
    return getResponse()->finish();
}

int XCProcessHttpRequestGetDevices::answerStatusTree() {
    XCDeviceStatusBuilders* builders = XCDeviceStatusBuilders::getInstance();
    if (builders == nullptr || !builders->builds(XCDeviceStatusBuilders::StatusTree))
        return answerStandIn("status tree");
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const DeviceStatusTreeOptions options = readDeviceStatusTreeOptions(getUriParams());
    return answerBuilderDocument(
        builders->expectedBytes(XCDeviceStatusBuilders::StatusTree, isJsonMode()), [&](XCHttpResponse& out) {
            return builders->writeStatusTree(options.infoFlags, options.treeType, options.showImages,
                                             options.showViews, options.showRoot, *getRequestHeader(), out);
        });
}

int XCProcessHttpRequestGetDevices::answerStatusTable() {
    XCDeviceStatusBuilders* builders = XCDeviceStatusBuilders::getInstance();
    if (builders == nullptr || !builders->builds(XCDeviceStatusBuilders::StatusTable))
        return answerStandIn("status table");
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const std::vector<XCWString> devices = devicesParams(getUriParams(), L"device");
    const int infoFlags = readDeviceStatusInfoFlags(getUriParams(), L"TABLEINFO", false);
    return answerBuilderDocument(
        builders->expectedBytes(XCDeviceStatusBuilders::StatusTable, isJsonMode()), [&](XCHttpResponse& out) {
            return builders->writeStatusTable(devices, infoFlags, *getRequestHeader(), *this, out);
        });
}

int XCProcessHttpRequestGetDevices::answerEventsTable() {
    XCDeviceStatusBuilders* builders = XCDeviceStatusBuilders::getInstance();
    if (builders == nullptr || !builders->builds(XCDeviceStatusBuilders::EventsTable))
        return answerStandIn("events table");
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    // Devices and variables in query order.
    std::vector<XCWString> ids;
    const XmlNode* query = getUriParams().getRoot();
    if (query != nullptr)
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"device") || (*it)->getName().equals(L"var"))
                ids.push_back((*it)->getText());
    XCQueryPeriod period;
    int result = 0;
    if (!readPeriod(period, XCQueryPeriod::EndAtDayEnd, result))
        return result;
    const int infoFlags = readDeviceStatusInfoFlags(getUriParams(), L"TABLEINFO", true);
    XCWString groupBy;
    utf8ToWide(groupBy, period.getGroupBy());
    return answerBuilderDocument(
        builders->expectedBytes(XCDeviceStatusBuilders::EventsTable, isJsonMode()), [&](XCHttpResponse& out) {
            return builders->writeEventsTable(ids, period.getBegin(), period.getEnd(), infoFlags, groupBy,
                                              *getRequestHeader(), out);
        });
}

int XCProcessHttpRequestGetDevices::answerBuilderDocument(int64_t expectedBytes,
                                                          const std::function<bool(XCHttpResponse&)>& build) {
    // What the document will hold has its room in the budget of answers in
    // flight before it is built, and keeps it while the answer is made (a
    // JSON form's text waits for its conversion within it).
    XCAnswerMemory::Claim room;
    if (expectedBytes > 0 && !XCParkedAnswer::claimRoom(room, expectedBytes))
        return answerError(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
    if (!isJsonMode()) {
        if (!build(*getResponse()))
            getResponse()->writeHeader(404, 0);
        return finish();
    }
    // The JSON form: converted as the document is written.
    DevicesJsonForm json(*this, *getResponse(), getRequestHeader()->acceptsDeflate());
    // A builder fails only before its head: without a 200 head the answer is
    // the builder's status alone, 404 when it wrote none.
    build(json);
    if (json.status() != 200)
        getResponse()->writeHeader(json.status() != 0 ? json.status() : 404, 0);
    return finish();
}

int XCProcessHttpRequestGetDevices::answerDeviceState() {
    const XCWString id = devicesParam(getUriParams(), L"id", L"");
    if (id.isEmpty())
        return answerError(400, "The parameter 'id' is missing");
    int result = 0;
    const HeldDevice driver = requireSeenDevice(id, result);
    if (!driver)
        return result;
    const bool all = devicesParam(getUriParams(), L"type", L"").equals(L"ALL");
    XmlDocument state;
    const int written = driver.get()->writeDeviceStateXmlFor(state, all, id);
    // A device of a remote engine whose server gave no state: one its
    // building does not have, or, while the building's devices are not read
    // yet, one that may be there, which the answer says.
    if (written == 0 && !(driver.get()->getName() == id) && !(driver.get()->getId() == id)) {
        const int known = listedDeviceStatus(id, driver);
        return known == 200 || known == 404 ? answerUnknownDevice(id)
                                            : answerDeviceInformationUnread(known, "listed");
    }
    const int flags =
        XCHttpResponse::FlagNoCache |
        (getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
    getResponse()->writeHeader(200, flags);
    writeXmlDeclaration();
    writeTag("deviceState");
    if (written != 0 && state.getRoot() != nullptr) {
        const XmlNode* root = state.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
            writeXmlNode(*it, false);
        // A forwarded state holds its extra state already.
        if (all && written == 1) {
            XCString extra;
            if (callDeviceStateCallback(driver.get(), extra) && !extra.isEmpty())
                writeRaw(extra.data());
        }
    }
    writeTag("/deviceState");
    return finish();
}

// The listed names of one group: drivers the user may see, by name.
void XCProcessHttpRequestGetDevices::writeDevicesGroup(const XmlNode* group, XmlNode* out, bool byName) {
    std::vector<XCWString> subIds;
    const XmlNode* groups = group->findNode(L"groups");
    if (groups != nullptr) {
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it) {
            XCWString subId;
            (*it)->getChildText(subId, L"id", L"");
            if (!subId.isEmpty())
                subIds.push_back(subId);
        }
    }
    std::stable_sort(subIds.begin(), subIds.end(), devicesLess);
    for (const XCWString& subId : subIds) {
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it) {
            if (!(*it)->childTextEquals(L"id", subId.data()))
                continue;
            XmlNode* child = out->addChild(L"group");
            writeDevicesGroup(*it, child, byName);
            if (!child->hasChildren())
                out->removeChild(child);
            break;
        }
    }
    std::vector<XCWString> names;
    const XmlNode* devices = group->findNode(L"devices");
    const XCDriverTypeTable* types = XCDriverTypeTable::getInstance();
    if (devices != nullptr) {
        for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
            XCWString deviceId;
            (*it)->getChildText(deviceId, L"id", L"");
            if (deviceId.isEmpty())
                continue;
            const HeldDevice driver = findSeenDevice(deviceId);
            if (!driver)
                continue;
            const XCWString type(driver->getType());
            if (types != nullptr && !types->isDriverTypeAvailable(type))
                continue;
            names.push_back(driver->getName());
        }
    }
    std::stable_sort(names.begin(), names.end(), devicesLess);
    for (const XCWString& name : names) {
        const HeldDevice driver = findSeenDevice(name);
        if (!driver)
            continue;
        out->addChild(L"id")->setText(byName ? driver->getName() : driver->getId());
    }
    XCWString groupId;
    group->getChildText(groupId, L"id", L"");
    if (out->hasChildren() && !groupId.isEmpty())
        out->addChild(L"name")->setText(groupId);
}

int XCProcessHttpRequestGetDevices::answerDevices() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    bool byName = false;
    for (const XCWString& value : devicesParams(getUriParams(), L"devicesName"))
        byName = byName || value.equals(L"T");
    XmlDocument answer;
    XmlNode* root = answer.createRoot(L"devices");
    XmlDocument groups;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr && hooks->copyApplicationNode(L"deviceGroups", groups) &&
        groups.getRoot() != nullptr)
        writeDevicesGroup(groups.getRoot(), root, byName);
    return writeXmlAnswer(root);
}

XCString XCProcessHttpRequestGetDevices::withLocalRights(const XCString& view, const XCWString& asked) {
    // A device another server describes (a remote engine's mirrored
    // device) carries what that server lets this one do on it; a forcing
    // or set-up request for it is asked here first, of the id's device
    // part, then there. What it is offered is what both allow.
    XmlDocument described;
    if (!described.parse(view.data()) || described.getRoot() == nullptr ||
        !described.getRoot()->getName().equals(L"device"))
        return view;
    // Where the user holds the right here and the other server refuses it
    // this server's login, the device says so ("buildingRefuses..."), so
    // that a client tells the building's refusal, not the user's.
    const struct {
        const wchar_t* name;
        const wchar_t* refused;
        int kind;
    } kRights[] = {{L"canForce", L"buildingRefusesForce", XCSecurityResourceKinds::KindDeviceForce},
                   {L"canSetup", L"buildingRefusesSetup", XCSecurityResourceKinds::KindDeviceConfig}};
    XmlNode* root = described.getRoot();
    for (const auto& right : kRights) {
        XCWString there;
        root->getChildText(there, right.name, L"T");
        const bool held = hasRight(right.kind, asked.data());
        const bool allowed = there.equals(L"T") && held;
        root->setChildText(right.name, allowed ? L"T" : L"F");
        root->removeChildren(right.refused);
        if (held && !allowed)
            root->setChildText(right.refused, L"T");
    }
    XCString out;
    described.toString(out, false);
    return out;
}

int XCProcessHttpRequestGetDevices::answerDeviceInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    int result = 0;
    if (!requireSeen(L"id", ListedDevices, EveryOne, result))
        return result;
    const XmlNode* query = getUriParams().getRoot();
    const bool images = query == nullptr || query->findNode(L"images") == nullptr ||
                        devicesParam(getUriParams(), L"images", L"T").equals(L"T");
    const XCDriverTypeTable* types = XCDriverTypeTable::getInstance();
    // One image id for every analog view of this answer and one for every
    // text or advanced view.
    const XCWString analogImage = devicesGuidText(XCGuid::makeRandom());
    const XCWString textImage = devicesGuidText(XCGuid::makeRandom());

    // A mirrored device whose building has not given its information yet
    // (a central's first seconds) is asked of the building before the
    // answer begins, so that it is described from the first request. Where
    // none of the devices asked can be described, because their building
    // has not given them, the answer says so in the building's words rather
    // than list no device.
    int unread = 200;
    bool anyDescribed = false;
    for (const XCWString& id : devicesParams(getUriParams(), L"id")) {
        const HeldDevice hold = findSeenDevice(id);
        if (hold.get() == nullptr)
            continue;
        const int status = hold.get()->readMirroredDeviceInformation(id);
        if (status != 200 && unread == 200)
            unread = status;
        else if (status == 200)
            anyDescribed = true;
    }
    if (unread != 200 && !anyDescribed)
        return answerDeviceInformationUnread(unread, "listed");
    const int flags =
        XCHttpResponse::FlagNoCache |
        (getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
    getResponse()->writeHeader(200, flags);
    writeXmlDeclaration();
    writeTag("devices");
    // The device images by key: a picture file to read, or a model's own
    // Base64 text.
    struct DeviceImage {
        XCWString file;
        XCString text;
    };
    std::map<XCWString, DeviceImage> deviceImages;
    // The images the drivers' own view texts name.
    std::map<XCWString, XCString> viewImages;
    bool anyAnalog = false, anyText = false;
    for (const XCWString& id : devicesParams(getUriParams(), L"id")) {
        // Every id names a device the user sees (above); one gone since, in
        // a reload, is left out.
        const HeldDevice hold = findSeenDevice(id);
        XCDriver* driver = hold.get();
        if (driver == nullptr)
            continue;
        const XCWString type(driver->getType());
        if (!id.equals(driver->getId().data()) && !id.equals(driver->getName().data())) {
            logMessage(LogEmerg, L"Not considered driver '%ls' (it's a '%ls')...", id.data(), type.data());
        } else {
            writeTag("device");
            // The driver's own description (id, name, description, type and
            // the type's display name), escaped by the driver.
            XCString description;
            driver->writeDescriptionXml(description);
            writeRaw(description.data());
            // What the user may do on the device besides seeing it, asked as
            // the forcing and set-up requests ask it (of the id as given):
            // a client offers only the commands its user may run, since a
            // command refused makes a browser ask for another login.
            writeElement("canForce",
                         hasDeviceRight(XCSecurityResourceKinds::KindDeviceForce, id) ? "T" : "F");
            writeElement("canSetup",
                         hasDeviceRight(XCSecurityResourceKinds::KindDeviceConfig, id) ? "T" : "F");
            // A device made from a model description shows the model's own
            // image under a key of its own.
            const bool fromModel = !driver->getCreatedFrom().isEmpty();
            const XCWString key = fromModel ? driver->getTypeWithOrigin() : type;
            if (deviceImages.find(key) == deviceImages.end()) {
                DeviceImage image;
                const XCWString icon50 = fromModel ? driver->getIcon50() : XCWString();
                if (!icon50.isEmpty())
                    wideToUtf8(image.text, icon50);
                else
                    image.file =
                        types != nullptr ? types->getDriverIcon(type, 1) : XCWString(L"SYSTEM-null_50.png");
                deviceImages[key] = image;
            }
            if (images) {
                writeTag("image");
                writeElement(L"imageId", key.data());
                writeTag("/image");
            }
            if (types != nullptr && types->hasHtml5MonitorView(type))
                writeElement("hasHTML5MonitorView", "T");
            writeTag("views");
            const int code = XCDriverTypeTable::findDriverTypeIndex(type);
            auto writeView = [&](const char* viewId, const wchar_t* textId, const XCWString& imageId) {
                writeTag("view");
                writeElement("id", viewId);
                writeTextElement("text", textId, static_cast<const wchar_t*>(nullptr));
                if (images) {
                    writeTag("image");
                    writeElement(L"imageId", imageId.data());
                    writeTag("/image");
                }
                writeTag("/view");
            };
            if (types != nullptr && code >= 0 && types->hasAnalogView(code)) {
                writeView("ANALOG", L"IDS_00340", analogImage);
                anyAnalog = true;
            }
            if (types != nullptr && code >= 0 && types->hasTextView(code)) {
                writeView("TEXT", L"IDS_00341", textImage);
                anyText = true;
            }
            if (types != nullptr && code >= 0 && types->hasAdvancedView(code)) {
                writeView("ADVANCED", L"IDS_34173", textImage);
                anyText = true;
            }
            writeTag("/views");
            writeTag("/device");
        }
        XCString view;
        driver->writeViewXml(view, id, viewImages);
        if (!view.isEmpty())
            writeRaw(withLocalRights(view, devicePartOfId(id)).data());
    }
    if (images) {
        auto writeImage = [&](const XCWString& imageId, const XCWString& file, const XCString& text) {
            writeTag("image");
            writeElement(L"imageId", imageId.data());
            if (!file.isEmpty())
                writeFileElement("image64", file.data(), true);
            else
                writeElement("image64", text);
            writeTag("/image");
        };
        for (const auto& entry : deviceImages)
            writeImage(entry.first, entry.second.file, entry.second.text);
        if (anyAnalog)
            writeImage(analogImage, XCWString(L"SYSTEM-analog_view.png"), XCString());
        if (anyText)
            writeImage(textImage, XCWString(L"SYSTEM-text_view.png"), XCString());
        for (const auto& entry : viewImages)
            if (deviceImages.find(entry.first) == deviceImages.end())
                writeImage(entry.first, XCWString(), entry.second);
    }
    writeTag("/devices");
    return finish();
}

int XCProcessHttpRequestGetDevices::answerDriverInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const std::vector<XCWString> wanted = devicesParams(getUriParams(), L"driver");
    XmlDocument answer;
    XmlNode* root = answer.createRoot(L"devices");
    if (!wanted.empty()) {
        forEachSeenDevice(FieldDevices, [&](XCDriver& driver) {
            const XCWString type(driver.getType());
            if (std::find_if(wanted.begin(), wanted.end(),
                             [&](const XCWString& w) { return w.equals(type.data()); }) == wanted.end())
                return;
            XmlNode* device = root->addChild(L"device");
            device->addChild(L"name")->setText(driver.getName());
            device->addChild(L"type")->setText(type);
        });
    }
    return writeXmlAnswer(root);
}

int XCProcessHttpRequestGetDevices::answerVarsViewer() {
    XmlDocument params;
    XmlNode* paramsRoot = params.createRoot(L"params");
    const XmlNode* query = getUriParams().getRoot();
    if (query != nullptr) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            if (name.equals(L"id") || name.equals(L"type") || name.equals(L"cxDpi") ||
                name.equals(L"cyDpi") || name.equals(L"fontHeight"))
                continue;
            XmlNode* param = paramsRoot->addChild(L"param");
            param->addChild(L"name")->setText(name);
            param->addChild(L"value")->setText((*it)->getText());
        }
    }
    const XCWString id = devicesParam(getUriParams(), L"id", L"");
    const XCWString type = devicesParam(getUriParams(), L"type", L"");
    const XCWString cxDpi = devicesParam(getUriParams(), L"cxDpi", L"76");
    const XCWString cyDpi = devicesParam(getUriParams(), L"cyDpi", L"76");
    const XCWString fontHeight = devicesParam(getUriParams(), L"fontHeight", L"10");
    const bool html5View = devicesParam(getUriParams(), L"html5View", L"F").equals(L"T");
    if (id.isEmpty())
        return answerError(404, "The parameter 'id' is missing");
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, cxDpi.data(), cyDpi.data(), fontHeight.data()))
        return answerError(400, "The parameters cxDpi, cyDpi and fontHeight give no usable view");
    int result = 0;
    const HeldDevice driver = requireSeenDevice(id, result, new SystemEventHttpDeviceDenied());
    if (!driver)
        return result;
    const XCWString device = devicePartOfId(id);
    XCWString deviceType, deviceName;
    devicesShownDevice(*driver.get(), id, deviceType, deviceName);
    postSystemEvent(new SystemEventHttpDeviceGranted(), device);
    const XCDriverTypeTable* types = XCDriverTypeTable::getInstance();
    if (html5View && (types == nullptr || !types->hasHtml5MonitorView(deviceType))) {
        // The client shows such a device without a monitor view: its name.
        XmlDocument plain;
        plain.createRoot(L"varsViewer")->addChild(L"device")->setText(deviceName);
        return writeXmlAnswer(plain.getRoot());
    }
    XmlDocument view;
    bool streamed = false;
    const int status = answerViewRequest(driver.get(), view, getResponse(), getRequestHeader(), type,
                                         cxDpi.data(), cyDpi.data(), fontHeight.data(), id, params, streamed);
    // A streamed answer is complete as it stands; one that broke off after
    // its head ends the connection.
    if (streamed)
        return status == 200 ? 1 : 0;
    if (status == 503)
        return answerError(503, "This view comes when the building server answers");
    if (status != 200 || view.getRoot() == nullptr)
        return answerError(status == 200 ? 404 : status,
                           status == 400 ? "The parameters cxDpi, cyDpi and fontHeight give no usable view"
                                         : "This device has no view of that type");
    if (html5View) {
        view.getRoot()->addChild(L"device")->setText(deviceName);
        view.getRoot()->numberChildren();
    }
    return writeXmlAnswer(view.getRoot());
}

int XCProcessHttpRequestGetDevices::answerVarsSelection() {
    return writeVarsSelectionXml(*this);
}

int XCProcessHttpRequestGetDevices::answerDevicesSelectionInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    SelectionTypeSet mask;
    for (const XCWString& word : devicesParams(getUriParams(), L"type"))
        addSelectionTypeWord(mask, word.data(), SelectionRequestKind::DeviceListing);
    if (devicesParam(getUriParams(), L"extraInfo", L"").equals(L"T"))
        mask.set(1);
    if (mask.isEmpty() || mask == SelectionTypeSet(2u, 0u))
        mask = devicesCategory(1);
    const std::vector<XCWString> deviceTypes = devicesParams(getUriParams(), L"deviceType");
    const std::vector<XCWString> notDeviceTypes = devicesParams(getUriParams(), L"notDeviceType");
    const XmlNode* query = getUriParams().getRoot();
    const bool includeVirtuals = query == nullptr || query->findNode(L"includeVirtuals") == nullptr ||
                                 devicesParam(getUriParams(), L"includeVirtuals", L"T").equals(L"T");
    auto listedIn = [](const std::vector<XCWString>& list, const wchar_t* type) {
        return std::find_if(list.begin(), list.end(), [&](const XCWString& t) { return t.equals(type); }) !=
               list.end();
    };
    auto typeWanted = [&](const wchar_t* type) {
        return (deviceTypes.empty() || listedIn(deviceTypes, type)) &&
               (notDeviceTypes.empty() || !listedIn(notDeviceTypes, type));
    };
    const SelectionTypeSet& loggerKinds = devicesCategory(4);
    const XCDriverTypeTable* types = XCDriverTypeTable::getInstance();

    XmlDocument answer;
    XmlNode* root = answer.createRoot(L"devicesSelectionInfo");
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr) {
        root->addChild(L"deviceId")->setTextUtf8(hooks->getResourceGuid(5).data());
        root->addChild(L"calculatedVariablesId")->setTextUtf8(hooks->getResourceGuid(2).data());
        root->addChild(L"eventId")->setTextUtf8(hooks->getResourceGuid(9).data());
    }
    std::map<XCWString, XCWString> listedById;
    bool discriminable = false;
    XmlNode* devices = nullptr;
    // The device step (the walk gives the devices the user sees): whether
    // the driver may be offered at all.
    auto offer = [&](XCDriver* driver) {
        if (!typeWanted(driver->getType()))
            return;
        const XCWString name = driver->getName();
        listedById[driver->getId()] = name;
        if (devices == nullptr)
            devices = root->addChild(L"devices");
        XmlNode* device = devices->addChild(L"device");
        SelectionTypeSet shared = devicesSelectionOf(driver);
        shared = SelectionTypeSet(shared.lowWord() & mask.lowWord(), shared.highWord() & mask.highWord());
        const wchar_t* any = shared.isEmpty() ? L"F" : L"T";
        device->addChild(L"enabled")->setText(any);
        device->addChild(L"canSelect")->setText(any);
        device->addChild(L"visible")->setText(any);
        const wchar_t* const kinds[] = {L"event", L"forced", L"scada", L"report"};
        for (unsigned bit = 2; bit <= 5; ++bit)
            if (shared.test(bit))
                device->addChild(kinds[bit - 2])->setText(L"T");
        if (shared.meets(loggerKinds)) {
            XmlNode* logger = device->addChild(L"logger");
            for (const DevicesLoggerBit& entry : kDevicesLoggerBits)
                if (shared.test(entry.bit))
                    logger->addChild(entry.name)->setText(L"T");
        }
        const uint32_t words[2] = {mask.lowWord(), mask.highWord()};
        driver->writeClientDescription(device, devices, words);
        if (device->childTextEquals(L"discriminable", L"T"))
            discriminable = true;
        // A device made from a model description shows the model's own
        // icon.
        const XCWString createdFrom = driver->getCreatedFrom();
        if (createdFrom.isEmpty())
            return;
        const XCWString icon16 = driver->getIcon16();
        if (icon16.isEmpty()) {
            logMessage(LogEmerg, L"Driver '%ls', created from '%ls', with no icon 16x16...", name.data(),
                       createdFrom.data());
            return;
        }
        const XCWString key = driver->getModelImageKey();
        wideToUtf8(m_images[key], icon16);
        XmlNode* imageId = device->findNode(L"image/imageId");
        if (imageId == nullptr) {
            XmlNode* image = device->findNode(L"image");
            imageId = (image != nullptr ? image : device->addChild(L"image"))->addChild(L"imageId");
        }
        imageId->setText(key);
        device->setChildText(L"type", key.data());
    };
    forEachSeenDevice(FieldDevices, [&](XCDriver& driver) { offer(&driver); });
    forEachSeenDevice(VirtualDevices, [&](XCDriver& driver) { offer(&driver); });

    // The group tree, restricted to the listed devices.
    XmlDocument groups;
    if (hooks != nullptr && hooks->copyApplicationNode(L"deviceGroups", groups) &&
        groups.getRoot() != nullptr) {
        XmlNode* tree = root->addChild(L"root");
        const uint64_t bits = (static_cast<uint64_t>(mask.highWord()) << 32) | mask.lowWord();
        std::function<void(const XmlNode*, XmlNode*)> fill = [&](const XmlNode* group, XmlNode* out) {
            XCWString groupId;
            group->getChildText(groupId, L"id", L"");
            out->addChild(L"name")->setText(groupId);
            std::vector<XCWString> subIds;
            const XmlNode* subGroups = group->findNode(L"groups");
            if (subGroups != nullptr)
                for (auto it = subGroups->childrenBegin(); it != subGroups->childrenEnd(); ++it) {
                    XCWString subId;
                    (*it)->getChildText(subId, L"id", L"");
                    if (!subId.isEmpty())
                        subIds.push_back(subId);
                }
            std::stable_sort(subIds.begin(), subIds.end(), devicesLess);
            for (const XCWString& subId : subIds)
                for (auto it = subGroups->childrenBegin(); it != subGroups->childrenEnd(); ++it) {
                    if (!(*it)->childTextEquals(L"id", subId.data()))
                        continue;
                    XmlNode* child = out->addChild(L"group");
                    fill(*it, child);
                    if (child->childCount() <= 1)
                        out->removeChild(child);
                    break;
                }
            // The system device hangs from the root of the tree.
            if (out == tree && includeVirtuals && typeWanted(L"R$SYS")) {
                bool hung = false;
                forEachSeenDevice(VirtualDevices, [&](XCDriver& driver) {
                    if (hung || std::wcsncmp(driver.getType(), L"R$SYS", 5) != 0)
                        return;
                    out->addChild(L"device")->addChild(L"id")->setText(driver.getName());
                    hung = true;
                });
            }
            std::vector<XCWString> names;
            const XmlNode* members = group->findNode(L"devices");
            if (members != nullptr)
                for (auto it = members->childrenBegin(); it != members->childrenEnd(); ++it) {
                    XCWString memberId;
                    (*it)->getChildText(memberId, L"id", L"");
                    auto found = listedById.find(memberId);
                    if (found != listedById.end())
                        names.push_back(found->second);
                }
            std::stable_sort(names.begin(), names.end(), devicesLess);
            for (const XCWString& name : names) {
                const HeldDevice driver = findSeenDevice(name);
                if (!driver)
                    continue;
                XmlNode* device = out->addChild(L"device");
                driver->writeIdIfSelectable(device, &bits);
                if (!device->hasChildren())
                    out->removeChild(device);
            }
        };
        fill(groups.getRoot(), tree);
    }
    // The ids asked that name a device this user sees mark the devices to
    // show and select; one that names a hidden device marks nothing, as an
    // unknown id does.
    std::vector<XCWString> known;
    for (const XCWString& v : devicesParams(getUriParams(), L"id"))
        if (findSeenDevice(v))
            known.push_back(v);
    std::stable_sort(known.begin(), known.end(), devicesLess);
    if (!known.empty() && devices != nullptr) {
        for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"device"))
                continue;
            XCWString did, guid;
            (*it)->getChildText(did, L"id", L"");
            (*it)->getChildText(guid, L"guid", L"");
            bool visible = false, selectable = false;
            for (const XCWString& v : known) {
                visible = visible || startsWith(v, did) || startsWith(v, guid) || startsWith(did, v) ||
                          startsWith(guid, v);
                selectable = selectable || startsWith(did, v) || startsWith(guid, v);
            }
            (*it)->setChildText(L"visible", visible ? L"T" : L"F");
            (*it)->setChildText(L"canSelect", selectable ? L"T" : L"F");
        }
    }
    // The icons of the listed types, then the models' own icons.
    if (devices != nullptr) {
        std::set<XCWString> typesListed;
        for (auto it = devices->childrenBegin(); it != devices->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"device"))
                continue;
            XCWString type;
            (*it)->getChildText(type, L"type", L"");
            if (!type.isEmpty())
                typesListed.insert(type);
        }
        for (const XCWString& type : typesListed) {
            // A model's own image key: its image follows from the map.
            if (m_images.find(type) != m_images.end())
                continue;
            XCString base64;
            if (types == nullptr || hooks == nullptr ||
                !hooks->loadImageAsBase64(base64, types->getDriverIcon(type, 0)))
                continue;
            XmlNode* image = root->addChild(L"image");
            image->addChild(L"imageId")->setText(type);
            image->addChild(L"image64")->setTextUtf8(base64.data());
        }
    }
    for (const auto& entry : m_images) {
        XmlNode* image = root->addChild(L"image");
        image->addChild(L"imageId")->setText(entry.first);
        image->addChild(L"image64")->setTextUtf8(entry.second.data());
    }
    if ((mask.test(5) || mask.test(6)) && discriminable && hooks != nullptr)
        writeSelectableDiscriminators(root->addChild(L"discriminators"), hooks->getCfgPath());
    XmlNode* loggers = root->addChild(L"loggers");
    bool first = true;
    for (const DevicesLoggerEntry& entry : kDevicesLoggers) {
        XmlNode* logger = loggers->addChild(L"logger");
        logger->addChild(L"type")->setText(entry.type);
        wchar_t textId[16];
        swprintf(textId, 16, L"IDS_%05d", entry.textId);
        logger->addChild(L"text")->addChild(L"textId")->setText(textId);
        if (first)
            logger->addChild(L"allowDiscriminator")->setText(L"T");
        first = false;
    }
    return writeXmlAnswer(root);
}

// One "discriminator" per discriminator document of the configuration
// folder that defines names and that the user may use.
void XCProcessHttpRequestGetDevices::writeSelectableDiscriminators(XmlNode* out, const XCWString& folder) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    std::vector<XCWString> files;
    XCFileFind find;
    XCWString pattern(folder);
    pattern += L"*.xdct";
    if (find.findFile(pattern)) {
        bool more;
        do {
            more = find.findNextFile();
            if (!find.isDots() && !find.isDirectory())
                files.push_back(find.getFileName());
        } while (more);
    }
    for (const XCWString& file : files) {
        std::vector<XCWString> names;
        if (!listDiscriminatorNames(folder, file, names))
            continue;
        XmlDocument document;
        XCWString path(folder);
        path += file.data();
        if (!document.load(path.data()) || document.getRoot() == nullptr)
            continue;
        XCWString id, name;
        document.getRoot()->getChildText(id, L"id", L"");
        document.getRoot()->getChildText(name, L"name", L"");
        if (hooks == nullptr || !hooks->checkResourceAccess(20, id.data(), *getRequestHeader(), ""))
            continue;
        XmlNode* discriminator = out->addChild(L"discriminator");
        discriminator->addChild(L"id")->setText(name);
        for (const XCWString& hour : names)
            if (!hour.isEmpty())
                discriminator->addChild(L"hour")->setText(hour);
    }
}

int XCProcessHttpRequestGetDevices::answerReadSetup(bool filter) {
    std::vector<XCWString> params;
    const XmlNode* query = getUriParams().getRoot();
    if (query != nullptr) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            if (name.equals(L"id") || name.equals(L"cxDpi") || name.equals(L"cyDpi") ||
                name.equals(L"fontHeight"))
                continue;
            XCWString entry(name);
            entry += L"=";
            entry += (*it)->getText();
            params.push_back(entry);
        }
    }
    const XCWString id = devicesParam(getUriParams(), L"id", L"");
    if (id.isEmpty())
        return answerError(400, "The parameter 'id' is missing");
    const XCWString checked = filter ? id : devicePartOfId(id);
    const XCWString cxDpi = devicesParam(getUriParams(), L"cxDpi", L"76");
    const XCWString cyDpi = devicesParam(getUriParams(), L"cyDpi", L"76");
    const XCWString fontHeight = devicesParam(getUriParams(), L"fontHeight", L"10");
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, cxDpi.data(), cyDpi.data(), fontHeight.data()))
        return answerError(400, "The parameters cxDpi, cyDpi and fontHeight give no usable page");
    int result = 0;
    const HeldDevice driver = requireSeenDevice(id, result, new SystemEventHttpDeviceReadDenied());
    if (!driver)
        return result;
    // Reading the set-up needs its own right on a device the user sees; the
    // refusal names the id as asked.
    if (!requireRight(XCSecurityResourceKinds::KindDeviceConfig, checked.data())) {
        postSystemEvent(new SystemEventHttpDeviceReadDenied(), checked);
        return finish();
    }
    postSystemEvent(new SystemEventHttpDeviceReadGranted(), checked);
    XCString text;
    const int status = filter ? answerReadFilterRequest(driver.get(), params, text, cxDpi.data(),
                                                        cyDpi.data(), fontHeight.data())
                              : answerReadSetupRequest(driver.get(), params, text, cxDpi.data(), cyDpi.data(),
                                                       fontHeight.data(), id);
    // A mirrored device's page comes from its building, which does not
    // answer: said so, not as a model without the page.
    if (status != 200 && status != 400 && driver->isRemoteServerSilent())
        return answerError(503, "The building server did not answer: its set-up page was not read");
    // A building refusing this server's login gave no page: said so.
    if (status != 200 && status != 400 && driver->remoteRefusedStatus() != 0)
        return answerError(403, buildingRefusalWords("set-up page", driver->remoteRefusedStatus()));
    if (status != 200)
        return answerError(status, status == 400
                                       ? "The parameters cxDpi, cyDpi and fontHeight give no usable page"
                                   : status == 501 ? "This device model has no such page"
                                                   : "The device built no page");
    const int flags =
        XCHttpResponse::FlagNoCache |
        (getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
    getResponse()->writeHeader(200, flags);
    writeRaw(text.data());
    return finish();
}

namespace {

// The devices whose variables the request's user may force from the page:
// visible ones the user may both see (the device right of the name, as for
// the device view) and force. A page of a device the user may not force
// would offer values its forcing request refuses.
class DevicesForceSetupFilter : public ForceVariablesDeviceFilter {
public:
    explicit DevicesForceSetupFilter(XCProcessHttpRequest& request) : m_request(request) {}
    bool allows(XCDriver& driver) const override {
        return m_request.seesDevice(driver) &&
               m_request.hasRight(XCSecurityResourceKinds::KindDeviceForce, driver.getName().data());
    }

private:
    XCProcessHttpRequest& m_request;
};

} // namespace

int XCProcessHttpRequestGetDevices::answerForceVariablesSetup() {
    const XCWString id = devicesParam(getUriParams(), L"id", L"");
    if (id.isEmpty())
        return answerError(404, "The parameter 'id' is missing");
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, devicesParam(getUriParams(), L"cxDpi", L"").data(),
                             devicesParam(getUriParams(), L"cyDpi", L"").data(),
                             devicesParam(getUriParams(), L"fontHeight", L"").data()))
        return answerError(400, "The parameters cxDpi, cyDpi and fontHeight give no usable page");
    int result = 0;
    const HeldDevice driver = requireSeenDevice(id, result);
    if (!driver)
        return result;
    // The page offers values to force: it needs the forcing right of the
    // device, not only the right to see it. A profile grants a device's
    // right under its id and its name alike, so the right is asked of the
    // id as the request gives it, and a refusal names only that.
    if (!requireDeviceRight(XCSecurityResourceKinds::KindDeviceForce, id))
        return finish();
    // Each "var" is checked against the user's rights on its own device:
    // the page may list variables of other devices than the one named.
    const DevicesForceSetupFilter filter(*this);
    // The page names the device it writes to: a building's device as its
    // central names it, not the building.
    XCWString deviceType, deviceName;
    devicesShownDevice(*driver.get(), id, deviceType, deviceName);
    if (deviceName.isEmpty())
        deviceName = driver.get()->getName();
    XCString text;
    if (!buildForceVariablesSetup(text, deviceName, devicesParams(getUriParams(), L"var"), &metrics, &filter))
        return answerError(404, "No variable of this device can be forced");
    const int flags =
        XCHttpResponse::FlagNoCache |
        (getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked);
    getResponse()->writeHeader(200, flags);
    writeRaw(text.data());
    return finish();
}

int XCProcessHttpRequestGetDevices::answerDeviceFileDates() {
    const XCWString id = devicesParam(getUriParams(), L"id", L"");
    const XCWString type = devicesParam(getUriParams(), L"type", L"");
    const XCWString date = devicesParam(getUriParams(), L"date", L"");
    if (id.isEmpty() || !(type.equals(L"STD") || type.equals(L"EVQ")) ||
        !(date.equals(L"BEGIN") || date.equals(L"END") || date.equals(L"BEGIN_END")))
        return answerError(400,
                           "The parameters are id, type (STD or EVQ) and date (BEGIN, END or BEGIN_END)");
    int result = 0;
    const HeldDevice driver = requireSeenDevice(id, result);
    if (!driver)
        return result;
    XCDateTime begin, end;
    bool hasBegin = false, hasEnd = false;
    if (!date.equals(L"END"))
        hasBegin = driver.get()->findRecordDateBound(begin, type, true);
    if (!date.equals(L"BEGIN"))
        hasEnd = driver.get()->findRecordDateBound(end, type, false);
    // The first record of a device stored between the two look-ups gave
    // an end without a begin: both are looked up again, so that the
    // answer names the two dates of the same records.
    if (date.equals(L"BEGIN_END") && hasBegin != hasEnd) {
        hasBegin = driver.get()->findRecordDateBound(begin, type, true);
        hasEnd = driver.get()->findRecordDateBound(end, type, false);
    }
    XmlDocument answer;
    XmlNode* root = answer.createRoot(L"deviceFileDate");
    XmlNode* device = root->addChild(L"device");
    device->addChild(L"id")->setText(id);
    XmlNode* fileDate = device->addChild(L"fileDate");
    fileDate->addChild(L"type")->setText(type);
    XCString text;
    if (hasBegin && formatDateTimeCompact(text, begin, false, false))
        fileDate->addChild(L"begin")->setTextUtf8(text.data());
    if (hasEnd && formatDateTimeCompact(text, end, false, false))
        fileDate->addChild(L"end")->setTextUtf8(text.data());
    return writeXmlAnswer(root);
}

int XCProcessHttpRequestGetDevices::answerDeviceFile() {
    const XCWString id = devicesParam(getUriParams(), L"id", L"");
    const XCWString type = devicesParam(getUriParams(), L"type", L"");
    if (id.isEmpty() || !(type.equals(L"STD") || type.equals(L"EVQ")))
        return answerError(400, "The parameters are id, type (STD or EVQ), begin and end (DDMMYYYY[hhmmss], "
                                "begin not after end)");
    XCQueryPeriod period;
    int result = 0;
    if (!readPeriod(period, XCQueryPeriod::DatesNeeded | XCQueryPeriod::EndAtDayEnd, result))
        return result;
    const XCDateTime begin = period.getBegin();
    const XCDateTime end = period.getEnd();
    const HeldDevice driver = requireSeenDevice(id, result);
    if (!driver)
        return result;
    // The driver writes and ends the whole answer; the connection is then
    // closed, since whether the stream ended cleanly is not reported.
    int64_t maxSize = XCDriver::kRawRecordsMaxSize;
    if (getUriParams().getRoot() != nullptr)
        maxSize =
            getUriParams().getRoot()->getChildInt(L"maxSize", static_cast<int>(XCDriver::kRawRecordsMaxSize));
    if (maxSize < 0 || maxSize > XCDriver::kRawRecordsMaxSize)
        maxSize = XCDriver::kRawRecordsMaxSize;
    driver.get()->writeRawRecords(begin, end, type, *getRequestHeader(), *getResponse(), maxSize);
    return 0;
}

namespace {

const XCProcessHttpRequest::DeviceCommandCode kGetCommandCodes[] = {
    {"READ_CFG", 1},
    {"READ_CONTRACTED_POWERS_CFG", 13},
    {"READ_OPC_VARS_CFG", 24},
    {"READ_OPC_VAR_PROPERTIES", 61},
    {"READ_OPC_BROWSER_SERVER", 25},
    {"READ_REMOTE_ENGINE_DEVICES_CFG", 26},
    {"READ_REMOTE_ENGINE_VARIABLES_SCREEN_CFG", 27},
    {"READ_REMOTE_ENGINE_VARIABLES_INFO_CFG", 28},
    {"CHECK_DEVICE_CONNECTION", 29},
    {"READ_XPORT_CFG", 34},
    {"READ_LELUNPLUS_CFG", 47},
    {"REFRESH_IMAGE", 38},
    {"DEVICES_SELECTION_INFO", 39},
    {"CHECK_DEVICE_FTP_CONNECTION", 48},
    {"READ_TAG", 49},
    {"RESOURCES_SELECTION_INFO", 50},
    {"EVENT_GROUPS_SELECTION_INFO", 54},
    {"READ_BOARDS", 55},
    {"READ_NODES_FILE", 58},
    {"CHECK_DEVICE_C5", 60},
};

} // namespace

int XCProcessHttpRequestGetDevices::answerGetCommand() {
    // A baud search of this request tries only the speeds it allows.
    XCBaudSearchSpeedsScope speedScope(m_searchSpeeds);
    return runDeviceCommand(kGetCommandCodes, sizeof kGetCommandCodes / sizeof kGetCommandCodes[0],
                            L"getCommand", "/services/devices/getCommand.xml");
}

namespace {

XCWString setupChildText(const XmlNode* node, const wchar_t* name) {
    XCWString out;
    if (node)
        node->getChildText(out, name, L"");
    return out;
}

// Adds the child only for a text that is not empty.
void setupAddText(XmlNode* parent, const wchar_t* name, const XCWString& text) {
    if (text.length() > 0)
        parent->addChild(name)->setText(text);
}

// Every "device" of the communication tree and, after each, the
// "childDevice" children of its "childDevices".
void setupDeviceNodes(const XmlNode* commSystem, std::vector<const XmlNode*>& out) {
    if (commSystem == nullptr)
        return;
    for (auto it = commSystem->childrenBegin(); it != commSystem->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"device"))
            continue;
        out.push_back(*it);
        if (const XmlNode* children = (*it)->findNode(L"childDevices"))
            for (auto c = children->childrenBegin(); c != children->childrenEnd(); ++c)
                if ((*c)->getName().equals(L"childDevice"))
                    out.push_back(*c);
    }
}

// The device with this id, else with this name; null when none.
const XmlNode* setupFindDevice(const std::vector<const XmlNode*>& devices, const XCWString& key) {
    for (const XmlNode* node : devices)
        if (setupChildText(node, L"id") == key)
            return node;
    for (const XmlNode* node : devices)
        if (setupChildText(node, L"name") == key)
            return node;
    return nullptr;
}

// The child of the set-up list whose "driverId" is the device's id. The ids
// are compared as texts, never built into a lookup path.
const XmlNode* setupFor(const XmlNode* setups, const XmlNode* device) {
    if (setups == nullptr || device == nullptr)
        return nullptr;
    const XCWString id = setupChildText(device, L"id");
    for (auto it = setups->childrenBegin(); it != setups->childrenEnd(); ++it)
        if (setupChildText(*it, L"driverId") == id)
            return *it;
    return nullptr;
}

} // namespace

bool XCProcessHttpRequestGetDevices::setupDeviceShown(const XmlNode* device) {
    const XCWString id = setupChildText(device, L"id");
    // The one rule, asked of the driver made for the device, else of its
    // configuration; the look-up only chooses which of the two is asked.
    const HeldDevice made = findDeviceIgnoringRights(id);
    if (made)
        return seesDevice(*made);
    return seesDevice(setupChildText(device, L"name"), id, !device->childTextEquals(L"visible", L"F"));
}

int XCProcessHttpRequestGetDevices::answerDriverSetups(DriverSetupKind kind) {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    int result = 0;
    if (!requireSeen(L"id", ListedDevices, EveryOne, result))
        return result;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XmlDocument commSystem, setupsDoc;
    const bool hasTree = hooks != nullptr && hooks->copyApplicationNode(L"commSystem", commSystem);
    const wchar_t* setupsName = kind == SetupUnits ? L"unitSetups" : L"viewSetups";
    const bool hasSetups = hooks != nullptr && hooks->copyApplicationNode(setupsName, setupsDoc);
    std::vector<const XmlNode*> devices;
    if (hasTree)
        setupDeviceNodes(commSystem.getRoot(), devices);
    const XmlNode* setups = hasSetups ? setupsDoc.getRoot() : nullptr;

    std::vector<XCWString> ids;
    if (const XmlNode* query = getUriParams().getRoot())
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"id"))
                ids.push_back((*it)->getText());

    // Only devices the user may see are listed: a hidden device (no device
    // right, or not visible) is left out as an unknown id is, so that its
    // name and set-up do not show.
    std::vector<const XmlNode*> shown;
    for (const XmlNode* device : devices)
        if (setupDeviceShown(device))
            shown.push_back(device);
    devices.swap(shown);

    // The entries: (device node, set-up node or null).
    std::vector<std::pair<const XmlNode*, const XmlNode*>> entries;
    if (kind == SetupParameters) {
        if (ids.empty()) {
            for (const XmlNode* device : devices)
                entries.emplace_back(device, setupFor(setups, device));
        } else {
            for (const XCWString& id : ids)
                if (const XmlNode* device = setupFindDevice(devices, id))
                    entries.emplace_back(device, setupFor(setups, device));
        }
    } else if (setups != nullptr) {
        if (ids.empty()) {
            for (auto it = setups->childrenBegin(); it != setups->childrenEnd(); ++it)
                if (const XmlNode* device = setupFindDevice(devices, setupChildText(*it, L"driverId")))
                    entries.emplace_back(device, *it);
        } else {
            for (const XCWString& id : ids) {
                const XmlNode* device = setupFindDevice(devices, id);
                if (const XmlNode* setup = setupFor(setups, device))
                    entries.emplace_back(device, setup);
            }
        }
    }

    XmlDocument answer;
    const wchar_t* rootName = kind == SetupParameters ? L"parametersDriver"
                              : kind == SetupUnits    ? L"unitDrivers"
                                                      : L"limitDrivers";
    XmlNode* root = answer.createRoot(rootName);
    for (const auto& entry : entries) {
        const XmlNode* device = entry.first;
        const XmlNode* setup = entry.second;
        if (kind == SetupParameters) {
            XmlNode* item = root->addChild(L"parameterDriver");
            setupAddText(item, L"name", setupChildText(device, L"name"));
            setupAddText(item, L"period", setupChildText(device, L"savePeriod"));
            setupAddText(item, L"discriminator", setupChildText(device, L"discriminator"));
            if (setup)
                setupAddText(item, L"representation", setupChildText(setup, L"representation"));
            continue;
        }
        const bool units = kind == SetupUnits;
        XmlNode* item = root->addChild(units ? L"unitDriver" : L"limitDriver");
        setupAddText(item, L"name", setupChildText(device, L"name"));
        XmlNode* list = item->addChild(units ? L"units" : L"limits");
        for (auto it = setup->childrenBegin(); it != setup->childrenEnd(); ++it) {
            const XmlNode* source = *it;
            if (!source->getName().equals(units ? L"unit" : L"check"))
                continue;
            XmlNode* out = list->addChild(units ? L"unit" : L"limit");
            if (units) {
                setupAddText(out, L"var", setupChildText(source, L"name"));
                setupAddText(out, L"decimals", setupChildText(source, L"decimals"));
                setupAddText(out, L"factor", setupChildText(source, L"factor"));
            } else {
                for (const wchar_t* name : {L"var", L"nominal", L"maxW", L"maxD", L"minW", L"minD"})
                    setupAddText(out, name, setupChildText(source, name));
            }
        }
    }
    return writeXmlAnswer(root);
}

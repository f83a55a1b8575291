/*
 * Answers JSON requests, in large part by fetching XML from another service through a loop-back
 * call and converting it. process() tries the names in order and checks rights before such a call,
 * which then carries getUser(). forwardXml() converts while the document is written out, whereas
 * forwardLayout() builds the complete JSON text first; failed calls of both end in
 * answerLoopbackFailure(). answerStatus() instead gathers its values directly from the devices,
 * the event server, the record store and the service hooks.
 */
#include "http/query/XCProcessHttpRequestGetHtml5Api.h"

#include "datafiles/RecordStoreReport.h"
#include "drivers/framework/XCDriver.h"
#include "events/XCEventServer.h"
#include "events/system/SystemEventHttpReportDenied.h"
#include "events/system/SystemEventHttpReportGranted.h"
#include "events/system/SystemEventHttpScadaDenied.h"
#include "events/system/SystemEventHttpScadaGranted.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCEventsRecordsAnswer.h"
#include "http/webtools/XCRecordsEveAnswer.h"
#include "http/webtools/XCSystemInformationAnswer.h"
#include "http/webtools/XCWebToolsLoopback.h"
#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionJson.h"
#include "http/webtools/XCWebToolsXmlDocumentExtended.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

namespace {

// The configuration areas whose change stamps make the status text.
const int kHtml5GuidDevices = 5;
const int kHtml5GuidScadas = 15;
const int kHtml5GuidFirst = 1;

// The body length is not announced by the callers, so the answer is either deflated, when the
// client accepts that, or chunked. A request without a header counts as not accepting deflate.
int html5Flags(const XCProcessHttpRequest& request) {
    const XCHttpRequestHeader* head = request.getRequestHeader();
    return head != nullptr && head->acceptsDeflate()
               ? (XCHttpResponse::FlagNoCache | XCHttpResponse::FlagDeflate)
               : (XCHttpResponse::FlagNoCache | XCHttpResponse::FlagChunked);
}

// Changes the letters a to z alone, byte by byte, so the bytes of multi-byte characters stay as
// they are and the locale plays no part.
XCString html5Upper(const XCString& text) {
    std::string out(text.data(), static_cast<size_t>(text.length()));
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return XCString(out.c_str());
}

// The JSON answers that are an XML service's answer as it is, converted:
// the name asked, the XML request forwarded, whether the request's query
// goes with it and what is added to it. byDeviceId: the "id" parameters
// name devices, and one that names no device the user sees is answered
// here with the line that names it.
struct Forward {
    const char* name;
    const wchar_t* target;
    bool withQuery;
    const wchar_t* extra;
    bool byDeviceId;
};
// An entry whose target already contains a "?" must leave withQuery false and extra null, because
// process() would otherwise start a second query behind it.
const Forward kForwards[] = {
    {"scadasTree.json", L"/services/scadas/information.xml", false, nullptr, false},
    {"reportsTree.json", L"/services/reports/information.xml", false, nullptr, false},
    {"devicesSelectionInfo.json", L"/services/devices/devicesSelectionInfo.xml", true, nullptr, false},
    {"devicesMonitorInfo.json", L"/services/devices/devices.xml?devicesName=F", false, nullptr, false},
    {"devicesInfo.json", L"/services/devices/deviceInfo.xml", true, nullptr, true},
    {"devicesStatus.json", L"/services/devices/statusTree.xml", true, nullptr, false},
    {"varsViewer.json", L"/services/devices/varsViewer.xml", true, L"html5View=T", true},
    {"deviceState.json", L"/services/devices/deviceState.xml", true, nullptr, true},
};

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetHtml5Api::create() {
    return new XCProcessHttpRequestGetHtml5Api();
}

int XCProcessHttpRequestGetHtml5Api::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "status.json"))
        return answerStatus();
    if (matchesRequest(path, "information.json")) {
        // The system information in its XML form, converted by the base.
        return writeSystemInformationXml(*this);
    }
    if (matchesRequest(path, "deviceId.json"))
        return answerDeviceId();
    if (matchesRequest(path, "varInfo.json"))
        return answerVarInfoJson();
    if (matchesRequest(path, "records.json"))
        return answerRecordsJson();
    if (matchesRequest(path, "recordsEve.json"))
        return writeRecordsEveJson(this, 0);
    if (matchesRequest(path, "recordsLog.json"))
        return writeRecordsEveJson(this, 1);
    if (matchesRequest(path, "values.json"))
        return answerValues();
    if (matchesRequest(path, "nearestRecordDates.json"))
        return answerNearestRecordDates();
    if (matchesRequest(path, "eventsActived.json")) {
        // Refused here, before the loop-back request is made. A false result needs no more than
        // finish() to close the answer.
        if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            return finish();
        return forwardXml(L"/services/events/actived.xml");
    }
    if (matchesRequest(path, "eventsNotified.json")) {
        if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            return finish();
        return forwardXml(L"/services/events/notified.xml");
    }
    if (matchesRequest(path, "eventsInfo.json"))
        return answerEventsInfo();
    if (matchesRequest(path, "eventsRecords.json"))
        return writeEventsRecordsJson(this);
    if (matchesRequest(path, "eventsActions.json")) {
        // The system right, as for every other forwarded answer.
        if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            return finish();
        return forwardLayout(L"/services/system/eventsActions.xml", XCWString());
    }
    for (const Forward& forward : kForwards) {
        if (!matchesRequest(path, forward.name))
            continue;
        if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            return finish();
        int result = 0;
        // On false the outcome is already in result and is returned as it is, unlike
        // requireRight(), after which the answer is closed with finish().
        if (forward.byDeviceId && !requireSeen(L"id", ListedDevices, EveryOne, result))
            return result;
        XCWString target(forward.target);
        // The request's query brings its own "?", so extra needs one only when that query is
        // empty. varsViewer.json with "?id=D1" becomes "varsViewer.xml?id=D1&html5View=T", and
        // without a query "varsViewer.xml?html5View=T".
        XCWString query = forward.withQuery ? getRequestQuery(*this) : XCWString();
        if (forward.extra != nullptr) {
            query += query.isEmpty() ? L"?" : L"&";
            query += forward.extra;
        }
        target += query;
        return forwardXml(target);
    }
    if (matchesRequest(path, "varsSelection.json")) {
        if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
            return finish();
        return writeVarsSelectionJson(*this);
    }
    if (matchesRequest(path, "reportState.json"))
        return answerReportState();
    if (matchesRequest(path, "report.json"))
        return answerReport();
    if (matchesRequest(path, "scadaState.json"))
        return answerScada(true);
    if (matchesRequest(path, "scada.json"))
        return answerScada(false);
    if (matchesRequest(path, "forceVariablesSetup.json"))
        return answerForceVariablesSetup();
    return XCProcessHttpRequest::process();
}

// Gives the text of the first parameter with this name. A missing parameter and one with an empty
// value both come back empty, so callers treat them alike.
XCWString XCProcessHttpRequestGetHtml5Api::queryParam(const wchar_t* name) const {
    XCWString text;
    const XmlNode* root = getUriParams().getRoot();
    if (root == nullptr)
        return text;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            return (*it)->getText();
    return text;
}

// Built from the table itself, so the list stays in step with what the loop in process() forwards.
std::vector<std::string> XCProcessHttpRequestGetHtml5Api::forwardedNames() {
    std::vector<std::string> names;
    for (const Forward& forward : kForwards)
        names.push_back(forward.name);
    return names;
}

int XCProcessHttpRequestGetHtml5Api::writeStatusOnly(int status) {
    getResponse()->writeHeader(status, 0);
    return finish();
}

// 404 and 503 pass through unchanged, while -2, 0 or 600 become 502.
int XCProcessHttpRequestGetHtml5Api::answerStatusOf(int loopbackResult) {
    // A call that ended without an HTTP status is a failure of the server
    // behind this one: a gateway error, never a negative status line.
    return loopbackResult >= 100 && loopbackResult <= 599 ? loopbackResult : 502;
}

// The request is a parameter, so that the failure of a loop-back call can be answered for
// whichever handler made it. When isWordedRefusal() accepts the pair, status and text both reach
// answerError(); otherwise only a bare status goes out and the text is dropped.
int XCProcessHttpRequestGetHtml5Api::answerLoopbackFailure(XCProcessHttpRequest& request, int loopbackResult,
                                                           const std::string& refusal) {
    if (XCWebToolsLoopback::isWordedRefusal(loopbackResult, refusal))
        return request.answerError(loopbackResult, XCString(refusal.c_str()));
    request.getResponse()->writeHeader(answerStatusOf(loopbackResult), 0);
    return request.getResponse()->finish();
}

int XCProcessHttpRequestGetHtml5Api::answerDeviceId() {
    // Nothing is known under this name; the client gets an answer rather
    // than a closed connection.
    return writeStatusOnly(404);
}

// Joins the engine id and three stamps with underscores in a fixed order: "ab", "1c", "2d" and
// "3e" give "AB_1C_2D_3E". A client can compare the whole text to notice a change in one of the
// areas. Without hooks the text is empty.
XCString XCProcessHttpRequestGetHtml5Api::statusText() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString text;
    if (hooks == nullptr)
        return text;
    text = html5Upper(hooks->getEngineIdText());
    const int kinds[] = {kHtml5GuidDevices, kHtml5GuidScadas, kHtml5GuidFirst};
    for (int kind : kinds) {
        text += "_";
        text += html5Upper(hooks->getResourceGuid(kind));
    }
    return text;
}

// Folds the states of the visited devices into one number, where 2 outranks 4 and 4 outranks 1.
// Statuses 1, 130 and 4 give 4; a further device with status 6 makes it 2; no device at all gives
// 1.
int XCProcessHttpRequestGetHtml5Api::getDevicesStatus(XCProcessHttpRequest& request) {
    int result = 1;
    bool failed = false;
    request.forEachSeenDevice(FieldDevices, [&](XCDriver& driver) {
        const int status = driver.getStatus();
        // Odd statuses and 130 leave the result alone. Returning ends only this call and not the
        // walk, so after a failure the remaining devices are visited but skipped.
        if (failed || (status & 1) != 0 || status == 130)
            return;
        if (status == 4)
            result = 4;
        else
            failed = true;
    });
    return failed ? 2 : result;
}

int XCProcessHttpRequestGetHtml5Api::answerStatus() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const int devices = getDevicesStatus(*this);
    int active = 0;
    int notified = 0;
    XCDateTime last;
    XCEventServer* events = XCEventServer::instance();
    // Without an event server both counts stay 0, and their members are left out below.
    if (events != nullptr) {
        active = events->countActiveEvents(*getRequestHeader());
        notified = events->countNotifiedEvents(*getRequestHeader());
        last = events->lastEventDate();
    }
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    JsonValue* root = json.getRoot();
    // Counts of zero are not written, so a client has to read a missing eActive or eNotified as 0.
    if (active > 0)
        root->setMemberInt(L"eActive", active);
    if (notified > 0)
        root->setMemberInt(L"eNotified", notified);
    if (last.isValid()) {
        XCString date;
        formatDateTimeCompact(date, last, false, false);
        XCWString wide;
        utf8ToWide(wide, date);
        root->setMemberString(L"eLastClientActionsDateTime", wide.data());
    }
    // While the wall clock is behind stored records no record is stored:
    // how many devices and groups hold theirs, and the stored record the
    // clock has to pass.
    const RecordsHeldState held = recordsHeldState();
    if (held.holders > 0) {
        root->setMemberInt(L"recordsHeld", held.holders);
        // The date is written only beside recordsHeld, and a client must cope with the count
        // coming without it.
        if (held.until.isValid()) {
            XCString date;
            formatDateTimeCompact(date, held.until, false, false);
            XCWString wide;
            utf8ToWide(wide, date);
            root->setMemberString(L"recordsHeldUntil", wide.data());
        }
    }
    // This member and status are part of every 200 answer, unlike the conditional ones above.
    root->setMemberInt(L"devices", devices);
    XCWString status;
    utf8ToWide(status, statusText());
    root->setMemberString(L"status", status.data());
    XCString text;
    root->writeTo(text);
    getResponse()->writeHeader(200, html5Flags(*this));
    getResponse()->write(text.data(), text.length());
    // The text is JSON already, so the response is finished directly, without the conversion that
    // writeXmlNode() and finish() carry out for XML answers.
    return getResponse()->finish();
}

int XCProcessHttpRequestGetHtml5Api::forwardXml(const XCWString& path) {
    // The loop-back call keeps the document's room: it outlives it.
    XCWebToolsLoopback loopback;
    XmlDocument answer;
    std::string refusal;
    const int result = loopback.getXml(path.data(), answer, getUser(), refusal);
    // A 200 without a root element is handed on as -2, which answerStatusOf() maps to 502, so an
    // empty document never looks like a success.
    if (result != 200 || !answer.hasRoot())
        return answerLoopbackFailure(*this, result == 200 ? -2 : result, refusal);
    // Written only once the XML has arrived, since the status could not be changed to an error
    // afterwards.
    getResponse()->writeHeader(200, html5Flags(*this));
    // Converted along its longest run of like children as it is written,
    // or, when its shape allows none, its text held for the conversion at
    // the end, the document gone first.
    writeXmlNode(answer.getRoot(), true);
    // The document has to be written before it is released, and must not be read after this line.
    loopback.release(answer);
    return finish();
}

// Adds the request's own query to path in every case, so callers pass a path without a query and
// put fixed parameters into extra. The conversion is done by toJson() of the extended document,
// and the whole text is held in memory before it is sent.
int XCProcessHttpRequestGetHtml5Api::forwardLayout(const XCWString& path, const XCWString& extra) {
    XCWString target(path);
    const XCWString query = getRequestQuery(*this);
    target += query;
    if (!extra.isEmpty()) {
        // With the query "?id=R1" and extra "info=LAYOUT" the target ends in "?id=R1&info=LAYOUT";
        // without a query, extra opens it with "?".
        target += query.isEmpty() ? L"?" : L"&";
        target += extra;
    }
    XCWebToolsLoopback loopback;
    XCWebToolsXmlDocumentExtended answer;
    std::string refusal;
    const int result = loopback.getXml(target.data(), answer, getUser(), refusal);
    if (result != 200 || !answer.hasRoot())
        return answerLoopbackFailure(*this, result == 200 ? -2 : result, refusal);
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    answer.toJson(*json.getRoot());
    XCString text;
    json.getRoot()->writeTo(text);
    getResponse()->writeHeader(200, html5Flags(*this));
    getResponse()->write(text.data(), text.length());
    return getResponse()->finish();
}

// Fetches the user's events and trims each one before the conversion, so the client receives a
// reduced form of the XML service's answer.
int XCProcessHttpRequestGetHtml5Api::answerEventsInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    // The loop-back call keeps the document's room: it outlives it.
    XCWebToolsLoopback loopback;
    XmlDocument answer;
    std::string refusal;
    const int result = loopback.getXml(L"/services/user/eventsInfo.xml", answer, getUser(), refusal);
    if (result != 200 || !answer.hasRoot())
        return answerLoopbackFailure(*this, result == 200 ? -2 : result, refusal);
    // The events element may be the root or be found beneath it. If there is none, the document is
    // sent untrimmed.
    XmlNode* events = answer.getRoot()->getName().equals(L"events") ? answer.getRoot()
                                                                    : answer.getRoot()->findNode(L"events");
    if (events != nullptr) {
        for (auto event = events->childrenBegin(); event != events->childrenEnd(); ++event) {
            // Unwanted children are collected first and removed after the loop, because removing
            // them during the walk could invalidate its iterators.
            std::vector<XmlNode*> drop;
            for (auto child = (*event)->childrenBegin(); child != (*event)->childrenEnd(); ++child) {
                const XCWString& name = (*child)->getName();
                // A list of what is kept: a child the XML service adds later stays out of the JSON
                // until its name is entered here.
                if (!name.equals(L"id") && !name.equals(L"name") && !name.equals(L"description") &&
                    !name.equals(L"eventsGroups"))
                    drop.push_back(*child);
            }
            for (XmlNode* child : drop)
                (*event)->removeChild(child);
        }
    }
    getResponse()->writeHeader(200, html5Flags(*this));
    // Converted along its longest run of like children as it is written,
    // or, when its shape allows none, its text held for the conversion at
    // the end, the document gone first.
    writeXmlNode(answer.getRoot(), true);
    loopback.release(answer);
    return finish();
}

int XCProcessHttpRequestGetHtml5Api::answerReport() {
    const XCWString id = queryParam(L"id");
    if (id.isEmpty())
        return writeStatusOnly(404);
    // The period is forwarded with the query: it is refused here, with the
    // line naming the parameter, before any look-up.
    XCQueryPeriod period;
    int result = 0;
    // Only the outcome of the reading matters here; period is not used further, as the parameters
    // travel on in the query.
    if (!readPeriodAfterLogin(period, 0, result))
        return result;
    // The part before the first dot names the engine: "E1.R7" is checked as device "E1". The
    // report right and the two system events belong to the branch for ids without a dot.
    const int32_t dot = id.find(L".");
    if (dot >= 0) {
        // A report of a remote engine: the engine must be a device the user
        // sees.
        XCWString engine;
        engine.assignSubstring(id, 0, dot);
        if (!requireSeenDevice(engine, result))
            return result;
    } else {
        if (!requireRight(XCSecurityResourceKinds::KindReport, id.data())) {
            postSystemEvent(new SystemEventHttpReportDenied(), id);
            return finish();
        }
        // Posted before the layout is fetched, so the event records that access was granted and
        // not that the layout could be delivered.
        postSystemEvent(new SystemEventHttpReportGranted(), id);
    }
    return forwardLayout(L"/services/reports/reportLayout.xml", L"info=LAYOUT");
}

// Uses the same layout service as answerReport() but asks for values and toolbar, and posts no
// system event whether the right is held or not. The period is checked before the right, so a bad
// period is reported first.
int XCProcessHttpRequestGetHtml5Api::answerReportState() {
    const XCWString id = queryParam(L"id");
    if (id.isEmpty())
        return writeStatusOnly(404);
    // The period is forwarded with the query: it is refused here, with the
    // line naming the parameter, before any look-up.
    XCQueryPeriod period;
    int result = 0;
    if (!readPeriodAfterLogin(period, 0, result))
        return result;
    if (!requireRight(XCSecurityResourceKinds::KindReport, id.data()))
        return finish();
    return forwardLayout(L"/services/reports/reportLayout.xml", L"info=VALUES&info=TOOLBAR");
}

// Both forms need the same screen right. They differ in the service asked and in the trace they
// leave: the state form posts no event, the layout form posts one for a refusal and one for a
// grant.
int XCProcessHttpRequestGetHtml5Api::answerScada(bool state) {
    const XCWString id = queryParam(L"id");
    if (id.isEmpty())
        return writeStatusOnly(404);
    if (state) {
        if (!requireRight(XCSecurityResourceKinds::KindScreen, id.data()))
            return finish();
        return forwardLayout(L"/services/scadas/scadaState.xml", XCWString());
    }
    if (!requireRight(XCSecurityResourceKinds::KindScreen, id.data())) {
        postSystemEvent(new SystemEventHttpScadaDenied(), id);
        return finish();
    }
    // Follows the right check and precedes the fetch, so a layout that then fails has still been
    // recorded as granted.
    postSystemEvent(new SystemEventHttpScadaGranted(), id);
    return forwardLayout(L"/services/scadas/scadaLayout.xml", XCWString());
}

// The type decides first: SCADA gives 404, and a missing or unknown type gives 200 without a body.
// Only DEVICE goes on to the id and the checks on the device.
int XCProcessHttpRequestGetHtml5Api::answerForceVariablesSetup() {
    const XCWString type = queryParam(L"type");
    if (type.equals(L"SCADA"))
        return writeStatusOnly(404);
    if (!type.equals(L"DEVICE"))
        return writeStatusOnly(200);
    const XCWString id = queryParam(L"id");
    if (id.isEmpty())
        return writeStatusOnly(404);
    int result = 0;
    // The device must be one the user sees before the force right on it is asked. The first check
    // leaves its outcome in result, the second is closed with finish().
    if (!requireSeenDevice(id, result))
        return result;
    if (!requireDeviceRight(XCSecurityResourceKinds::KindDeviceForce, id))
        return finish();
    // Nothing extra is needed, as forwardLayout() passes on the request's query with its type and
    // id.
    return forwardLayout(L"/services/devices/forceVariablesSetup.xml", XCWString());
}

/*
 * Answers an end-user client's requests about the live installation in XML or JSON. The dispatcher
 * compares the path with the known request names and hands it to one handler; what it does not
 * know goes to the base class. The handlers written out here share one course: check the system
 * right, read the URI parameters, drop what the user may not see, then write the header and the
 * elements and finish. Whatever may still refuse a request has to run before the header goes out.
 * Event and value data come from process-wide services that may be absent, in which case the
 * answer keeps its outer elements but holds no data from them.
 */
#include "http/query/XCProcessHttpRequestGetUser.h"

#include <cwchar>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "datafiles/recordsets/EveLoggerDataRecord.h"
#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/RecordLookup.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCJsonFormResponse.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/AnswerTexts.h"
#include "http/webtools/XCEventsCatalog.h"
#include "http/webtools/XCEventsRecordsAnswer.h"
#include "http/webtools/XCRecordsEveAnswer.h"
#include "http/webtools/XCRecordsAnswer.h"
#include "http/webtools/XCVarInfoAnswer.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/SelectionTypeWords.h"
#include "selections/XCTelvaroFlags.h"

namespace {

// The id of the pseudo group of the events that belong to no group.
const wchar_t* const kUserUngroupedEvents = L"22222222-2222-2222-2222-222222222222";

// Looks only at the direct children of the root and keeps every match in document order,
// duplicates included, which is how a request names several devices or variables. A document
// without a root gives an empty list, so callers can loop over the result without a check.
std::vector<XCWString> userParams(const XmlDocument& params, const wchar_t* name) {
    std::vector<XCWString> out;
    const XmlNode* root = params.getRoot();
    if (root == nullptr)
        return out;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            out.push_back((*it)->getText());
    return out;
}

// The first value of a parameter; the default when there is none.
XCWString userParam(const XmlDocument& params, const wchar_t* name, const wchar_t* defaultValue) {
    // The default stands for a missing parameter only: one that is given with an empty value
    // yields the empty text, not the default.
    const std::vector<XCWString> all = userParams(params, name);
    return all.empty() ? XCWString(defaultValue) : all.front();
}

// The last value of a parameter; the default when there is none.
XCWString userLastParam(const XmlDocument& params, const wchar_t* name, const wchar_t* defaultValue) {
    const std::vector<XCWString> all = userParams(params, name);
    return all.empty() ? XCWString(defaultValue) : all.back();
}

// The length test comes first so that the comparison stays within the text. The comparison is
// case-sensitive, and an empty prefix matches every text.
bool userStartsWith(const XCWString& text, const XCWString& prefix) {
    return text.length() >= prefix.length() && std::wcsncmp(text.data(), prefix.data(), prefix.length()) == 0;
}

// The selection set takes its bits as two 32-bit words, the low one first. A variable with only
// flag 33 set gives 0 for the first word and 2 for the second.
SelectionTypeSet userFlagsOf(const VariableInfo& info) {
    const unsigned long long bits = info.flags.to_ullong();
    return SelectionTypeSet(static_cast<uint32_t>(bits & 0xffffffffull), static_cast<uint32_t>(bits >> 32));
}

// Adds what a type word stands for; "ALL" is every type.
void addUserTypeWord(SelectionTypeSet& mask, const XCWString& word) {
    // Nothing thrown while the masks are looked up leaves this function, so one type word cannot
    // end the whole request. A word that is none of the four named below then adds nothing to the
    // mask.
    try {
        if (word.equals(L"ALL")) {
            mask |= XCTelvaroFlags::instance().getMask(1);
            return;
        }
        addSelectionTypeWord(mask, word.data(), SelectionRequestKind::DeviceListing);
    } catch (...) {
        // Without the process-wide masks a category word selects every type.
        if (word.equals(L"ALL") || word.equals(L"GRAPH") || word.equals(L"TABLE") || word.equals(L"LOGGER"))
            mask |= SelectionTypeSet(0xffffffffu, 3u);
    }
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetUser::create() {
    return new XCProcessHttpRequestGetUser();
}

// The first matching name decides and its handler's result is returned unchanged. An unbound
// request is left at once with 0, before its path is read. A new request needs its test ahead of
// the final call to the base class.
int XCProcessHttpRequestGetUser::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    // Each request has a ".json" form: the XML answer converted, or the
    // JSON writer of the records the html5Api service answers with.
    if (matchesRequest(path, "devices.xml") || matchesRequest(path, "devices.json"))
        return answerDevices();
    if (matchesRequest(path, "deviceInfo.xml") || matchesRequest(path, "deviceInfo.json"))
        return answerDeviceInfo();
    if (matchesRequest(path, "varInfo.xml"))
        return answerVarInfoXml();
    if (matchesRequest(path, "varInfo.json"))
        return answerVarInfoJson();
    if (matchesRequest(path, "values.xml") || matchesRequest(path, "values.json"))
        return answerValues();
    if (matchesRequest(path, "records.xml"))
        return answerRecordsXml();
    if (matchesRequest(path, "records.json"))
        return answerRecordsJson();
    if (matchesRequest(path, "events.xml") || matchesRequest(path, "events.json"))
        return answerEvents();
    // The two XML requests share one handler and differ only in the flag, which picks the
    // variables read for each device. Their JSON forms go to a separate writer, so a change to one
    // form does not reach the other.
    if (matchesRequest(path, "recordsEve.xml"))
        return answerEveLogRecords(true);
    if (matchesRequest(path, "recordsEve.json"))
        return writeRecordsEveJson(this, 0);
    if (matchesRequest(path, "recordsLog.xml"))
        return answerEveLogRecords(false);
    if (matchesRequest(path, "recordsLog.json"))
        return writeRecordsEveJson(this, 1);
    if (matchesRequest(path, "nearestRecordDates.xml") || matchesRequest(path, "nearestRecordDates.json"))
        return answerNearestRecordDates();
    if (matchesRequest(path, "eventsInfo.xml") || matchesRequest(path, "eventsInfo.json"))
        return answerEventsInfo();
    if (matchesRequest(path, "eventsExtended.xml"))
        return answerEventsExtendedXml();
    if (matchesRequest(path, "eventsExtended.json"))
        return writeEventsRecordsJson(this);
    return XCProcessHttpRequest::process();
}

// Field devices are listed in every answer, virtual ones only when the request has at least one
// info parameter. Both walks go over devices the user may see, so no further check is made on each
// device.
int XCProcessHttpRequestGetUser::answerDevices() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    std::vector<XCWString> prefixes;
    // Each info value is a name prefix for the virtual devices. ALL is turned into R$, so it
    // selects the names that begin with R$; any other value is compared as given, for example
    // R$EVE_ for the events variables devices.
    for (const XCWString& info : userParams(getUriParams(), L"info"))
        prefixes.push_back(info.equals(L"ALL") ? XCWString(L"R$") : info);
    bool uuid = false;
    // One value of T among several is enough to switch the ids from names to the drivers' own ids;
    // other values are ignored.
    for (const XCWString& text : userParams(getUriParams(), L"uuid"))
        uuid = uuid || text.equals(L"T");
    answerBeginHeader(this, true);
    writeXmlDeclaration();
    writeTag("devices");
    // Remembers the drivers already written, by address, across both walks. A device met twice, or
    // one that matches in both the field and the virtual walk, gives a single id element.
    std::set<const XCDriver*> written;
    forEachSeenDevice(FieldDevices, [&](XCDriver& driver) {
        if (written.insert(&driver).second)
            writeElementWide("id", (uuid ? driver.getId() : driver.getName()).data());
    });
    if (!prefixes.empty()) {
        forEachSeenDevice(VirtualDevices, [&](XCDriver& driver) {
            const XCWString name = driver.getName();
            bool matches = false;
            for (const XCWString& prefix : prefixes)
                if (!matches && userStartsWith(name, prefix))
                    matches = true;
            if (matches && written.insert(&driver).second)
                writeElementWide("id", (uuid ? driver.getId() : name).data());
        });
    }
    writeTag("/devices");
    return finish();
}

int XCProcessHttpRequestGetUser::answerDeviceInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const std::vector<XCWString> types = userParams(getUriParams(), L"type");
    // The words of all type parameters are gathered into one mask, so a variable passes when it
    // meets what any of them stands for.
    SelectionTypeSet mask;
    for (const XCWString& word : types)
        addUserTypeWord(mask, word);
    // The last type value decides whether the mask is used at all. Without a type, or with an
    // empty last one, every variable of the device is a candidate.
    const bool filter = !types.empty() && !types.back().isEmpty();
    // The presence of the parameter counts, not its value.
    const bool withChilds = !userParams(getUriParams(), L"childs").empty();
    // A request that names a device the user may see lists the ones it may
    // see and passes over the others, unknown or not; one that names none
    // is refused.
    int result = 0;
    // When this check or the listing after it fails, the helper has set the result, which is
    // returned as it is. Both come before the header because a refusal needs a status of its own.
    if (!requireSeen(L"id", ListedDevices, AnyOne, result))
        return result;
    std::vector<ListedDevice> devices;
    if (!listSeenDevices(userParams(getUriParams(), L"id"), devices, result))
        return result;
    answerBeginHeader(this, true);
    writeXmlDeclaration();
    writeTag("devices");
    for (const ListedDevice& listed : devices) {
        XCDriver* driver = listed.device.get();
        const XCWString name = driver->getName();
        // A remote engine's mirrored device is listed as its building
        // describes it, named as it is known here, with its own variables
        // (as its values and variable information list them); any other
        // device as its driver describes itself.
        XmlDocument mirrored;
        // The return value is not needed: whether the document has a root afterwards tells a
        // mirrored device from any other. The node taken from it points into this document, which
        // therefore has to live as long as the loop body.
        driver->findMirroredDevice(listed.id, mirrored);
        const XmlNode* described = mirrored.getRoot();
        // Follows the node without a test, so it may be called only where the node is known to be
        // set; each use below sits behind that condition.
        const auto describedText = [described](const wchar_t* element) {
            XCWString text;
            described->getChildText(text, element, L"");
            return text;
        };
        const XCWString type = described != nullptr ? describedText(L"type") : XCWString(driver->getType());
        writeTag("device");
        writeElementWide("id", (described != nullptr ? describedText(L"name") : name).data());
        writeElementWide(
            "description",
            (described != nullptr ? describedText(L"description") : driver->getDescription()).data());
        writeElementWide("type", type.data());
        const DriverSettings* settings = DriverSettings::getInstance();
        if (settings != nullptr && !type.isEmpty())
            writeElementWide("typeDescription", settings->getDriverDisplayNameByType(type).data());
        // The driver's own information is XML it wrote itself; it goes out
        // as it stands (and is converted with the rest in JSON mode).
        XCString info;
        // The childs parameter chooses the extra information instead of the plain device
        // information. A mirrored device gets neither, since its description comes from the
        // document found for it. If the driver reports failure or writes nothing, the element is
        // left out.
        if (described == nullptr &&
            (withChilds ? driver->writeExtraInfoXml(info) : driver->writeDeviceInfoXml(info)) &&
            !info.isEmpty())
            writeRaw(info.data());
        for (const XCWString& variableName : *listed.names) {
            XCDriver::VariableHandle handle = 0;
            // From here on a handle is held and has to be released at the end of the loop body.
            // That is why the tests below form one condition instead of leaving the iteration
            // early.
            if (!driver->getVariableHandle(variableName.data(), handle))
                continue;
            VariableInfo variable;
            XCWString qualified;
            // The name is joined from the device's name as it is known here, also for a mirrored
            // device, so the client can use the written text as a variable id in its next request.
            joinDotted(name, variableName, qualified);
            // A variable is written only when its information can be read, the type filter lets it
            // pass and the driver confirms that the qualified name belongs to the listed owner. A
            // failure of one of them leaves out this variable and not the device.
            if (driver->getVariableInfoByHandle(handle, variable) &&
                (!filter || userFlagsOf(variable).meets(mask)) &&
                driver->isOwnerOfQualifiedName(qualified, &listed.owner))
                writeElementWide("var", qualified.data());
            driver->releaseVariableHandle(handle);
        }
        writeTag("/device");
    }
    writeTag("/devices");
    return finish();
}

int XCProcessHttpRequestGetUser::answerVarInfoXml() {
    return writeVarInfoXml(this);
}

int XCProcessHttpRequestGetUser::answerVarInfoJson() {
    return writeVarInfoJson(this);
}

int XCProcessHttpRequestGetUser::answerRecordsXml() {
    return writeRecordsXml(this);
}

int XCProcessHttpRequestGetUser::answerRecordsJson() {
    return writeRecordsJson(this);
}

int XCProcessHttpRequestGetUser::answerEventsExtendedXml() {
    return writeEventsRecordsXml(this);
}

// Collects values from two sources, the devices named by id and the variables named by var, and
// writes them as one flat list. All lookups and refusals are done before the header is begun.
int XCProcessHttpRequestGetUser::answerValues() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const bool recursive = userParam(getUriParams(), L"RECURSIVE", L"").equals(L"T");
    // A request that names a device the user may see lists the ones it may
    // see and passes over the others, unknown or not; one that names none
    // is refused. An id names a device: what follows a dot in it does not
    // choose a variable (var does).
    int result = 0;
    if (!requireSeen(L"id", ListedDevices, AnyOne, result))
        return result;
    std::vector<XCWString> devices, qualified, bare;
    // Why none of the ids is listed, when one of them is of a building
    // whose devices are not read yet.
    int unread = 200;
    for (const XCWString& id : userParams(getUriParams(), L"id")) {
        // Listed by the name its variables are told by (a mirrored device
        // asked by the building's id of it: its name here).
        XCWString owner;
        // Status 200 lists the device under the owner name the call filled in, and 404 passes over
        // it in silence. The first other status is kept, but matters only if no id at all could be
        // listed: with one readable and one unread device the answer holds the readable one.
        const int known = listedDeviceStatus(id, findSeenDevice(devicePartOfId(id)), &owner);
        if (known == 200)
            devices.push_back(owner);
        else if (known != 404 && unread == 200)
            unread = known;
    }
    if (devices.empty() && unread != 200)
        return answerDeviceInformationUnread(unread, "listed");
    for (const XCWString& var : userParams(getUriParams(), L"var")) {
        // A name with a dot is checked for the user's right at once. A bare name cannot be checked
        // yet, as it stands for that variable on every device; its right is judged on the entries
        // it expands to.
        if (var.find(L".") < 0)
            bare.push_back(var);
        else if (findSeenVariable(var))
            qualified.push_back(var);
    }
    std::vector<XCHttpValueEntry> entries;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr) {
        XCWString unlisted;
        entries = hooks->collectDeviceValues(devices, recursive, &unlisted);
        // A device that could not be listed replaces the whole answer, which is possible only
        // because nothing has been written so far.
        if (!unlisted.isEmpty())
            return answerUnlistedDevice(unlisted);
        // A variable named without its device is read on every device; only
        // the devices the user may see give their value.
        std::vector<XCWString> names(qualified);
        names.insert(names.end(), bare.begin(), bare.end());
        // The named variables follow the devices' values, and the two are not merged here. The
        // entry names returned are the full ones, so the right is tested on them; qualified names
        // simply pass the same test a second time.
        for (XCHttpValueEntry& entry : hooks->collectVariableValues(names))
            if (findSeenVariable(entry.name))
                entries.push_back(entry);
    }
    answerBeginHeader(this, true);
    writeXmlDeclaration();
    writeTag("values");
    for (const XCHttpValueEntry& entry : entries) {
        writeTag("variable");
        writeElementWide("id", entry.name.data());
        // The kind chooses the element the client has to read: 2 is written as a text, 1 as an
        // image nested in the value, and every other kind as a plain value.
        if (entry.kind == 2) {
            writeElement("textValue", entry.value);
        } else if (entry.kind == 1) {
            writeTag("value");
            writeTag("image");
            writeElement("imageStr", entry.value);
            writeTag("/image");
            writeTag("/value");
        } else {
            writeElement("value", entry.value);
        }
        writeTag("/variable");
    }
    writeTag("/values");
    return finish();
}

// Sorts the requested ids into local events and events of remote engines before the header, then
// writes one group for each, the local ones first. The order of the groups can therefore differ
// from the order of the ids in the request.
int XCProcessHttpRequestGetUser::answerEvents() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCDateTime begin, end;
    int result = 0;
    if (!readNeededPeriod(begin, end, result))
        return result;
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    std::vector<XCWString> local;
    std::vector<std::pair<XCWString, XCWString>> remote; // requested id, engine id
    if (catalog != nullptr) {
        for (const XCWString& id : userParams(getUriParams(), L"id")) {
            // A local event is seen with its events variables device
            // ("R$EVE_" and its name), a remote engine's with the engine.
            // A local event's name may hold a dot: the id is first taken
            // as a local event's name, and only otherwise as a remote
            // engine's "Engine.Event".
            XCEventsCatalog::LocalEvent event;
            // Once the id is known as a local event the search ends, even when the user may not
            // see its device. A hidden local event is thus never tried again as a remote one.
            if (catalog->findEventByName(id, event)) {
                if (findSeenDevice(concat(XCWString(L"R$EVE_"), id)))
                    local.push_back(event.name);
                continue;
            }
            if (id.find(L".") < 0)
                continue;
            // The engine needs two things: the user sees the device named before the dot, and the
            // catalog knows it as a remote engine. An id that fails either is dropped without an
            // error.
            XCWString engine;
            const XCWString device = devicePartOfId(id);
            if (findSeenDevice(device) && catalog->findRemoteEngine(device, engine))
                remote.emplace_back(id, engine);
        }
    }
    answerBeginHeader(this, false);
    writeXmlDeclaration();
    writeTag("main");
    // Each group is its id, then its records as they are read.
    beginJsonRun("recordGroup", static_cast<int>(local.size() + remote.size()));
    XCJsonFormResponse writer(*this);
    for (const XCWString& name : local) {
        writeTag("recordGroup");
        writeElementWide("id", name.data());
        beginJsonRun("record");
        // The records go straight through the writer into the answer, so a long period does not
        // have to be held in memory as a whole, unlike the remote records below, which arrive as
        // one text.
        catalog->writeEventRecordsXml(name, begin, end, writer);
        writeTag("/recordGroup");
    }
    for (const auto& entry : remote) {
        writeTag("recordGroup");
        writeElementWide("id", entry.first.data());
        beginJsonRun("record");
        XCWString head, eventName;
        // Only the part behind the dot is used, for the engine was already identified when the id
        // was sorted. For Engine.Event the engine is asked for Event, while the client still gets
        // back the full id it sent.
        splitAtDot(entry.first, head, eventName, false);
        XCString records;
        // When the engine gives no records the group remains with its id alone, so the client
        // still finds each accepted id in the answer.
        if (catalog->writeRemoteEventRecordsXml(entry.second, eventName, begin, end, records))
            writeRaw(records.data());
        writeTag("/recordGroup");
    }
    writeTag("/main");
    return finish();
}

int XCProcessHttpRequestGetUser::answerEveLogRecords(bool eventMode) {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCDateTime begin, end;
    int result = 0;
    if (!readNeededPeriod(begin, end, result))
        return result;
    if (!requireSeen(L"id", ListedDevices, AnyOne, result))
        return result;
    // Every device's events are read before the head, within one answer's
    // budget, so a period that holds more is refused in words rather than
    // answered with the events that fitted.
    std::vector<std::pair<XCWString, std::unique_ptr<XCEveLoggerData>>> groups;
    // One budget variable is handed to the read of every device, so the limit holds for the answer
    // as a whole and not for each device.
    size_t budget = XCLoggerData::answerCellLimit();
    for (const XCWString& id : userParams(getUriParams(), L"id")) {
        const HeldDevice hold = findSeenDevice(id);
        if (!hold)
            continue;
        XCEveLoggerInfo info;
        const wchar_t* const eventCodes[] = {L".TEVE", L".TEVECODE"};
        const wchar_t* const logCodes[] = {L".TLOGCODE"};
        for (const wchar_t* code : eventMode ? std::vector<const wchar_t*>(eventCodes, eventCodes + 2)
                                             : std::vector<const wchar_t*>(logCodes, logCodes + 1)) {
            // Each code is appended to the requested id: device A in event mode gives A.TEVE and
            // A.TEVECODE, in log mode A.TLOGCODE alone. The order in which they are added is the
            // column order relied on when the records are written.
            XCWString name(id);
            name += code;
            info.addVariable(name);
        }
        std::unique_ptr<XCEveLoggerData> read(new XCEveLoggerData());
        read->setInfo(info);
        if (!read->setPeriodWithin(begin, end, budget))
            return answerError(413, XCLoggerData::tooLongRefusal("records", XCLoggerData::answerCellLimit()));
        // Keeps the device's name and the data read, but not the hold on the device, which ends
        // with this iteration. Writing later needs the device no more.
        groups.emplace_back(hold->getName(), std::move(read));
    }
    answerBeginHeader(this, false);
    writeXmlDeclaration();
    writeTag("main");
    for (auto& group : groups) {
        XCEveLoggerData& data = *group.second;
        writeTag("recordGroup");
        writeElementWide("device", group.first.data());
        // The references are converted and escaped once for each device and then looked up by
        // column, instead of once for each field of every record.
        std::vector<XCString> references;
        for (int i = 0; i < data.info().variableCount(); ++i) {
            XCString reference;
            wideToUtf8(reference, data.info().variableAt(i)->getReference());
            references.push_back(answerEscaped(reference));
        }
        EveLoggerDataRecordList& records = data.records();
        for (auto it = records.begin(); it != records.end(); ++it) {
            writeTag("record");
            writeElement("dateTime", answerDate(it->date(), false));
            // Every piece is built in a growing text, so long references and
            // texts are written whole.
            std::string fields;
            // The column has to be valid in both the record and the list of references, so the
            // shorter of the two sets the end. A column without a value gives no field element at
            // all.
            for (int column = 0; column < it->entryCount() && column < static_cast<int>(references.size());
                 ++column) {
                if (!it->hasValue(column))
                    continue;
                fields += "<field><id>";
                fields += references[column].data();
                fields += "</id>";
                for (int k = 0; k < it->valueCount(column); ++k) {
                    XCValue value;
                    if (!it->getValue(column, k, value))
                        continue;
                    // Numbers are written as whole numbers, with the fraction cut off towards
                    // zero: 12.9 becomes 12. Values that are neither a double nor a string write
                    // no value element.
                    if (value.getType() == XCValue::TypeDouble) {
                        fields += "<value>";
                        fields += std::to_string(static_cast<long long>(value.getDouble()));
                        fields += "</value>";
                    } else if (value.getType() == XCValue::TypeString) {
                        fields += "<value>";
                        fields += answerEscaped(value.getString()).data();
                        fields += "</value>";
                    }
                }
                fields += "</field>";
            }
            // A record without any field still goes out with its date and time.
            if (!fields.empty())
                writeRaw(fields.c_str());
            writeTag("/record");
        }
        writeTag("/recordGroup");
    }
    writeTag("/main");
    return finish();
}

// Static and without a request, so it applies no rights itself: a caller has to pass names already
// checked, as the handler below does with its list of seen variables.
void XCProcessHttpRequestGetUser::findNearestRecordDates(const std::vector<XCWString>& variables,
                                                         const XCDateTime& target, XCDateTime& nearest,
                                                         XCDateTime& previous, XCDateTime& next) {
    findRecordTimesAround(variables, target, true, nearest, previous, next);
}

int XCProcessHttpRequestGetUser::answerNearestRecordDates() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    std::vector<XCWString> variables;
    // A variable named without its device names none.
    for (const XCWString& var : userParams(getUriParams(), L"var"))
        if (findSeenVariable(var))
            variables.push_back(var);
    XCDateTime target;
    // The last target given wins. If it is missing, or no valid time results from it, no search is
    // made and the client gets an empty recordDates element instead of an error.
    const XCWString targetText = userLastParam(getUriParams(), L"target", L"");
    if (!targetText.isEmpty())
        parseDateTimeParam(XCString(targetText.data()), target, 0, 0, 0);
    answerBeginHeader(this, false);
    writeXmlDeclaration();
    writeTag("recordDates");
    if (target.isValid()) {
        XCDateTime nearest, previous, next;
        findNearestRecordDates(variables, target, nearest, previous, next);
        // The previous and next times are told only beside a nearest one, and each is left out
        // when it was not found.
        if (nearest.isValid()) {
            writeElement("nearest", answerDate(nearest, true));
            if (previous.isValid())
                writeElement("previous", answerDate(previous, true));
            if (next.isValid())
                writeElement("next", answerDate(next, true));
        }
    }
    writeTag("/recordDates");
    return finish();
}

int XCProcessHttpRequestGetUser::answerEventsInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    // The first info value selects the sections: GROUPS or EVENTS alone, or both for ALL, which is
    // also the default. Any other value leaves just the two id elements.
    const XCWString info = userParam(getUriParams(), L"info", L"ALL");
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XmlDocument config;
    bool loaded = false;
    // The file name is appended directly to the configuration path, so that path has to end with
    // its separator. A missing or unreadable file is no error: an empty document takes its place.
    if (hooks != nullptr && !hooks->getCfgPath().isEmpty()) {
        XCWString path = hooks->getCfgPath();
        path += L"default.xeve";
        loaded = config.load(path.data()) && config.getRoot() != nullptr;
    }
    if (!loaded)
        config.createRoot(L"systemEvents");
    XmlNode* root = config.getRoot();
    // Both containers are created when the file lacks them, so the merging and writing below need
    // no null checks. The document is a copy in memory that is never saved, so the remote data
    // added to it does not reach the file.
    XmlNode* groups = root->findNode(L"eventsGroups");
    if (groups == nullptr)
        groups = root->addChild(L"eventsGroups", nullptr);
    XmlNode* events = root->findNode(L"events");
    if (events == nullptr)
        events = root->addChild(L"events", nullptr);
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    if (catalog != nullptr) {
        for (const XCWString& engine : catalog->remoteEngineIds()) {
            // A remote engine is merged only when the user both sees its device and holds the
            // remote event logger right for it; otherwise its groups and events never enter the
            // document.
            if (!findSeenDevice(engine) ||
                !hasRight(XCSecurityResourceKinds::KindRemoteEventLogger, engine.data()))
                continue;
            // Remote groups join the local ones in the same container and so pass the same right
            // check, group by group, when they are written.
            catalog->addRemoteEventsGroups(engine, groups);
            XmlDocument remote;
            remote.createRoot(L"events");
            // The engine's events are written into a document of their own first and then copied
            // over node by node, since that document ends with this iteration. If the engine
            // fails, its groups stay and only its events are missing.
            if (catalog->writeRemoteEventsInfo(engine, XCWString(), XCWString(), remote) &&
                remote.getRoot() != nullptr)
                for (auto it = remote.getRoot()->childrenBegin(); it != remote.getRoot()->childrenEnd(); ++it)
                    events->addChild((*it)->getName().data(), nullptr)->copyFrom(**it);
        }
    }
    answerBeginHeader(this, true);
    writeXmlDeclaration();
    writeTag("systemEvents");
    const XCString guid =
        hooks != nullptr ? hooks->getResourceGuid(XCSecurityResourceKinds::KindEventLogger) : XCString();
    writeElement("id", guid);
    writeElement("idEngine", guid);
    if (info.equals(L"ALL") || info.equals(L"GROUPS")) {
        writeTag("eventsGroups");
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"eventsGroup"))
                continue;
            XCWString id;
            (*it)->getChildText(id, L"id", L"");
            if (hasRight(XCSecurityResourceKinds::KindEventLogger, id.data()))
                writeXmlNodeLowerFirst(*it);
        }
        writeTag("/eventsGroups");
    }
    if (info.equals(L"ALL") || info.equals(L"EVENTS")) {
        writeTag("events");
        for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
            const XmlNode* event = *it;
            const XmlNode* memberOf = event->findNode(L"eventsGroups");
            // Membership in one permitted group is enough, and the search stops at the first. An
            // event without groups whose id holds no dot is judged as a member of the pseudo group
            // for ungrouped events.
            bool allowed = false;
            if (memberOf != nullptr && memberOf->hasChildren()) {
                // Every child names a group by its id, whatever its name
                // ("id" or "eventsGroup"), as the event engine reads them.
                for (auto g = memberOf->childrenBegin(); g != memberOf->childrenEnd() && !allowed; ++g)
                    allowed = hasRight(XCSecurityResourceKinds::KindEventLogger, (*g)->getText().data());
            } else {
                XCWString id;
                event->getChildText(id, L"id", L"");
                allowed = id.find(L".") >= 0 ||
                          hasRight(XCSecurityResourceKinds::KindEventLogger, kUserUngroupedEvents);
            }
            if (allowed)
                writeXmlNodeLowerFirst(event);
        }
        writeTag("/events");
    }
    writeTag("/systemEvents");
    return finish();
}

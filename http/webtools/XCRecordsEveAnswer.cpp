#include "http/webtools/XCRecordsEveAnswer.h"

#include <cstdio>
#include <memory>
#include <string>

#include "datafiles/recordsets/EveLoggerDataRecord.h"
#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsResponseFormatterRecordsEveJson.h"
#include "http/webtools/XCWebToolsResponseFormatterRecordsEveXml.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"

namespace {

// The texts of every query parameter of that name, in order.
std::vector<XCWString> recordsEveParams(const XmlDocument& params, const wchar_t* name) {
    std::vector<XCWString> out;
    const XmlNode* root = params.getRoot();
    if (root == nullptr)
        return out;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            out.push_back((*it)->getText());
    return out;
}

} // namespace

int writeRecordsEve(int mode, XCProcessHttpRequest* request,
                    XCWebToolsResponseFormatterRecordsEveAbstract& formatter) {
    if (request == nullptr || !request->isBound())
        return 0;
    if (mode > 1 || mode < 0)
        mode = 0;
    if (!request->requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return formatter.endMain(true);
    XCDateTime begin, end;
    int result = 0;
    if (!request->readNeededPeriod(begin, end, result))
        return result;
    // A request that names a device the user may see passes over the
    // others, unknown or not; one that names none is refused.
    if (!request->requireSeen(L"id", XCProcessHttpRequest::ListedDevices, XCProcessHttpRequest::AnyOne,
                              result))
        return result;
    // Every device's events are read before the head, within one answer's
    // budget, so a period that holds more is refused in words rather than
    // answered with the events that fitted.
    struct Group {
        XCWString device;
        std::unique_ptr<XCEveLoggerData> data;
        std::vector<XCString> references;
    };
    std::vector<Group> groups;
    size_t budget = XCLoggerData::answerCellLimit();
    const wchar_t* const names[2][2] = {{L"TEVE", L"TEVECODE"}, {L"TLOG", L"TLOGCODE"}};
    for (const XCWString& id : recordsEveParams(request->getUriParams(), L"id")) {
        const XCProcessHttpRequest::HeldDevice hold = request->findSeenDevice(id);
        if (!hold)
            continue;
        Group group;
        group.device = hold->getName();
        XCEveLoggerInfo info;
        for (const wchar_t* variable : names[mode]) {
            XCWString reference;
            joinDotted(group.device, XCWString(variable), reference);
            info.addVariable(reference);
            XCString utf8;
            wideToUtf8(utf8, reference);
            group.references.push_back(utf8);
        }
        group.data.reset(new XCEveLoggerData());
        group.data->setInfo(info);
        if (!group.data->setPeriodWithin(begin, end, budget))
            return request->answerError(
                413, XCLoggerData::tooLongRefusal("records", XCLoggerData::answerCellLimit()));
        groups.push_back(std::move(group));
    }
    formatter.begin();
    formatter.beginMain();
    for (Group& group : groups)
        writeEveRecordGroup(mode, group.device, formatter, *group.data, group.references);
    return formatter.endMain(false);
}

int writeRecordsEveJson(XCProcessHttpRequest* request, int mode) {
    XCWebToolsResponseFormatterRecordsEveJson formatter(request);
    return writeRecordsEve(mode, request, formatter);
}

int writeRecordsEveXml(XCProcessHttpRequest* request, int mode) {
    XCWebToolsResponseFormatterRecordsEveXml formatter(request);
    return writeRecordsEve(mode, request, formatter);
}

void writeEveRecordGroup(int mode, const XCWString& deviceName,
                         XCWebToolsResponseFormatterRecordsEveAbstract& formatter, XCEveLoggerData& data,
                         const std::vector<XCString>& references) {
    (void)mode;
    // Names are written as UTF-8, so a name beyond ASCII stays readable.
    XCString device;
    wideToUtf8(device, deviceName);
    formatter.beginRecordGroup(device);
    EveLoggerDataRecordList& records = data.records();
    for (auto it = records.begin(); it != records.end(); ++it) {
        XCString date;
        formatDateTimeCompact(date, it->date(), false, false);
        // The compact text never carries a fraction of a second here.
        if (date.length() > 14) {
            XCString cut;
            cut.assignChars(date.data(), 14);
            date = cut;
        }
        formatter.beginRecord(date);
        for (int column = 0; column < it->entryCount() && column < static_cast<int>(references.size());
             ++column) {
            if (!it->hasValue(column))
                continue;
            std::vector<XCValue> values;
            for (int k = 0; k < it->valueCount(column); ++k) {
                XCValue value;
                if (it->getValue(column, k, value))
                    values.push_back(value);
            }
            formatter.writeField(references[static_cast<size_t>(column)], values);
        }
        formatter.endRecord();
    }
    formatter.endRecordGroup();
}

bool textValueToJson(const XCString& fragment, const char* objectName, XCString& out) {
    std::string text("<tag>");
    text += fragment.data();
    text += "</tag>";
    XmlDocument parsed;
    if (!parsed.parse(text.c_str()) || !parsed.hasRoot() || !parsed.getRoot()->hasChildren())
        return false;
    XCWString rootName;
    utf8ToWide(rootName, XCString(objectName != nullptr && *objectName ? objectName : "textValue"));
    XmlDocument built;
    XmlNode* root = built.createRoot(rootName.data());
    int position = 0;
    const XmlNode* enclosing = parsed.getRoot();
    for (auto it = enclosing->childrenBegin(); it != enclosing->childrenEnd(); ++it, ++position) {
        XmlNode* element = root->addChild((*it)->getName().data());
        XmlNode* val = element->addChild(L"val");
        if (!(*it)->hasChildren()) {
            val->setText((*it)->getText());
        } else {
            for (auto child = (*it)->childrenBegin(); child != (*it)->childrenEnd(); ++child)
                val->addChild((*child)->getName().data())->copyFrom(**child);
        }
        wchar_t number[16];
        std::swprintf(number, 16, L"%d", position);
        element->addChild(L"order")->setText(XCWString(number));
    }
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    xmlNodeToJson(root, *json.getRoot());
    if (json.getRoot()->childCount() == 0)
        return false;
    json.getRoot()->writeTo(out);
    return true;
}

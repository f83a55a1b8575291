// The driver base's data-file names, its descriptions for clients, the
// device-state document and the raw-record stream of its monthly files.

#include "drivers/framework/XCDriver.h"

#include <cstring>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "datafiles/XCStdIndexFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/ModelRegistry.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexImageBuffer.h"
#include "model/variables/XCVSVariable.h"

namespace {

const size_t kDocumentPathSize = 1024;
// Unit code of date-time variables.
const int32_t kUnitDateTime = 13;
// Payload kind of image buffers.
const int32_t kImagePayload = 6;
// No record search looks before this year.
const int32_t kFirstRecordYear = 2010;

// Appends "<tag>" + text as escaped UTF-8 + "</tag>".
void appendElement(XCString& out, const char* tag, const XCWString& text) {
    XCString utf8;
    wideToUtf8(utf8, text);
    XCString escaped;
    escapeXmlUtf8(escaped, utf8);
    out.append("<");
    out.append(tag);
    out.append(">");
    out.append(escaped);
    out.append("</");
    out.append(tag);
    out.append(">");
}

// The name clients see: without a virtual-device prefix.
XCWString listedName(const XCWString& name) {
    XCWString prefix;
    XCWString rest;
    splitVariablePrefix(name, prefix, rest);
    return rest.isEmpty() ? name : rest;
}

// The file kind of a record kind text: 0 "STD", 1 "EVQ", -1 any other.
int recordFileKind(const XCWString& kind) {
    if (kind == XCWString(L"STD"))
        return 0;
    if (kind == XCWString(L"EVQ"))
        return 1;
    return -1;
}

// The child of that name, created when there is none.
XmlNode* childOf(XmlNode* parent, const wchar_t* name) {
    XmlNode* found = parent->findNode(name);
    return found ? found : parent->addChild(name);
}

void setCompactDate(XmlNode* text, const XCDateTime& date) {
    XCWString compact;
    formatDateTimeCompactWide(compact, date, false, false);
    childOf(text, L"textDate")->setChildText(L"date", compact);
}

void setNumber(XmlNode* variable, double value) {
    childOf(childOf(variable, L"text"), L"textValue")->setChildDouble(L"value", value);
}

void setNoValue(XmlNode* variable) {
    childOf(variable, L"text")->setChildText(L"textStr", L"-");
}

// The "text" element of a wide text value: plain text as "textStr", a text
// element ("<text>...") as that element, a text id element ("<textId>...")
// wrapped in one.
void writeTextValue(XmlNode* variable, const XCWString& value) {
    XmlNode* text = variable->addChild(L"text");
    const wchar_t* chars = value.data() ? value.data() : L"";
    if (std::wcsncmp(chars, L"<text", 5) != 0) {
        text->setChildText(L"textStr", value);
        return;
    }
    XCWString wrapped;
    if (std::wcsncmp(chars, L"<text>", 6) == 0) {
        wrapped = value;
    } else {
        wrapped.assign(L"<text>");
        wrapped.append(value);
        wrapped.append(L"</text>");
    }
    XCString utf8;
    wideToUtf8(utf8, wrapped);
    XmlDocument fragment;
    if (fragment.parse(utf8.data()) && fragment.getRoot())
        text->copyFrom(*fragment.getRoot());
}

} // namespace

// ------------------------------------------------------------- data files

void XCDriver::getDataFilePath(wchar_t* buffer, size_t size, const XCDateTime& month, unsigned kind) const {
    formatDataFilePath(buffer, size, currentDataFolder(), getName(), month, dataFileExtension(kind));
}

void XCDriver::getIndexFilePath(wchar_t* buffer, size_t size, const XCDateTime& month, unsigned kind) const {
    formatDataFilePath(buffer, size, currentDataFolder(), getName(), month, indexFileExtension(kind));
}

XCWString XCDriver::getVariableFileName(VariableHandle) {
    return XCWString();
}

// ----------------------------------------------------------- descriptions

void XCDriver::writeDescriptionXml(XCString& out) {
    out.assign("");
    appendElement(out, "id", getId());
    appendElement(out, "name", listedName(getName()));
    appendElement(out, "description", getDescription());
    appendElement(out, "type", XCWString(getType()));
    DriverSettings* setup = DriverSettings::getInstance();
    appendElement(out, "typeDescription", setup ? setup->getDriverDisplayNameByType(getType()) : XCWString());
}

void XCDriver::writeStateXml(XCString& out) {
    out.assign("");
    appendElement(out, "id", getId());
    appendElement(out, "name", listedName(getName()));
    out.append("<state>");
    out.append(std::to_string(getStatus()).c_str());
    out.append("</state>");
}

void XCDriver::writeStatusImageXml(XmlNode* statusNode, XmlNode* deviceParent) {
    if (!statusNode || !deviceParent)
        return;
    statusNode->setChildText(L"id", getId());
    statusNode->setChildTextUtf8(L"imageId", statusName(getStatus()));
    XmlNode* device = deviceParent->addChild(L"device");
    device->setChildText(L"id", getName());
    device->setChildText(L"type", getType());
}

void XCDriver::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    if (!node)
        return;
    node->setChildText(L"id", getName());
    node->setChildText(L"type", getType());
    node->addChild(L"image")->setChildText(L"imageId", getType());
    if (flags && (*flags & 0x2))
        node->setChildText(L"guid", getId());
}

void XCDriver::writeIdIfSelectable(XmlNode* node, const uint64_t* mask) {
    if (!node || !mask)
        return;
    const uint64_t own = getSelectionFlags().to_ullong();
    if (*mask & own)
        node->setChildText(L"id", getName());
}

namespace {

// A "variable" element of a device state, its id "<owner>.<variable>".
XmlNode* addStateVariable(XmlNode* root, const XCWString& owner, const XCWString& variableName) {
    XmlNode* variable = root->addChild(L"variable");
    XCWString qualified;
    joinDotted(owner, variableName, qualified);
    variable->setChildText(L"id", qualified);
    return variable;
}

} // namespace

bool XCDriver::writeDeviceStateXml(XmlDocument& document) {
    document.clear();
    XmlNode* root = document.createRoot(L"deviceState");
    if (!root)
        return false;
    root->setChildGuid(L"id", getChangeGuid());
    const XCWString driverName = getName();
    root->setChildText(L"device", driverName);

    auto addVariable = [&](const XCWString& variableName) {
        return addStateVariable(root, driverName, variableName);
    };

    if (getStatus() == STATUS_NOINIT) {
        XCDateTime now;
        now.setToNowUtc();
        XmlNode* reading = addVariable(XCWString(L"VDTTM"))->addChild(L"text");
        setCompactDate(reading, now);
        XmlNode* status = childOf(childOf(addVariable(XCWString(L"STATUS")), L"text"), L"textValue");
        status->setChildInt(L"value", STATUS_NOINIT);
        return true;
    }

    return appendVariableStates(root, driverName);
}

bool XCDriver::appendVariableStates(XmlNode* root, const XCWString& owner,
                                    const StateVariableFilter* filter) {
    auto addVariable = [&](const XCWString& variableName) {
        return addStateVariable(root, owner, variableName);
    };
    if (!acquireUse(static_cast<int>(kLockWaitMs)))
        return false;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* current = it->second;
        if (!current || !isVariableEnabledByHandle(makeHandle(it->first)))
            continue;
        XCWString name = current->getName();
        if (filter != nullptr && !filter->include(*current, name))
            continue;
        VariableInfo info;
        if (!getVariableInfoByHandle(makeHandle(it->first), info))
            continue;
        XmlNode* variable = addVariable(name);
        XCValue value;
        if (getVariableStatus(current) == 0 || !getVariableValue(current, value)) {
            setNoValue(variable);
            continue;
        }
        if (info.unit == kUnitDateTime) {
            if (value.getDouble() > 0) {
                XCDateTime date;
                date.fromUnixTime(value.getDouble());
                setCompactDate(variable->addChild(L"text"), date);
            }
            continue;
        }
        switch (value.getType()) {
        case XCValue::TypeDouble:
            setNumber(variable, value.getDouble());
            break;
        case XCValue::TypeWString:
            writeTextValue(variable, XCWString(value.getWString()));
            break;
        case XCValue::TypeComplex: {
            const XCValueComplex* payload = value.getComplex();
            if (payload && payload->getKind() == kImagePayload) {
                const XCString& bytes = static_cast<const XCValueComplexImageBuffer*>(payload)->bytes;
                if (!bytes.isEmpty())
                    variable->addChild(L"image")->setChildTextUtf8(L"image64", bytes);
            }
            break;
        }
        default:
            break;
        }
    }
    releaseUse();
    return true;
}

// ------------------------------------------------------------ raw records

void XCDriver::writeRawRecords(const XCDateTime& from, const XCDateTime& to, const XCWString& kind,
                               const XCHttpRequestHeader& request, XCHttpResponse& response,
                               int64_t maxSize) {
    const int fileKind = recordFileKind(kind);
    if (fileKind < 0 || !from.isValid()) {
        response.writeHeader(404, 0);
        response.finish();
        return;
    }
    wchar_t path[kDocumentPathSize];
    bool headed = false;
    int64_t written = 0;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month < to;
         month = dataFileMonth(month, 1)) {
        getDataFilePath(path, kDocumentPathSize, month, static_cast<unsigned>(fileKind));
        XCStdFile file(true);
        if (!path[0] || !file.open(XCWString(path), true))
            continue;
        if (!headed) {
            std::vector<uint8_t> header(static_cast<size_t>(file.getHeaderLength()));
            if (header.empty() || file.readHeaderBytes(header.data()) < 1)
                continue;
            const int flags = request.acceptsDeflate()
                                  ? (XCHttpResponse::FlagNoCache | XCHttpResponse::FlagDeflate)
                                  : (XCHttpResponse::FlagNoCache | XCHttpResponse::FlagChunked);
            headed = true;
            response.setContentType("application/octet-stream");
            if (!response.writeHeader(200, flags) ||
                !response.write(header.data(), static_cast<int>(header.size())))
                break;
            written = static_cast<int64_t>(header.size());
        }
        int index = findFirstStdRecordAtOrAfter(file, from);
        if (index < 0)
            continue;
        bool sending = true;
        for (const int count = file.recordCount(); sending && index < count; ++index) {
            if (!file.readRecord(index))
                continue;
            XCDateTime date;
            file.getRecordDate(date);
            if (date < from)
                continue;
            if (date > to)
                break;
            const std::vector<uint8_t>& bytes = file.getRecordBytes();
            const std::vector<uint8_t>& extra = file.getRecordExtraBytes();
            written += static_cast<int64_t>(bytes.size() + extra.size());
            if (written > maxSize) {
                sending = false;
                break;
            }
            sending = response.write(bytes.data(), static_cast<int>(bytes.size())) &&
                      (extra.empty() || response.write(extra.data(), static_cast<int>(extra.size())));
        }
        if (!sending)
            break;
    }
    if (!headed)
        response.writeHeader(404, 0);
    response.finish();
}

bool XCDriver::findRecordDateBound(XCDateTime& out, const XCWString& kind, bool first) {
    const int fileKind = recordFileKind(kind);
    if (fileKind < 0)
        return false;
    XCDateTime now;
    now.setToNowUtc();
    const XCDateTime current = dataFileMonth(now, 0);
    const XCDateTime earliest(kFirstRecordYear, 1, 1, 0, 0, 0, 0, 0);
    wchar_t path[kDocumentPathSize];
    XCDateTime month = first ? earliest : current;
    while (month.isValid() && (first ? month <= current : month >= earliest)) {
        getDataFilePath(path, kDocumentPathSize, month, static_cast<unsigned>(fileKind));
        XCStdFile file(true);
        if (path[0] && file.open(XCWString(path), true) && file.recordCount() > 0) {
            out = first ? file.firstRecordDate() : file.lastRecordDate();
            if (out.isValid())
                return true;
        }
        month = dataFileMonth(month, first ? 1 : -1);
    }
    return false;
}

XCWString DriverSettings::calendarFilePrefix() const {
    XCWString prefix = getDriverNameAsWrittenByType(calendarOwnerTypeName());
    prefix += L" Calendar\\";
    return prefix;
}

// The default of the settings that no reload replaces (see DriverSettings.h).
bool DriverSettings::copyDeviceNode(const XCWString& idOrName, XmlDocument& out) const {
    out.clear();
    const XmlNode* device = findDeviceNode(idOrName);
    if (device == nullptr)
        return false;
    XmlNode* root = out.createRoot(L"device");
    if (root == nullptr)
        return false;
    root->copyFrom(*device);
    return true;
}

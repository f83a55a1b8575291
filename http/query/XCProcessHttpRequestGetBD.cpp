#include "http/query/XCProcessHttpRequestGetBD.h"

#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/EveLoggerDataRecord.h"
#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriver.h"
#include "events/EventRecordHistory.h"
#include "events/XCEventServer.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplex.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexHAC.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/values/XCValueComplexRIFUKCLW.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "model/values/XCValueComplexXFO.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVariable.h"

namespace {

// Value types whose bits 0xF000 are 0x2000 hold texts.
const int32_t kTextTypeMask = 0xF000;
const int32_t kTextTypeBits = 0x2000;
// Unit code of a date and time.
const int32_t kDateTimeUnit = 13;

struct BdRecordKind {
    unsigned bit;
    const wchar_t* name;
};

// The record kinds of a variable found through its driver's id, first
// match wins.
const BdRecordKind kBdKindsById[] = {
    {19, L"WATT"}, {6, L"STD"},   {20, L"CLW"},   {8, L"FO"},   {9, L"HEVQ"},    {10, L"DEVQ"},
    {12, L"EVE"},  {13, L"MOV"},  {14, L"CLW"},   {32, L"LOG"}, {24, L"CLW"},    {15, L"XFO"},
    {16, L"XFO3"}, {17, L"FIRE"}, {18, L"MEKES"}, {27, L"CPP"}, {28, L"SQUARE"}, {33, L"CLW102"},
};
// The same for a variable named by a var parameter: events and logs come
// before the waveforms.
const BdRecordKind kBdKindsByVar[] = {
    {19, L"WATT"}, {6, L"STD"},   {20, L"CLW"},   {12, L"EVE"}, {32, L"LOG"},    {8, L"FO"},
    {9, L"HEVQ"},  {10, L"DEVQ"}, {13, L"MOV"},   {14, L"CLW"}, {24, L"CLW"},    {15, L"XFO"},
    {16, L"XFO3"}, {17, L"FIRE"}, {18, L"MEKES"}, {27, L"CPP"}, {28, L"SQUARE"}, {33, L"CLW102"},
};

bool bdHasBit(uint32_t low, uint32_t high, unsigned bit) {
    return bit < 32 ? ((low >> bit) & 1u) != 0 : ((high >> (bit - 32)) & 1u) != 0;
}

// Every value of a repeated query parameter, in query order.
std::vector<XCWString> bdParams(const XmlDocument& params, const wchar_t* name) {
    std::vector<XCWString> out;
    const XmlNode* root = params.getRoot();
    if (root == nullptr)
        return out;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            out.push_back((*it)->getText());
    return out;
}

bool bdEndsWith(const XCWString& text, const wchar_t* suffix) {
    const size_t length = static_cast<size_t>(text.length());
    const size_t tail = std::wcslen(suffix);
    return length >= tail && std::wcscmp(text.data() + (length - tail), suffix) == 0;
}

bool bdBeginsWith(const XCWString& text, const wchar_t* prefix) {
    return text.data() != nullptr && std::wcsncmp(text.data(), prefix, std::wcslen(prefix)) == 0;
}

XCString bdCompactDate(const XCDateTime& date) {
    XCWString wide;
    formatDateTimeCompactWide(wide, date, false, false);
    XCString out;
    wideToUtf8(out, wide);
    return out;
}

XCString bdEscaped(const XCString& text) {
    XCString out;
    escapeXmlUtf8(out, text);
    return out;
}

// A reference without one pair of surrounding square brackets.
XCWString bdWithoutBrackets(const XCWString& text) {
    const int32_t length = text.length();
    if (length >= 2 && text.at(0) == L'[' && text.at(static_cast<uint32_t>(length - 1)) == L']') {
        XCWString out;
        out.assignSubstring(text, 1, length - 2);
        return out;
    }
    return text;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetBD::create() {
    return new XCProcessHttpRequestGetBD();
}

int XCProcessHttpRequestGetBD::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "deviceInfo.xml"))
        return answerDeviceInfo();
    if (matchesRequest(path, "varInfo.xml"))
        return answerVarInfo();
    if (matchesRequest(path, "records.xml"))
        return answerRecords();
    if (matchesRequest(path, "recordsEve.xml"))
        return answerRecordsEve();
    if (matchesRequest(path, "events.xml"))
        return answerEvents();
    return XCProcessHttpRequest::process();
}

const wchar_t* XCProcessHttpRequestGetBD::recordKindOf(uint32_t low, uint32_t high, bool byVar) {
    const BdRecordKind* kinds = byVar ? kBdKindsByVar : kBdKindsById;
    const size_t count =
        byVar ? sizeof kBdKindsByVar / sizeof *kBdKindsByVar : sizeof kBdKindsById / sizeof *kBdKindsById;
    for (size_t i = 0; i < count; ++i)
        if (bdHasBit(low, high, kinds[i].bit))
            return kinds[i].name;
    return nullptr;
}

int XCProcessHttpRequestGetBD::answerStatus(int status) {
    getResponse()->writeHeader(status, 0);
    return finish();
}

int XCProcessHttpRequestGetBD::answerDeviceInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    getResponse()->writeHeader(200, getRequestHeader()->acceptsDeflate()
                                        ? XCHttpResponse::FlagDeflate | XCHttpResponse::FlagNoCache
                                        : XCHttpResponse::FlagChunked | XCHttpResponse::FlagNoCache);
    writeXmlDeclaration();
    writeTag("devices");
    // Each device given is one the user sees.
    const auto writeDevice = [this](XCDriver& driver) {
        const XCWString type(driver.getType());
        if (bdBeginsWith(type, L"OM_") || bdBeginsWith(type, L"$SYS"))
            return;
        writeTag("device");
        writeElementWide("id", driver.getId().data());
        writeElementWide("name", driver.getName().data());
        writeElementWide("class", type.data());
        writeElementWide("description", driver.getDescription().data());
        writeTag("/device");
    };
    const XmlNode* query = getUriParams().getRoot();
    if (query != nullptr && query->hasChildren()) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            const HeldDevice driver = findSeenDevice((*it)->getText());
            if (driver)
                writeDevice(*driver);
        }
    } else {
        forEachSeenDevice(FieldDevices, writeDevice);
        forEachSeenDevice(VirtualDevices, writeDevice);
    }
    writeTag("/devices");
    return finish();
}

int XCProcessHttpRequestGetBD::answerVarInfo() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    const std::vector<XCWString> ids = bdParams(getUriParams(), L"id");
    const std::vector<XCWString> vars = bdParams(getUriParams(), L"var");
    std::vector<ListedDevice> devices;
    int result = 0;
    if (!listSeenDevices(ids, devices, result))
        return result;
    getResponse()->writeHeader(200, getRequestHeader()->acceptsDeflate()
                                        ? XCHttpResponse::FlagDeflate | XCHttpResponse::FlagNoCache
                                        : XCHttpResponse::FlagChunked | XCHttpResponse::FlagNoCache);
    writeXmlDeclaration();
    writeTag("varInfo");
    // One "var" when the information names a record kind.
    const auto writeVar = [this](XCDriver& driver, const XCWString& id, const VariableInfo& info,
                                 bool byVar) {
        const unsigned long long bits = info.flags.to_ullong();
        const wchar_t* kind = recordKindOf(static_cast<uint32_t>(bits & 0xffffffffull),
                                           static_cast<uint32_t>(bits >> 32), byVar);
        if (kind == nullptr)
            return;
        writeTag("var");
        writeElementWide("idDevice", driver.getId().data());
        writeElementWide("id", id.data());
        XCWString description;
        resolveTextXml(info.description, description);
        writeElementWide("description", description.data());
        writeElementWide("type", kind);
        XCWString units;
        unitTokenFromCode(units, info.unit);
        writeElementWide("units", units.data());
        if (info.unit == kDateTimeUnit)
            writeElement("format", "Fecha/hora");
        else if (info.type != 0)
            writeElement("format", (info.type & kTextTypeMask) == kTextTypeBits ? "string" : "double");
        writeTag("/var");
    };
    for (const ListedDevice& listed : devices) {
        const HeldDevice& driver = listed.device;
        const XCWString name = driver->getName();
        for (const XCWString& variable : *listed.names) {
            XCDriver::VariableHandle handle = 0;
            if (!driver.get()->getVariableHandle(variable.data(), handle))
                continue;
            VariableInfo info;
            const bool filled = driver.get()->getVariableInfoByHandle(handle, info);
            if (filled && !bdEndsWith(variable, L".TEVE") && !bdEndsWith(variable, L".TLOG") &&
                !bdEndsWith(variable, L".TMOV"))
                writeVar(*driver.get(), variable, info, false);
            driver.get()->releaseVariableHandle(handle);
        }
        if (bdBeginsWith(name, L"$EVE_")) {
            writeTag("var");
            writeElementWide("idDevice", driver.get()->getId().data());
            writeElement("id", "TSUC");
            writeElement("description", "Sucesos");
            writeElement("type", "SUC");
            writeTag("/var");
        }
    }
    for (const XCWString& var : vars) {
        XCWString device, variable;
        splitAtDot(var, device, variable, false);
        if (device.isEmpty() || variable.equals(L"TEVE") || variable.equals(L"TLOG") ||
            variable.equals(L"TMOV"))
            continue;
        const HeldDevice driver = findSeenDevice(device);
        if (!driver)
            continue;
        XCDriver::VariableHandle handle = 0;
        if (!driver.get()->getVariableHandle(variable.data(), handle))
            continue;
        VariableInfo info;
        if (driver.get()->getVariableInfoByHandle(handle, info))
            writeVar(*driver.get(), variable, info, true);
        driver.get()->releaseVariableHandle(handle);
    }
    writeTag("/varInfo");
    return finish();
}

int XCProcessHttpRequestGetBD::answerRecords() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCDateTime begin, end;
    int result = 0;
    if (!readNeededPeriod(begin, end, result))
        return result;
    XCLoggerInfo info;
    // The variable is read only when it names one of a device the user
    // sees.
    for (const XCWString& var : bdParams(getUriParams(), L"var"))
        if (findSeenVariable(bdWithoutBrackets(var)))
            info.addVariable(var);
    // The records are read a slice of the period at a time and each goes
    // out as it is read; variables whose records cannot be read in parts
    // are read whole, and refused in words past the set's limit.
    LoggerRecordStream stream(info, begin, end);
    std::unique_ptr<XCLoggerData> whole;
    if (!stream.isSliceable()) {
        whole.reset(new XCLoggerData());
        whole->setInfo(info);
        whole->setCellLimit(XCLoggerData::answerCellLimit());
        if (!whole->setPeriod(begin, end) && whole->truncated())
            return answerError(413, XCLoggerData::tooLongRefusal("records", whole->cellLimit()));
    }
    const XCLoggerInfo& bound = whole ? whole->info() : stream.info();
    std::vector<XCString> fieldIds;
    for (auto it = bound.variablesBegin(); it != bound.variablesEnd(); ++it) {
        XCWString device, variable;
        splitAtDot((*it)->getReference(), device, variable, false);
        XCString narrow;
        wideToUtf8(narrow, variable);
        fieldIds.push_back(narrow);
    }
    getResponse()->writeHeader(200, getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                         : XCHttpResponse::FlagChunked);
    writeXmlDeclaration();
    writeTag("recordGroup");
    // An answer whose client has gone is made no further.
    const XCHttpResponse* response = getResponse();
    const auto writeRow = [&](const LoggerDataRecord& record) {
        writeRecord(bound, record, fieldIds);
        return !response->hasFailed();
    };
    if (whole) {
        LoggerDataRecordList& records = whole->rawRecords();
        for (auto it = records.windowBegin(); it != records.windowEnd() && writeRow(*it); ++it) {
        }
    } else {
        // A period of none: the rows as they were read.
        stream.forEachRow(XCTimeSpan(0, 0, 0, 0, 0, 0), begin, writeRow);
    }
    writeTag("/recordGroup");
    return finish();
}

bool XCProcessHttpRequestGetBD::writeRecord(const XCLoggerInfo& info, const LoggerDataRecord& record,
                                            const std::vector<XCString>& fieldIds) {
    writeTag("record");
    writeElement("date", bdCompactDate(record.date));
    const int count = info.variableCount();
    for (int i = 0; i < count; ++i) {
        const LoggerDataRecord::Cell* cell = record.cell(i);
        if (cell == nullptr || !cell->isSet)
            continue;
        const XCString id =
            i < static_cast<int>(fieldIds.size()) ? fieldIds[static_cast<size_t>(i)] : XCString();
        const XCValue& value = cell->value;
        const XCValueComplex* payload = value.getComplex();
        if (payload == nullptr) {
            XCString line("<field><id>");
            line += bdEscaped(id);
            line += "</id><value>";
            if (value.getType() == XCValue::TypeWString || value.getType() == XCValue::TypeString) {
                // A text is shown as the text, not as a number.
                XCString text;
                if (value.getType() == XCValue::TypeWString)
                    wideToUtf8(text, XCWString(value.getWString()));
                else
                    text = value.getString();
                line += bdEscaped(text);
            } else {
                char number[64];
                std::snprintf(number, sizeof number, "%f", value.getDouble());
                line += number;
            }
            line += "</value></field>";
            writeRaw(line.data());
            continue;
        }
        switch (payload->getKind()) {
        case XCValueComplex::KindPlain:
            writeTag("fieldComplex");
            writeElement("id", id);
            writeDoubleElement("value", payload->number);
            writeIntElement("flags", payload->flags);
            writeTag("/fieldComplex");
            break;
        case XCValueComplex::KindFO: {
            const auto& fo = static_cast<const XCValueComplexFO&>(*payload);
            writeTag("fieldFO");
            writeElement("id", id);
            for (size_t k = 0; k < fo.values.size() && k < fo.abscissae.size(); ++k) {
                writeTag("element");
                writeDoubleElement("msec", fo.abscissae[k]);
                writeDoubleElement("value", fo.values[k]);
                writeTag("/element");
            }
            writeTag("/fieldFO");
            break;
        }
        case XCValueComplex::KindARM: {
            const auto& arm = static_cast<const XCValueComplexARM&>(*payload);
            writeTag("fieldARM");
            writeElement("id", id);
            for (size_t k = 0; k < arm.values.size() && k < arm.orders.size(); ++k) {
                writeTag("element");
                writeIntElement("harmonic", arm.orders[k]);
                writeDoubleElement("value", arm.values[k]);
                writeTag("/element");
            }
            writeTag("/fieldARM");
            break;
        }
        case XCValueComplex::KindEVQ: {
            const auto& evq = static_cast<const XCValueComplexEVQ&>(*payload);
            writeTag("fieldEVQ");
            writeElement("id", id);
            writeDoubleElement("value", evq.value);
            writeIntElement("phase", evq.phase);
            writeDoubleElement("duration", evq.duration);
            writeDoubleElement("averageValue", evq.averageValue);
            writeDoubleElement("previousValue", evq.previousValue);
            writeIntElement("eventType", evq.eventType);
            writeElement("endForced", evq.endForced ? "T" : "F");
            for (size_t k = 0; k < evq.profileTimes.size() && k < evq.profileValues.size(); ++k) {
                writeTag("semicycleVoltage");
                writeElement("date", bdCompactDate(evq.profileTimes[k]));
                writeDoubleElement("value", evq.profileValues[k]);
                writeTag("/semicycleVoltage");
            }
            writeTag("/fieldEVQ");
            break;
        }
        case XCValueComplex::KindCLW: {
            const auto& clw = static_cast<const XCValueComplexCLW&>(*payload);
            writeTag("fieldCLW");
            writeElement("id", id);
            for (const XCValueComplexCLW::Closing& c : clw.closings) {
                writeTag("element");
                writeIntElement("contract", c.contract);
                writeIntElement("tariff", c.period);
                writeIntElement("aeinc", c.activeIncrement);
                writeIntElement("aeabs", c.activeAbsolute);
                writeIntElement("ceinc", c.capacitiveIncrement);
                writeIntElement("ceabs", c.capacitiveAbsolute);
                writeIntElement("ieinc", c.inductiveIncrement);
                writeIntElement("ieabs", c.inductiveAbsolute);
                writeIntElement("md", c.maxDemand);
                writeIntElement("exc", c.excess);
                writeElement("mddate", bdCompactDate(c.maxDemandTime));
                writeElement("enddate", bdCompactDate(c.periodEnd));
                writeTag("/element");
            }
            writeTag("/fieldCLW");
            break;
        }
        case XCValueComplex::KindXFO: {
            const auto& xfo = static_cast<const XCValueComplexXFO&>(*payload);
            writeTag("fieldFO");
            writeElement("id", id);
            writeDoubleElement("waveformSemicycles", xfo.firstParameter);
            for (size_t k = 0; k < xfo.values.size() && k < xfo.times.size(); ++k) {
                writeTag("element");
                writeElement("date", bdCompactDate(xfo.times[k]));
                writeDoubleElement("value", xfo.values[k]);
                writeTag("/element");
            }
            writeTag("/fieldFO");
            break;
        }
        case XCValueComplex::KindXEVQ: {
            const auto& x = static_cast<const XCValueComplexXEVQ&>(*payload);
            writeTag("fieldXEVQ");
            writeElement("id", id);
            if (x.valuePresent)
                writeDoubleElement("value", x.value);
            if (x.previousValuePresent)
                writeDoubleElement("previousValue", x.previousValue);
            writeIntElement("beginPhase", x.beginPhase);
            writeIntElement("endPhase", x.endPhase);
            writeDoubleElement("duration", x.duration);
            writeIntElement("eventType", x.eventType);
            writeIntElement("endForced", x.endForced);
            writeDoubleElement("hzNominal", x.hzNominal);
            writeDoubleElement("vNominal", x.vNominal);
            writeDoubleElement("vNominalL1", x.vNominalL1);
            writeDoubleElement("vNominalL2", x.vNominalL2);
            writeDoubleElement("vNominalL3", x.vNominalL3);
            writeDoubleElement("aNominal", x.aNominal);
            writeDoubleElement("pNominal", x.pNominal);
            writeDoubleElement("overvoltageThreshold", x.overvoltageThreshold);
            writeDoubleElement("sagThreshold", x.sagThreshold);
            writeDoubleElement("interruptionThreshold", x.interruptionThreshold);
            writeTag("/fieldXEVQ");
            break;
        }
        case XCValueComplex::KindMEKES: {
            const auto& m = static_cast<const XCValueComplexMEKES&>(*payload);
            writeTag("fieldMEKES");
            writeElement("id", id);
            writeTag("element");
            writeElementWide("socketName", m.socket.data());
            writeDoubleElement("energy", m.energy);
            writeDoubleElement("tag", m.tag);
            writeDoubleElement("serial", m.serial);
            writeElement("requestdate", bdCompactDate(m.begin));
            writeElement("enddate", bdCompactDate(m.end));
            writeTag("/element");
            writeTag("/fieldMEKES");
            break;
        }
        case XCValueComplex::KindHAC: {
            const auto& hac = static_cast<const XCValueComplexHAC&>(*payload);
            writeTag("fieldHAC");
            writeElement("id", id);
            for (size_t k = 0; k < hac.codes.size(); ++k) {
                writeTag("element");
                if (k < hac.userNames.size())
                    writeElementWide("userName", hac.userNames[k].data());
                if (k < hac.officeNames.size())
                    writeElementWide("officeName", hac.officeNames[k].data());
                writeIntElement("action", hac.codes[k]);
                writeTag("/element");
            }
            writeTag("/fieldHAC");
            break;
        }
        case XCValueComplex::KindRIFUKCLW: {
            const auto& clw = static_cast<const XCValueComplexRIFUKCLW&>(*payload);
            writeTag("fieldCLW");
            writeElement("id", id);
            for (const XCValueComplexRIFUKCLW::Closing& c : clw.closings) {
                writeTag("element");
                writeIntElement("contract", c.contract);
                writeIntElement("tariff", c.tariff);
                writeIntElement("aeTarif", c.activeTariff);
                writeIntElement("ceTarif", c.capacitiveTariff);
                writeIntElement("ieTarif", c.inductiveTariff);
                writeIntElement("mdTotal", c.maxDemandTotal);
                writeIntElement("mdTarif", c.maxDemandTariff);
                writeElement("cierreDate", bdCompactDate(c.closingTime));
                writeTag("/element");
            }
            writeTag("/fieldCLW");
            break;
        }
        default:
            // Intervals, images, engine events, texts, fire, occupancy,
            // movements and the newer closing kinds have no field here.
            break;
        }
    }
    writeTag("/record");
    return true;
}

int XCProcessHttpRequestGetBD::answerRecordsEve() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCDateTime begin, end;
    int result = 0;
    if (!readNeededPeriod(begin, end, result))
        return result;
    std::vector<XCWString> devices, prefixes;
    for (const XCWString& var : bdParams(getUriParams(), L"var")) {
        XCWString head, last;
        splitAtDot(var, head, last, true);
        if (head.isEmpty() || !last.equals(L"TEVECODE"))
            continue;
        XCWString device, rest;
        splitAtDot(var, device, rest, false);
        // The prefix runs from behind the first "." up to "TEVECODE", its
        // own "." included.
        XCWString prefix;
        prefix.assignLeft(rest, rest.length() - 8);
        devices.push_back(device);
        prefixes.push_back(prefix);
    }
    // Every device's events are read before the head, within one answer's
    // budget, so a period that holds more is refused in words rather than
    // answered with the events that fitted.
    std::vector<std::unique_ptr<XCEveLoggerData>> groups;
    size_t budget = XCLoggerData::answerCellLimit();
    for (size_t e = 0; e < devices.size(); ++e) {
        const HeldDevice driver = findSeenDevice(devices[e]);
        if (!driver)
            continue;
        const XCWString name = driver->getName();
        XCEveLoggerInfo info;
        XCWString reference;
        joinDotted(name, concat(prefixes[e], L"TEVE"), reference);
        info.addVariable(reference);
        joinDotted(name, concat(prefixes[e], L"TEVECODE"), reference);
        info.addVariable(reference);
        std::unique_ptr<XCEveLoggerData> read(new XCEveLoggerData());
        read->setInfo(info);
        if (!read->setPeriodWithin(begin, end, budget))
            return answerError(413, XCLoggerData::tooLongRefusal("records", XCLoggerData::answerCellLimit()));
        groups.push_back(std::move(read));
    }
    getResponse()->writeHeader(200, getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                         : XCHttpResponse::FlagChunked);
    writeXmlDeclaration();
    for (const std::unique_ptr<XCEveLoggerData>& group : groups) {
        XCEveLoggerData& data = *group;
        writeTag("recordGroup");
        EveLoggerDataRecordList& records = data.records();
        const int count = data.info().variableCount();
        for (auto it = records.windowBegin(); it != records.windowEnd(); ++it) {
            writeTag("record");
            writeElement("date", bdCompactDate(it->date()));
            for (int i = 0; i < count; ++i) {
                XCValue value;
                if (!it->getValue(i, 0, value) || value.getType() != XCValue::TypeDouble)
                    continue;
                char line[96];
                std::snprintf(line, sizeof line, "<fieldEVE><id>TEVECODE</id><value>%d</value></fieldEVE>",
                              static_cast<int>(value.getDouble()));
                writeRaw(line);
            }
            writeTag("/record");
        }
        writeTag("/recordGroup");
    }
    return finish();
}

int XCProcessHttpRequestGetBD::answerEvents() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCDateTime begin, end;
    int result = 0;
    if (!readNeededPeriod(begin, end, result))
        return result;
    std::vector<std::shared_ptr<EventRecordHistory>> histories;
    XCEventServer* server = XCEventServer::instance();
    for (const XCWString& var : bdParams(getUriParams(), L"var")) {
        XCWString head, tail;
        splitAtDot(var, head, tail, false);
        const XCWString& first = head.isEmpty() ? var : head;
        XCWString name = first;
        const int32_t underscore = first.find(L"_");
        if (underscore >= 0)
            name.assignTail(first, underscore + 1);
        std::shared_ptr<EventRecordHistory> history;
        std::vector<XCWString> groups;
        if (server == nullptr || !server->findEventRecords(name, history, groups))
            continue;
        // An event's records are shown to users who may read the records of
        // one of its groups.
        bool allowed = false;
        for (const XCWString& group : groups)
            allowed = allowed || hasRight(XCSecurityResourceKinds::KindEventLogger, group.data());
        if (groups.empty())
            allowed = hasRight(XCSecurityResourceKinds::KindEventLogger, L"");
        if (allowed)
            histories.push_back(history);
    }
    getResponse()->writeHeader(200, getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                         : XCHttpResponse::FlagChunked);
    writeXmlDeclaration();
    for (const std::shared_ptr<EventRecordHistory>& history : histories) {
        writeTag("recordGroup");
        history->writeRecordXml(begin, end, *getResponse());
        writeTag("/recordGroup");
    }
    return finish();
}

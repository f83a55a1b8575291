/*
 * Answers a history request: it reads the period, the variables and the charging tags, picks a row
 * interval and passes each row to a formatter that produces XML or JSON. writeRecords drives the
 * work and has two sources of rows, a LoggerRecordStream read in slices or, when that cannot
 * slice, an XCLoggerData loaded whole. Rights, period, variables and size are checked before the
 * formatter begins, so a refusal never follows a started answer. Both sources deliver rows to the
 * same callback, which hands the cells to writeRecordFields.
 */
#include "http/webtools/XCRecordsAnswer.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsResponseFormatterRecordsJson.h"
#include "http/webtools/XCWebToolsResponseFormatterRecordsXml.h"
#include "http/wire/XCHttpResponse.h"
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
#include "model/variables/XCVariable.h"

namespace {

// The length is tested first, so that the pointer to the tail never lies before the start of the
// text.
bool recordsEndsWith(const XCWString& text, const wchar_t* tail) {
    const size_t n = std::wcslen(tail);
    return static_cast<size_t>(text.length()) >= n && std::wcscmp(text.data() + text.length() - n, tail) == 0;
}

// The cast is unchecked: the caller must have matched T to the payload's getKind() first.
template <typename T> const T* recordsPayloadAs(const XCValueComplex* payload) {
    return static_cast<const T*>(payload);
}

// ids[column] names the cell of the same column, so both must be in the same order; the loop stops
// at the shorter of the two.
void writeRecordFields(XCWebToolsResponseFormatterRecordsAbstract* formatter, const LoggerDataRecord& record,
                       const std::vector<XCString>& ids, const std::vector<double>& tags) {
    formatter->beginRecord(record);
    for (int column = 0; column < record.cellCount() && column < static_cast<int>(ids.size()); ++column) {
        const LoggerDataRecord::Cell* cell = record.cell(column);
        if (cell == nullptr || !cell->isSet)
            continue;
        const XCValue& value = cell->value;
        const XCString& id = ids[column];
        if (value.getType() == XCValue::TypeDouble) {
            formatter->writeField(id, value.getDouble());
            continue;
        }
        // Texts and empty cells have no number to show and are left out.
        const XCValueComplex* payload =
            value.getType() == XCValue::TypeComplex ? value.getComplex() : nullptr;
        if (payload == nullptr)
            continue;
        // The kind number decides which class the payload is cast to, so each number must stay
        // paired with its class. Kinds without a case are left out of the record.
        switch (payload->getKind()) {
        case 1:
            formatter->writeFieldComplex(id, payload);
            break;
        case 2:
            formatter->writeFieldFO(id, recordsPayloadAs<XCValueComplexFO>(payload));
            break;
        case 3:
            formatter->writeFieldARM(id, recordsPayloadAs<XCValueComplexARM>(payload));
            break;
        case 4:
            formatter->writeFieldEVQ(id, recordsPayloadAs<XCValueComplexEVQ>(payload));
            break;
        case 7:
            formatter->writeFieldCLW(id, recordsPayloadAs<XCValueComplexCLW>(payload));
            break;
        case 8:
            formatter->writeFieldFOWaveform(id, recordsPayloadAs<XCValueComplexXFO>(payload));
            break;
        case 9:
            formatter->writeFieldXEVQ(id, recordsPayloadAs<XCValueComplexXEVQ>(payload));
            break;
        case 10: {
            const XCValueComplexMEKES* charge = recordsPayloadAs<XCValueComplexMEKES>(payload);
            // Without requested tags every charge is written, otherwise only one whose tag equals
            // a requested one. Comparing doubles exactly works for parsed tags: ten hex digits
            // need 40 bits, and a double holds 53 without rounding.
            bool wanted = tags.empty();
            for (double tag : tags)
                wanted = wanted || tag == charge->tag;
            if (wanted)
                formatter->writeFieldMEKES(id, charge);
            break;
        }
        case 11:
            formatter->writeFieldHAC(id, recordsPayloadAs<XCValueComplexHAC>(payload));
            break;
        case 13:
            formatter->writeFieldCLW102(id, recordsPayloadAs<XCValueComplexRIFUKCLW>(payload));
            break;
        default:
            break;
        }
    }
    formatter->endRecord();
}

} // namespace

// Gives the seconds between rows. A positive code is itself that number, so 900 gives a row every
// 900 seconds; the other codes choose by rule or by the length of the period.
int recordsAggregationSeconds(int code, const XCDateTime& begin, const XCDateTime& end, int storedSeconds) {
    if (code > 0)
        return code;
    const int span = (end - begin).getTotalSeconds();
    if (code == XCQueryPeriod::PeriodFile)
        return storedSeconds;
    if (code == XCQueryPeriod::PeriodAll)
        return span;
    // Whole days only, the rest is cut off: 47 hours are 169200 / 86400 = 1 day and keep the
    // stored interval, while 10 days and 23 hours still count as 10 and give 1800.
    const int days = span / 86400;
    if (days <= 1)
        return storedSeconds;
    if (days <= 10)
        return 1800;
    if (days <= 31)
        return 3600;
    return 86400;
}

// Reads exactly ten hex digits in either case, the first being the highest: "00000000FF" gives
// 255. On failure "out" is left untouched.
bool parseChargingTag(const XCWString& text, double& out) {
    if (text.length() != 10)
        return false;
    double number = 0.0;
    for (int i = 0; i < 10; ++i) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(text.data()[i]));
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return false;
        number = number * 16.0 + digit;
    }
    out = number;
    return true;
}

// Brings a reference to the form with the ".xdct" extension. One without a scope, or whose scope
// has the extension already, comes back unchanged.
XCWString normalizeRecordsReference(const XCWString& reference) {
    XCWString scope, selection, goBack, goBackValue, device, code;
    splitGoBackVariableName(reference, scope, selection, goBack, goBackValue, device, code);
    if (scope.isEmpty() || recordsEndsWith(scope, L".xdct") || recordsEndsWith(scope, L".XDCT"))
        return reference;
    // Scope A, selection B, device D and code C give "A.xdct@B:D.C"; with a go-back value of 5 the
    // result is "A.xdct@B:GOBACK@5:D.C".
    XCWString out(scope);
    out += L".xdct@";
    out += selection;
    if (!goBack.isEmpty()) {
        out += L":GOBACK@";
        out += goBackValue;
    }
    out += L":";
    out += device;
    out += L".";
    out += code;
    return out;
}

int writeRecords(XCProcessHttpRequest* request, XCWebToolsResponseFormatterRecordsAbstract* formatter) {
    if (!request->requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return formatter->endRecordGroup(1);
    XCQueryPeriod period;
    int result = 0;
    if (!request->readPeriod(period, XCQueryPeriod::DatesNeeded | XCQueryPeriod::EqualDatesMeanOneDay,
                             result))
        return result;
    const XCDateTime begin = period.getBegin();
    const XCDateTime end = period.getEnd();
    const int code = period.getPeriodCode();
    // At least one variable, and one of a device the user sees: an empty
    // history would look like a period without records.
    if (!request->requireSeen(L"var", XCProcessHttpRequest::ListedVariables,
                              XCProcessHttpRequest::AnyOneGiven, result))
        return result;
    XCLoggerInfo info;
    std::vector<double> tags;
    const XmlNode* root = request->getUriParams().getRoot();
    if (root != nullptr) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            const XCWString& text = (*it)->getText();
            if (name.equals(L"var")) {
                // The check above is content with one visible variable, so the others are sorted
                // out here one by one.
                if (!request->findSeenVariable(text))
                    continue;
                info.addVariable(normalizeRecordsReference(text));
            } else if (name.equals(L"tag")) {
                // A tag that does not parse is skipped without refusing the request.
                double tag = 0.0;
                if (parseChargingTag(text, tag))
                    tags.push_back(tag);
            }
        }
    }
    info.setDocument(root);

    // The records are read a slice of the period at a time and each row
    // goes out as it is made, so an answer of any length holds one slice;
    // variables whose records cannot be read in parts are read whole.
    LoggerRecordStream stream(info, begin, end);
    // Stays null while the stream can do the work; the code below tests it to know which source is
    // in use.
    std::unique_ptr<XCLoggerData> whole;
    if (!stream.isSliceable()) {
        whole.reset(new XCLoggerData());
        whole->setInfo(info);
        // The limit has to be in place before setPeriod loads the rows.
        whole->setCellLimit(XCLoggerData::answerCellLimit());
        // Rows past the set's limit are not held: an answer of only those
        // held would pass for the whole period.
        if (!whole->setPeriod(begin, end) && whole->truncated())
            return request->answerError(413, XCLoggerData::tooLongRefusal("records", whole->cellLimit()));
    }
    // The variables are taken from the source that delivers the rows, so that the ids built below
    // line up with the columns of its records.
    const XCLoggerInfo& bound = whole ? whole->info() : stream.info();
    const XCTimeSpan interval = whole ? whole->rawRecords().interval() : stream.interval();
    // The interval of the stored records is needed here, because short periods and the file code
    // use it unchanged.
    const int seconds = recordsAggregationSeconds(code, begin, end, interval.getTotalSeconds());
    std::vector<XCString> ids;
    for (int i = 0; i < bound.variableCount(); ++i) {
        XCString id;
        wideToUtf8(id, bound.variableAt(i)->getReference());
        ids.push_back(id);
    }

    // From here on the answer is under way, so the 413 refusal had to come earlier.
    formatter->begin();
    formatter->beginRecordGroup(seconds);
    // An answer whose client has gone is made no further: its worker and its
    // place among the long answers are free at once.
    const XCHttpResponse* response = request->getResponse();
    // The result tells the source whether to go on: false after a failed response stops the
    // reading, and a null response counts as going on.
    const auto writeRow = [&](const LoggerDataRecord& record) {
        writeRecordFields(formatter, record, ids, tags);
        return response == nullptr || !response->hasFailed();
    };
    // This code asks for a single row that sums up the whole period. If the loaded set has no
    // summary, the group is closed without a row.
    if (code == XCQueryPeriod::PeriodAll) {
        if (!whole) {
            stream.summary(writeRow);
        } else if (const LoggerDataRecord* row = whole->summaryRecord(begin, end)) {
            writeRow(*row);
        }
    } else if (!whole) {
        stream.forEachRow(XCTimeSpan(0, 0, 0, seconds, 0, 0), begin, writeRow);
    } else if (LoggerDataRecordList* list = whole->recordsForPeriod(XCTimeSpan(0, 0, 0, seconds, 0, 0))) {
        // The row is written in the loop condition, which is why the body is empty: the first
        // false from writeRow ends the loop before the next row.
        for (auto it = list->begin(); it != list->end() && writeRow(*it); ++it) {
        }
    }
    return formatter->endRecordGroup(0);
}

// The formatter lives on the stack and lasts until writeRecords has finished the answer; the JSON
// variant differs only in its class.
int writeRecordsXml(XCProcessHttpRequest* request) {
    XCWebToolsResponseFormatterRecordsXml formatter(request);
    return writeRecords(request, &formatter);
}

int writeRecordsJson(XCProcessHttpRequest* request) {
    XCWebToolsResponseFormatterRecordsJson formatter(request);
    return writeRecords(request, &formatter);
}

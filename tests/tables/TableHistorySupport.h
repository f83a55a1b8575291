#pragma once

// What the tests of the record tables share: a device whose history the
// test gives, a table request through the table builder, and readers of
// the answer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "model/values/XCValue.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/XmllintDocument.h"
#include "tables/TableTestSupport.h"
#include "tables/XCXmlCreatorTable.h"
#include "tables/XCXmlTable.h"

inline XCValue tablePayloadValue(const XCValueComplex& payload) {
    XCValue value;
    value.setComplex(payload);
    return value;
}

// A device whose records the test sets: per record date and variable code
// the value of the cell.
class TableHistoryDriver : public TestDriver {
public:
    typedef std::function<bool(uint32_t code, const XCDateTime& date, XCValue& out)> Records;
    TableHistoryDriver(const wchar_t* name, XCDriverVars* vars, Records records)
        : TestDriver(GivenTable{vars}), m_records(std::move(records)) {
        setName(name);
        setId(name);
        registerName();
    }
    // A record date; the device's data then reaches it.
    void at(const XCDateTime& date) {
        m_dates.push_back(date);
        if (!firstDataTime.isValid() || date < firstDataTime)
            firstDataTime = date;
        if (!lastDataTime.isValid() || date > lastDataTime)
            lastDataTime = date;
    }
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override {
        for (const XCDateTime& date : m_dates) {
            if (date < from || !(date < to))
                continue;
            for (const HistoryRecordSet::Requested& wanted : records.requestedVariables(*this)) {
                XCValue value;
                if (m_records(wanted.code, date, value))
                    records.findOrInsertRecord(date)->setValue(wanted.cell, value);
            }
        }
        return true;
    }

private:
    Records m_records;
    std::vector<XCDateTime> m_dates;
};

inline std::string tableDocumentBody(const std::string& answer) {
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? answer : answer.substr(at + 4);
}

struct TableRequest {
    std::vector<const wchar_t*> variables;
    XCDateTime begin;
    XCDateTime end;
    const char* groupBy = "WEEK";
    int info = 7;
    int periodSeconds = -1;
    XCDateTime now = XCDateTime(2026, 12, 16, 0, 0, 0, 0, 0);
    // The request's filters, as the logger service gives them.
    const char* contract = "ALL";
    const char* tariff = "ALL";
    const char* tag = "ALL";
    const XCGUserGroup* chargeUser = nullptr;
};

// The table document of the request through the table builder.
inline std::string tableDocument(const TableRequest& request, XCHttpResponse* into = nullptr) {
    XCXmlCreatorTable creator;
    creator.setChargeUser(request.chargeUser);
    for (const wchar_t* variable : request.variables)
        creator.addVariable(XCWString(variable), 0);
    const std::vector<XCDateTime> begins{request.begin}, ends{request.end};
    creator.setPeriod(request.begin, request.end, begins, ends, request.periodSeconds, request.info,
                      XCString(request.groupBy), nullptr);
    creator.setFilters(XCString(request.contract), XCString(request.tariff), XCString(request.tag));
    if (creator.getTable() != nullptr)
        creator.getTable()->setNowUtc(request.now);
    TableAnswerCapture out;
    EXPECT_TRUE(creator.writeXml(XCHttpRequestHeader(), into != nullptr ? *into : out));
    return tableDocumentBody(out.body);
}

inline bool tableWellFormed(const std::string& xml) {
    return xmllintAccepts(xml);
}

// The ids of the rows, in order, blank-separated.
inline std::string tableRowIds(const std::string& xml) {
    std::string out;
    const int rows = std::atoi(xmlXpath(xml, "count(/table/row)").c_str());
    for (int i = 1; i <= rows; ++i)
        out += (i > 1 ? " " : "") + xmlXpath(xml, "string(/table/row[" + std::to_string(i) + "]/id)");
    return out;
}

// Takes every write, but refuses the "<row>" after the first.
class TableClientGoneAfterOneRow : public TableAnswerCapture {
public:
    bool write(const void* bytes, int length) override {
        const std::string text(static_cast<const char*>(bytes), static_cast<size_t>(length > 0 ? length : 0));
        if (text == "<row>" && rows++ > 0)
            return false;
        return TableAnswerCapture::write(bytes, length);
    }
    // The "<row>" writes tried.
    int rows = 0;
};

// The record writer of the database service: the vocabulary of plain and
// structured cells, read back by xmllint.
#include "http/query/XCProcessHttpRequestGetBD.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/time/XCDateTime.h"
#include "http/server/HttpTestSupport.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "support/RunProgram.h"

namespace {

// Writes one record through the service's writer and gives the answer's body.
std::string bdWrittenRecord(const XCLoggerInfo& info, const LoggerDataRecord& record,
                            const std::vector<XCString>& ids) {
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return std::string();
    }
    const std::string text = "GET /services/bd/records.xml HTTP/1.1\r\nHost: x\r\n\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    {
        // The inner scope ends the handler first and then the response it refers to, both while
        // the socket they write to is still open.
        XCHttpResponse response(serverEnd);
        XCProcessHttpRequestGetBD handler;
        EXPECT_EQ(200, handler.prepare(head, response, XCString("records.xml"), &serverEnd));
        response.writeHeader(200, XCHttpResponse::FlagChunked);
        // The group tag gives the body a single root element, without which xmllint would have no
        // complete document to check.
        handler.writeTag("recordGroup");
        EXPECT_TRUE(handler.writeRecord(info, record, ids));
        handler.writeTag("/recordGroup");
        handler.finish();
    }
    // Closing this end is what lets the client side read up to the end of the connection.
    serverEnd.close();
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 2000));
    // No parsed answer gives an empty body, which then fails the expectations of the caller
    // instead of crashing on answers[0].
    return answers.empty() ? std::string() : answers[0].body;
}

// Gives a moment in March 2024 with minute 4 and second 5 fixed. The writer prints day, month,
// year and time without separators, so bdTestDate(9, 13) is expected as 09032024130405.
XCDateTime bdTestDate(int day, int hour) {
    XCDateTime t;
    t.set(2024, 3, day, hour, 4, 5, 0, 0);
    return t;
}

} // namespace

TEST(BdRecordWriter, CellsAreWrittenInTheirVariablesOrderWithTheirVocabulary) {
    XCLoggerInfo info;
    // The position in this list is the index used by setValue and by ids. Index 1, M.UNSET, gets
    // no value on purpose.
    for (const wchar_t* name : {L"M.V", L"M.UNSET", L"M.ARM", L"M.CLW", L"M.XEVQ", L"M.MEKES", L"M.TXT"})
        info.addVariable(name);
    LoggerDataRecord record(bdTestDate(9, 13), info.variableCount());
    XCValue value;
    value.setDouble(230.5);
    record.setValue(0, value);
    XCValueComplexARM arm;
    // The comma expression fills value first and then passes it on, so one XCValue serves all the
    // cells in turn.
    record.setValue(2, (value.setComplex(arm), value));
    XCValueComplexCLW clw;
    // Each closing gets its own numbers, so a mixed-up element would show: for i = 2 the increment
    // is 2, the absolute value 200 and the maximum's time 02032024010405.
    for (int i = 1; i <= 3; ++i) {
        XCValueComplexCLW::Closing c;
        c.contract = 1;
        c.period = i;
        c.activeAbsolute = 100 * i;
        c.activeIncrement = i;
        c.maxDemandTime = bdTestDate(i, 1);
        clw.closings.push_back(c);
    }
    record.setValue(3, (value.setComplex(clw), value));
    XCValueComplexXEVQ xevq;
    xevq.value = 7.0;
    xevq.valuePresent = 1;
    xevq.previousValue = 3.0;
    // The previous value holds 3.0 but is marked absent. The flag decides, not the number, so no
    // previousValue element may appear.
    xevq.previousValuePresent = 0;
    record.setValue(4, (value.setComplex(xevq), value));
    XCValueComplexMEKES mekes;
    mekes.socket = L"S<1>";
    // Zero is a value like any other here and must still be written, as 0.000000.
    mekes.serial = 0.0;
    record.setValue(5, (value.setComplex(mekes), value));
    value.setWString(L"a&b");
    record.setValue(6, value);
    // The answer names cells by these ids and not by the variable names. The last one contains
    // markup characters to exercise the escaping of ids.
    const std::vector<XCString> ids = {XCString("V"),    XCString("UNSET"), XCString("ARM"), XCString("CLW"),
                                       XCString("XEVQ"), XCString("MEKES"), XCString("T<X>")};

    const std::string body = bdWrittenRecord(info, record, ids);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, body).exitCode) << body;
    // Position 0 pins the start of the body, not merely its presence somewhere. An ARM cell left
    // at its defaults is written with its id alone.
    EXPECT_EQ(0u, body.find("<recordGroup><record><date>09032024130405</date>"
                            "<field><id>V</id><value>230.500000</value></field>"
                            "<fieldARM><id>ARM</id></fieldARM><fieldCLW><id>CLW</id><element>"))
        << body;
    // A variable without a value leaves no element at all, not an empty one.
    EXPECT_EQ(std::string::npos, body.find("UNSET"));
    size_t elements = 0;
    for (size_t at = body.find("<element><contract>"); at != std::string::npos;
         at = body.find("<element><contract>", at + 1))
        ++elements;
    EXPECT_EQ(3u, elements);
    EXPECT_NE(std::string::npos, body.find("<aeinc>2</aeinc><aeabs>200</aeabs>")) << body;
    EXPECT_NE(std::string::npos, body.find("<mddate>02032024010405</mddate>")) << body;
    EXPECT_NE(std::string::npos, body.find("<fieldXEVQ><id>XEVQ</id><value>7.000000</value><beginPhase>"))
        << body;
    EXPECT_EQ(std::string::npos, body.find("previousValue")) << body;
    EXPECT_NE(std::string::npos, body.find("<socketName>S&lt;1&gt;</socketName>")) << body;
    EXPECT_NE(std::string::npos, body.find("<serial>0.000000</serial>")) << body;
    // Texts and field ids are escaped.
    EXPECT_NE(std::string::npos, body.find("<field><id>T&lt;X&gt;</id><value>a&amp;b</value></field>"))
        << body;
}

// When several bits are set, the kind depends on which list is searched. Bits 8 and 12 together
// give FO without byVar but EVE with it, and bit 8 with the lowest high bit gives FO or LOG.
TEST(BdRecordWriter, RecordKindsFollowTheOrderOfEachList) {
    struct Case {
        uint32_t low, high;
        bool byVar;
        // A null kind stands for a mask that matches no entry, as bit 3 alone does.
        const wchar_t* kind;
    } const cases[] = {
        {1u << 6, 0, false, L"STD"},
        {(1u << 8) | (1u << 12), 0, false, L"FO"},
        {(1u << 8) | (1u << 12), 0, true, L"EVE"},
        {1u << 8, 1u, false, L"FO"},
        {1u << 8, 1u, true, L"LOG"},
        {(1u << 19) | (1u << 6), 0, true, L"WATT"},
        {0, 2u, false, L"CLW102"},
        {1u << 3, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        const wchar_t* kind = XCProcessHttpRequestGetBD::recordKindOf(c.low, c.high, c.byVar);
        if (c.kind == nullptr)
            EXPECT_EQ(nullptr, kind);
        else
            EXPECT_STREQ(c.kind, kind ? kind : L"(none)") << c.low << " " << c.high << " " << c.byVar;
    }
}

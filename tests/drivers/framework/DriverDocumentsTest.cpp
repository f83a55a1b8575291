/*
 * Runs model drivers against a faked clock and a data folder, then compares the XML and the raw
 * record stream they write with expected text or with records parsed back. The recording response
 * takes the place of a web answer and keeps status, flags, body and the number of header and
 * finish calls. The record test sets the clock, starts the model, reads and stores, in that order,
 * once for each record; the raw stream and the date bounds are then drawn from what was stored.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "StoreTestSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"

// Descriptions, the device-state document and the raw records of a driver's
// monthly files.

namespace {

// Keeps what a driver writes into an answer.
class RecordingResponse : public XCHttpResponse {
public:
    // The variable arguments are ignored. Counting the calls lets a test see that exactly one
    // header was written.
    bool writeHeader(int status, int flags, ...) override {
        ++heads;
        this->status = status;
        this->flags = flags;
        return true;
    }
    // Appends, as a chunked answer may arrive in several writes; the body ends up as their
    // concatenation.
    bool write(const void* bytes, int length) override {
        body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    int finish() override {
        ++finishes;
        return 1;
    }
    int heads = 0;
    int finishes = 0;
    int status = 0;
    int flags = 0;
    std::string body;
};

const uint32_t kCodeText = 110;

// The test table with a text variable.
class TextVars : public TestVars {
public:
    // The base table comes first, so the tests still find V1, V2 and STATUS next to the added text
    // variable.
    bool createVariables() override {
        TestVars::createVariables();
        addVariable(kCodeText, L"TEXT", "text", XCVSValue::TypeWCHAR, 0, 0, 0, 0, kNotStored, -1);
        return true;
    }
};

class DriverDocuments : public DriverEventsFixture {
protected:
    FakeWallClock clock;
    DataFolder data;
};

// Null data counts as empty text here, because a std::string must not be built from a null
// pointer.
std::string text(const XCString& s) {
    return s.data() ? s.data() : "";
}

std::string documentText(XmlDocument& document) {
    XCString out;
    document.toString(out, false);
    return text(out);
}

} // namespace

TEST_F(DriverDocuments, DescriptionsListTheNameWithoutVirtualPrefixAndEscaped) {
    const struct {
        const wchar_t* name;
        const char* listed;
    } cases[] = {{L"R$CAL.Heating", "Heating"}, {L"BOILER", "BOILER"}, {L"A&B<C", "A&amp;B&lt;C"}};
    for (const auto& c : cases) {
        StoreModel model(c.name);
        model.setId(L"ID-1");
        model.setStatus(1);
        XCString out;
        model.writeDescriptionXml(out);
        EXPECT_EQ(
            "<id>ID-1</id><name>" + std::string(c.listed) +
                "</name><description></description><type>TESTSTORE</type><typeDescription></typeDescription>"
                "<defaultDiscriminator></defaultDiscriminator>",
            text(out));
        // The same string is passed again and must hold just the state text afterwards: the call
        // replaces the content instead of appending to it.
        model.writeStateXml(out);
        EXPECT_EQ("<id>ID-1</id><name>" + std::string(c.listed) + "</name><state>1</state>", text(out));
    }
    // The models above set no error limit and their exact text has no maxErrors element; it
    // appears once a limit is set.
    StoreModel limited(L"LIMITED");
    limited.setMaxErrors(3);
    limited.setDiscriminator(L"Tariff<1>");
    XCString out;
    limited.writeDescriptionXml(out);
    EXPECT_NE(std::string::npos,
              text(out).find(
                  "<defaultDiscriminator>Tariff&lt;1&gt;</defaultDiscriminator><maxErrors>3</maxErrors>"))
        << text(out);
}

TEST_F(DriverDocuments, ClientNodesCarryNameTypeImageAndOnRequestTheId) {
    StoreModel model(L"BOILER");
    model.setId(L"G-1");
    model.setDiscriminator(L"Tariffs");
    model.setStatus(34);
    XmlDocument document;
    XmlNode* node = document.createRoot(L"d");
    // With this flag the guid element, holding the id G-1, is part of the node; the id element
    // holds the name.
    const uint32_t withGuid = 0x2;
    model.writeClientDescription(node, nullptr, &withGuid);
    EXPECT_EQ(
        "<d><id>BOILER</id><type>TESTSTORE</type><image><imageId>TESTSTORE</imageId></image><guid>G-1</guid>"
        "<discriminable>T</discriminable><defaultDiscriminator>Tariffs</defaultDiscriminator></d>",
        documentText(document));

    XmlDocument status;
    XmlNode* statusNode = status.createRoot(L"s");
    XmlNode* devices = statusNode->addChild(L"devices");
    // The device entry goes under the devices node, the id and the image under its parent. Because
    // devices was added first, it precedes them in the text. Status 34, set above, gives
    // STATUS_TIMEOUT.
    model.writeStatusImageXml(statusNode, devices);
    EXPECT_EQ("<s><devices><device><id>BOILER</id><type>TESTSTORE</type></device></devices><id>G-1</id>"
              "<imageId>STATUS_TIMEOUT</imageId></s>",
              documentText(status));
}

TEST_F(DriverDocuments, DeviceStateDocumentByStatusAndValueKind) {
    // A started device that has read nothing shows only its time and status.
    FakeWallClock::set(XCDateTime(2014, 3, 5, 10, 7, 12, 0, 0));
    TestDriver driver(GivenTable{new TextVars()});
    driver.setName(L"BOILER");
    driver.findVariable(L"STATUS")->setValueDouble(4);
    XmlDocument document;
    ASSERT_TRUE(driver.writeDeviceStateXml(document));
    std::string state = documentText(document);
    // The time reads day, month, year, hour, minute, second: 5 March 2014 10:07:12 is
    // 05032014100712. Including the closing deviceState tag in the searched text proves that no
    // variable follows STATUS.
    EXPECT_NE(
        std::string::npos,
        state.find("<variable><id>BOILER.VDTTM</id><text><textDate><date>05032014100712</date></textDate>"
                   "</text></variable><variable><id>BOILER.STATUS</id><text><textValue><value>4</value>"
                   "</textValue></text></variable></deviceState>"))
        << state;
    EXPECT_EQ(std::string::npos, state.find("BOILER.V1")) << state;

    // Otherwise every enabled variable, by the kind of its value.
    driver.findVariable(L"STATUS")->setValueDouble(1);
    setValue(driver, kCodeV1, 12.5);
    ASSERT_TRUE(driver.writeDeviceStateXml(document));
    state = documentText(document);
    EXPECT_NE(std::string::npos, state.find("<id>BOILER.V1</id><text><textValue><value>12.500000</value>"))
        << state;
    // V2 was never given a value, so it shows a dash, while the disabled variable is left out
    // altogether.
    EXPECT_NE(std::string::npos, state.find("<id>BOILER.V2</id><text><textStr>-</textStr>")) << state;
    EXPECT_EQ(std::string::npos, state.find("BOILER.DISABLED")) << state;

    // Plain text is wrapped in textStr, a textId element gets just the outer text element, and a
    // value that is already a complete text element is written as it stands.
    const struct {
        const wchar_t* value;
        const char* written;
    } texts[] = {{L"abc", "<text><textStr>abc</textStr></text>"},
                 {L"<textId>IDS_X</textId>", "<text><textId>IDS_X</textId></text>"},
                 {L"<text><textStr>whole</textStr></text>", "<text><textStr>whole</textStr></text>"}};
    for (const auto& t : texts) {
        XCValue value;
        value.setWString(t.value);
        driver.findVariableByCode(kCodeText)->setValueVariant(value);
        ASSERT_TRUE(driver.writeDeviceStateXml(document));
        state = documentText(document);
        EXPECT_NE(std::string::npos, state.find(std::string("<id>BOILER.TEXT</id>") + t.written)) << state;
    }
}

TEST_F(DriverDocuments, RawRecordsOverSeveralMonthsAndRecordBounds) {
    StoreModel model(L"RAW", 900);
    const XCDateTime stores[] = {
        XCDateTime(2014, 3, 14, 10, 0, 0, 0, 0), XCDateTime(2014, 3, 16, 10, 0, 0, 0, 0),
        XCDateTime(2014, 4, 10, 10, 0, 0, 0, 0), XCDateTime(2014, 5, 9, 10, 0, 0, 0, 0),
        XCDateTime(2014, 5, 11, 10, 0, 0, 0, 0)};
    for (const XCDateTime& t : stores) {
        // When the model starts, the clock stands before the store time by a span of 900, the same
        // figure the model was made with, so that a record is due at t.
        FakeWallClock::set(t - XCTimeSpan(0, 0, 0, 900, 0, 0));
        model.start();
        model.read(1, 1);
        model.storeIfDue(t);
    }
    FakeWallClock::set(XCDateTime(2014, 6, 2, 0, 0, 0, 0, 0));
    XCHttpRequestHeader request;
    RecordingResponse response;
    // The range runs from 15 March to 10 May, so the stores of 14 March and 11 May fall outside
    // and three of the five remain, one from each month.
    model.writeRawRecords(XCDateTime(2014, 3, 15, 0, 0, 0, 0, 0), XCDateTime(2014, 5, 10, 0, 0, 0, 0, 0),
                          XCWString(L"STD"), request, response, XCDriver::kRawRecordsMaxSize);
    EXPECT_EQ(1, response.heads);
    EXPECT_EQ(200, response.status);
    EXPECT_EQ(XCHttpResponse::FlagNoCache | XCHttpResponse::FlagChunked, response.flags);
    EXPECT_EQ(1, response.finishes);
    // The body is a data file of its own: the March header, then the
    // records of 16 March, 10 April and 9 May.
    data.writeFile("raw.std", response.body);
    std::vector<std::string> records = recordLines(dumpStdFile(data.root + "/raw.std"));
    ASSERT_EQ(3u, records.size()) << response.body.size();

    // A size one byte short of the whole stream leaves out its last
    // record; the stream still reads as a data file.
    RecordingResponse capped;
    model.writeRawRecords(XCDateTime(2014, 3, 15, 0, 0, 0, 0, 0), XCDateTime(2014, 5, 10, 0, 0, 0, 0, 0),
                          XCWString(L"STD"), request, capped, static_cast<int64_t>(response.body.size()) - 1);
    EXPECT_EQ(200, capped.status);
    EXPECT_EQ(1, capped.finishes);
    // The shorter body must equal the beginning of the whole one: the limit drops a complete
    // record here instead of cutting it in two.
    EXPECT_EQ(0u, response.body.compare(0, capped.body.size(), capped.body));
    data.writeFile("capped.std", capped.body);
    std::vector<std::string> kept = recordLines(dumpStdFile(data.root + "/capped.std"));
    ASSERT_EQ(2u, kept.size()) << capped.body.size();
    EXPECT_EQ(records[0], kept[0]);
    EXPECT_EQ(records[1], kept[1]);

    const struct {
        const wchar_t* kind;
        XCDateTime from;
        XCDateTime to;
    } missing[] = {{L"STD", XCDateTime(2013, 1, 1, 0, 0, 0, 0, 0), XCDateTime(2013, 6, 1, 0, 0, 0, 0, 0)},
                   {L"XYZ", XCDateTime(2014, 3, 1, 0, 0, 0, 0, 0), XCDateTime(2014, 6, 1, 0, 0, 0, 0, 0)},
                   {L"EVQ", XCDateTime(2014, 3, 1, 0, 0, 0, 0, 0), XCDateTime(2014, 6, 1, 0, 0, 0, 0, 0)}};
    // A year without records, and two kinds with nothing stored, give 404 with no body, yet the
    // answer is still finished once.
    for (const auto& m : missing) {
        RecordingResponse none;
        model.writeRawRecords(m.from, m.to, XCWString(m.kind), request, none, XCDriver::kRawRecordsMaxSize);
        EXPECT_EQ(404, none.status);
        EXPECT_TRUE(none.body.empty());
        EXPECT_EQ(1, none.finishes);
    }

    XCDateTime bound;
    // True asks for the earliest record and false for the latest; a kind without records returns
    // false.
    ASSERT_TRUE(model.findRecordDateBound(bound, XCWString(L"STD"), true));
    EXPECT_EQ(stores[0], bound);
    ASSERT_TRUE(model.findRecordDateBound(bound, XCWString(L"STD"), false));
    EXPECT_EQ(stores[4], bound);
    EXPECT_FALSE(model.findRecordDateBound(bound, XCWString(L"EVQ"), true));
    EXPECT_FALSE(model.findRecordDateBound(bound, XCWString(L"XYZ"), false));
}

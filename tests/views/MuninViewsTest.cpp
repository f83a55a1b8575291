// The Munin view on a driver with its own variable table, streamed into a
// response on a real loopback connection: the chunked head, the frame, the
// TEXT and ANALOG layouts and the status-only view. Every answer is read
// back by xmllint and compared with the same layouts written as a DOM.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/panel_analysers/XCDriverDeviceMunin.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/XCTelvaroFlags.h"
#include "views/analysers/AnalyserViews.h"
#include "views/analysers/XCViewXmlCreatorMunin.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCViewSetupSource.h"
#include "views/framework/XCViewSink.h"
#include "support/WaitUntil.h"
#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"

namespace {

// An answer as it crossed the connection: the head, the body with its
// chunks joined, whether the chunk framing was sound, and what the writer
// returned.
struct MuninWireAnswer {
    std::string head;
    std::string body;
    bool framed = false;
    int result = -1;
};

// Joins the chunks of a chunked body; false when the framing is broken or
// the zero chunk is missing.
bool muninJoinChunks(const std::string& raw, std::string& body) {
    size_t at = 0;
    while (true) {
        const size_t eol = raw.find("\r\n", at);
        if (eol == std::string::npos)
            return false;
        const unsigned long size = std::strtoul(raw.substr(at, eol - at).c_str(), nullptr, 16);
        at = eol + 2;
        if (size == 0)
            return raw.compare(at, std::string::npos, "\r\n") == 0;
        if (raw.size() < at + size + 2 || raw.compare(at + size, 2, "\r\n") != 0)
            return false;
        body.append(raw, at, size);
        at += size + 2;
    }
}

// Runs the writer on the server end of a loopback connection while the
// client end reads everything until the server closes.
template <class Writer> MuninWireAnswer muninOverWire(Writer writer) {
    MuninWireAnswer out;
    XCSocket listening;
    if (!listening.listen(0, htonl(INADDR_LOOPBACK), true))
        return out;
    XCSocket client;
    XCSocket server;
    if (!client.connect("127.0.0.1", listening.getLocalPort()) || !server.accept(listening, 5000))
        return out;
    std::string raw;
    std::thread reader([&] {
        char buffer[4096];
        int n;
        while ((n = client.receive(buffer, sizeof(buffer), 20000)) > 0)
            raw.append(buffer, static_cast<size_t>(n));
    });
    {
        XCHttpResponse response(server);
        response.setContentType("text/xml");
        out.result = writer(response);
    }
    server.close();
    reader.join();
    const size_t split = raw.find("\r\n\r\n");
    if (split == std::string::npos)
        return out;
    out.head = raw.substr(0, split + 2);
    out.framed = muninJoinChunks(raw.substr(split + 4), out.body);
    return out;
}

std::string muninText(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

class MuninViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&setups));
        metrics.setupDefault(76, 76, 10);
    }
    void TearDown() override { engine.stop(); }

    std::unique_ptr<XCDriverDeviceMunin> newMunin(const wchar_t* name, int status = 1) {
        std::unique_ptr<XCDriverDeviceMunin> d(new XCDriverDeviceMunin());
        d->setName(name);
        d->setId(name);
        d->registerName();
        d->setStatus(status);
        return d;
    }
    void disable(XCDriver& d, std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) {
            XCVSVariable* v = d.getVariables()->findVariableByName(name);
            ASSERT_NE(nullptr, v) << name;
            v->setEnabled(false);
        }
    }
    // The view as the varsViewer request streams it.
    MuninWireAnswer stream(XCDriver* d, const wchar_t* type) {
        return muninOverWire([&](XCHttpResponse& response) {
            XmlDocument out;
            bool streamed = false;
            const int status = answerViewRequest(d, out, &response, &head, XCWString(type), L"76", L"76",
                                                 L"10", XCWString(d->getName()), XmlDocument(), streamed);
            EXPECT_TRUE(streamed);
            return status;
        });
    }
    // The streamed body, checked to be well-formed.
    std::string view(XCDriver* d, const wchar_t* type) {
        const MuninWireAnswer answer = stream(d, type);
        EXPECT_EQ(200, answer.result);
        EXPECT_TRUE(answer.framed);
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, answer.body).exitCode) << answer.body;
        return answer.body;
    }
    // The same document built as a DOM: the frame and the layout the stream
    // writes for the form.
    std::string domForm(XCDriver* d, const wchar_t* type) {
        XCViewXmlCreatorMunin creator(d, &metrics);
        XmlDocument document;
        XmlNode* root = document.createRoot(L"varsViewer");
        XCViewDomSink sink(root);
        const bool analog = creator.describeDocumentFrame(sink, XCWString(type));
        std::unique_ptr<XCDriverLayout> layout(d->getStatus() == 4 ? creator.buildStatusOnlyLayout()
                                               : analog            ? creator.buildAnalogView()
                                                                   : creator.buildTextView());
        layout->writeXml(root);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + muninText(document);
    }

    XCTelvaroFlags flags;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    AnalyserViewSetupText setups;
    XCHttpRequestHeader head;
};

// The weighted column of boxes of the TEXT form's left (1) or right (2)
// half.
std::string muninTextColumn(int half) {
    return "(/varsViewer/vertical/horizontal/vertical)[" + std::to_string(half) + "]/vertical";
}

} // namespace

// Code 75 alone has a streaming view; its ordinary view builds nothing.
TEST_F(MuninViews, OnlyMuninStreamsAndItsDocumentViewIsEmpty) {
    EXPECT_EQ(&viewCallbackMunin, driverTable[75].view);
    EXPECT_EQ(&viewStreamCallbackMunin, driverTable[75].viewStream);
    EXPECT_EQ(&varsSelectionCallbackMunin, driverTable[75].varsSelection);
    EXPECT_EQ(nullptr, driverTable[75].deviceState);
    EXPECT_EQ(nullptr, driverTable[75].readSetup);
    EXPECT_EQ(nullptr, driverTable[75].writeSetup);
    EXPECT_EQ(nullptr, driverTable[75].readFilter);
    for (unsigned code = 0; code < kDriverTableSize; ++code)
        if (code != 75) {
            EXPECT_EQ(nullptr, driverTable[code].viewStream) << code;
        }
    EXPECT_EQ(1, registerViewCallbacksMunin());

    auto munin = newMunin(L"MU0");
    XmlDocument out;
    EXPECT_EQ(0, viewCallbackMunin(munin.get(), out, XCWString(L"TEXT"), &metrics, XCWString(L"MU0"),
                                   XmlDocument()));
    EXPECT_EQ(nullptr, out.getRoot());
    // Without a response to write to, the request finds no view.
    bool streamed = true;
    EXPECT_EQ(404, answerViewRequest(munin.get(), out, nullptr, nullptr, XCWString(L"TEXT"), L"76", L"76",
                                     L"10", XCWString(L"MU0"), XmlDocument(), streamed));
    EXPECT_FALSE(streamed);
}

// The answer is chunked and never deflated; the device name is escaped, the
// change GUID written as it is, and the stream equals the DOM form of the
// same layouts for both forms and for a device not read yet.
TEST_F(MuninViews, TheStreamIsChunkedEscapedAndEqualsTheDomForm) {
    auto munin = newMunin(L"A&B <\"x'>");
    const MuninWireAnswer answer = stream(munin.get(), L"TEXT");
    EXPECT_EQ(0u, answer.head.find("HTTP/1.1 200 "));
    EXPECT_NE(std::string::npos, answer.head.find("\r\nTransfer-Encoding: chunked\r\n")) << answer.head;
    EXPECT_NE(std::string::npos, answer.head.find("\r\nContent-type: text/xml\r\n")) << answer.head;
    EXPECT_NE(std::string::npos, answer.head.find("no-cache")) << answer.head;
    EXPECT_EQ(std::string::npos, answer.head.find("Content-Encoding")) << answer.head;
    ASSERT_TRUE(answer.framed);
    EXPECT_EQ(0u, answer.body.find(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><varsViewer><id>"));
    EXPECT_NE(std::string::npos, answer.body.find("<device>A&amp;B &lt;&quot;x&apos;&gt;</device>"));
    EXPECT_EQ("A&B <\"x'>", viewXpath(answer.body, "string(/varsViewer/device)"));
    wchar_t guid[256];
    munin->getChangeGuid().toTextW(guid, 256);
    XCString guidText;
    wideToUtf8(guidText, XCWString(guid));
    EXPECT_EQ(guidText.data(), viewXpath(answer.body, "string(/varsViewer/id)"));

    struct Case {
        const wchar_t* type;
        int status;
        const char* form;
    };
    const Case cases[] = {
        {L"TEXT", 1, "TEXT"}, {L"ANALOG", 1, "ANALOG"}, {L"", 1, "TEXT"}, {L"ANALOG", 4, "ANALOG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        SCOPED_TRACE(c.status);
        munin->setStatus(c.status);
        const std::string streamed = view(munin.get(), c.type);
        EXPECT_EQ(c.form, viewXpath(streamed, "string(/varsViewer/type)"));
        const std::string canonical = viewCanonical(streamed);
        EXPECT_NE("<not well-formed>", canonical);
        EXPECT_EQ(viewCanonical(domForm(munin.get(), c.type)), canonical);
    }
    // Not read yet: the status widget alone, directly under the root.
    const std::string notRead = view(munin.get(), L"TEXT");
    EXPECT_EQ("vertical 4 0 1",
              viewXpath(notRead, "concat(name(/varsViewer/*[4]),' ',count(/varsViewer/*),"
                                 "' ',count(//box),' ',count(/varsViewer/vertical/horizontal/status))"));
}

// The view set-up's representation picks the form when the request names
// none.
TEST_F(MuninViews, TheViewSetupChoosesTheFormOfAnUntypedRequest) {
    auto munin = newMunin(L"MU2");
    setups.text = "<viewSetup><representation>Analog</representation></viewSetup>";
    EXPECT_EQ("ANALOG", viewXpath(view(munin.get(), L""), "string(/varsViewer/type)"));
    EXPECT_EQ("TEXT", viewXpath(view(munin.get(), L"TEXT"), "string(/varsViewer/type)"));
    setups.text = "<viewSetup><representation>analog</representation></viewSetup>";
    EXPECT_EQ("TEXT", viewXpath(view(munin.get(), L"XML"), "string(/varsViewer/type)"));
}

// With both directions each power and energy box names its own; with the
// generated one gone the single box takes the common caption. The left
// column holds voltage/current, demand, energies and output by weight, the
// right one the powers.
TEST_F(MuninViews, TextBoxesNameTheirDirectionOnlyWhenBothExist) {
    auto munin = newMunin(L"MU3");
    auto captions = [](const std::string& xml, int half) {
        const std::string boxes = muninTextColumn(half) + "/box";
        std::string out;
        const int n = std::atoi(viewXpath(xml, "count(" + boxes + ")").c_str());
        for (int i = 1; i <= n; ++i)
            out += (i > 1 ? " " : "") +
                   viewXpath(xml, "string(" + boxes + "[" + std::to_string(i) + "]/text/textId)");
        return out;
    };
    const std::string both = view(munin.get(), L"TEXT");
    EXPECT_EQ("IDS_10056 IDS_00271 IDS_35076 IDS_35075 IDS_34373", captions(both, 1));
    EXPECT_EQ("IDS_32269 IDS_32268", captions(both, 2));
    // The weights 2, 2, 2, 2, 1 of 100: 11 each, the last one the rest.
    const std::string left = muninTextColumn(1);
    EXPECT_EQ("22 22 22 22 12",
              viewXpath(both, "concat(" + left + "/box[1]/size,' '," + left + "/box[2]/size,' '," + left +
                                  "/box[3]/size,' '," + left + "/box[4]/size,' '," + left + "/box[5]/size)"));
    // Rows of a power box: header, then active, capacitive, inductive,
    // apparent power and power factor; an energy row reads the partial and
    // the total.
    EXPECT_EQ(
        "MU3.API MU3.APMX MU3.APMN",
        viewXpath(both,
                  "concat((//box[text/textId='IDS_32269']//horizontal[value])[1]/value[1]/variable/id,' ',"
                  "(//box[text/textId='IDS_32269']//horizontal[value])[1]/value[2]/variable/id,' ',"
                  "(//box[text/textId='IDS_32269']//horizontal[value])[1]/value[3]/variable/id)"));
    EXPECT_EQ(
        "MU3.PNAE MU3.NAE",
        viewXpath(both,
                  "concat((//box[text/textId='IDS_35075']//horizontal[value])[1]/value[1]/variable/id,' ',"
                  "(//box[text/textId='IDS_35075']//horizontal[value])[1]/value[2]/variable/id)"));
    EXPECT_EQ(
        "PF",
        viewXpath(both, "string((//box[text/textId='IDS_32269']//horizontal[value])[5]/value[1]/type)"));

    for (const wchar_t* stem : {L"NAP", L"NCP", L"NIP", L"NVA", L"NPF"})
        for (const wchar_t* kind : {L"I", L"MX", L"MN"})
            disable(*munin, {(std::wstring(stem) + kind).c_str()});
    disable(*munin, {L"NAE", L"NCE", L"NIE", L"PNAE", L"PNCE", L"PNIE"});
    const std::string consumed = view(munin.get(), L"TEXT");
    EXPECT_EQ("IDS_10056 IDS_00271 IDS_00181 IDS_34373", captions(consumed, 1));
    EXPECT_EQ("IDS_24534", captions(consumed, 2));
    // Without the output: the four boxes share 100 by their weights.
    disable(*munin, {L"DO"});
    EXPECT_EQ("IDS_10056 IDS_00271 IDS_00181", captions(view(munin.get(), L"TEXT"), 1));
}

// Configured limits: the power rows give the minimum column three times the
// nominal, the voltage row has upper and lower zones, the maximum-demand
// row has none in the TEXT form while its ANALOG bars do.
TEST_F(MuninViews, LimitZonesFollowTheRows) {
    auto munin = newMunin(L"MU4");
    setups.text = "<viewSetup>"
                  "<check><var>AP</var><nominal>10</nominal><maxW>1.1</maxW><maxD>1.2</maxD></check>"
                  "<check><var>VPN</var><nominal>230</nominal><maxW>1.1</maxW><maxD>1.2</maxD>"
                  "<minW>0.9</minW><minD>0.8</minD></check>"
                  "<check><var>MD</var><nominal>20</nominal><maxW>1.1</maxW><maxD>1.2</maxD></check>"
                  "</viewSetup>";
    const std::string text = view(munin.get(), L"TEXT");
    const std::string power = "(//box[text/textId='IDS_32269']//horizontal[value])[1]";
    const double instant = std::atof(viewXpath(text, "string(" + power + "/value[1]/zone[1]/begin)").c_str());
    const double minimum = std::atof(viewXpath(text, "string(" + power + "/value[3]/zone[1]/begin)").c_str());
    EXPECT_GT(instant, 0.0);
    EXPECT_DOUBLE_EQ(3.0 * instant, minimum);
    EXPECT_EQ(viewXpath(text, "count(" + power + "/value[1]/zone)"),
              viewXpath(text, "count(" + power + "/value[2]/zone)"));
    const std::string voltage = "(//box[text/textId='IDS_10056']//horizontal[value])[1]";
    EXPECT_EQ("MU4.VI", viewXpath(text, "string(" + voltage + "/value[1]/variable/id)"));
    EXPECT_EQ(viewXpath(text, "count(" + voltage + "/value[1]/zone)"),
              viewXpath(text, "count(" + voltage + "/value[3]/zone)"));
    EXPECT_NE("0", viewXpath(text, "count(" + voltage + "/value[1]/zone)"));
    const std::string demand = "(//box[text/textId='IDS_00271']//horizontal[value])[1]";
    EXPECT_EQ("MU4.MDI MU4.MDMX 0",
              viewXpath(text, "concat(" + demand + "/value[1]/variable/id,' '," + demand +
                                  "/value[2]/variable/id,' ',count(" + demand + "//zone))"));

    const std::string analog = view(munin.get(), L"ANALOG");
    const std::string bars = "//box[text/textId='IDS_00271']//bar";
    EXPECT_EQ("2", viewXpath(analog, "count(" + bars + ")"));
    EXPECT_NE("0", viewXpath(analog, "count((" + bars + ")[1]/zone)"));
    EXPECT_EQ(viewXpath(analog, "count((" + bars + ")[1]/zone)"),
              viewXpath(analog, "count((" + bars + ")[2]/zone)"));
}

// The ANALOG form has four rows of bar boxes, plus an energy row and an
// output row when they exist; the remainder of 100 goes above the first row
// and below the buttons.
TEST_F(MuninViews, AnalogRowsShareTheHeight) {
    auto munin = newMunin(L"MU5");
    const std::string column = "/varsViewer/vertical";
    auto shape = [&](const std::string& xml) {
        return viewXpath(xml, "concat(count(" + column + "/horizontal[box]),' '," + column +
                                  "/horizontal[box][1]/size,' '," + column + "/gap[2]/size,' '," + column +
                                  "/gap[last()-1]/size)");
    };
    // Six rows of 16: 2 above, 2 below.
    std::string analog = view(munin.get(), L"ANALOG");
    EXPECT_EQ("6 16 2 2", shape(analog));
    EXPECT_EQ("IDS_00157 IDS_24510 IDS_00271 IDS_00133",
              viewXpath(analog, "concat(" + column + "/horizontal[box][1]/box[1]/text[1]/textId,' '," +
                                    column + "/horizontal[box][1]/box[2]/text[1]/textId,' '," + column +
                                    "/horizontal[box][2]/box[1]/text[1]/textId,' '," + column +
                                    "/horizontal[box][2]/box[2]/text[1]/textId)"));
    EXPECT_EQ("MU5.API MU5.NAPI",
              viewXpath(analog, "concat((//box[text/textId='IDS_24535']//bar)[1]/variable[1]/id,' ',"
                                "(//box[text/textId='IDS_24535']//bar)[2]/variable[1]/id)"));
    EXPECT_EQ("0", viewXpath(analog, "count(//bar/text)"));
    // Without the output: five rows of 20, no remainder.
    disable(*munin, {L"DO"});
    analog = view(munin.get(), L"ANALOG");
    EXPECT_EQ("5", viewXpath(analog, "count(" + column + "/horizontal[box])"));
    EXPECT_EQ("20", viewXpath(analog, "string(" + column + "/horizontal[box][1]/size)"));
    // Without energies either: four rows of 25.
    disable(*munin,
            {L"AE", L"CE", L"IE", L"PAE", L"PCE", L"PIE", L"NAE", L"NCE", L"NIE", L"PNAE", L"PNCE", L"PNIE"});
    analog = view(munin.get(), L"ANALOG");
    EXPECT_EQ("4 25", viewXpath(analog, "concat(count(" + column + "/horizontal[box]),' '," + column +
                                            "/horizontal[box][1]/size)"));
}

// A stream whose connection is gone: the head was written, the answer broke
// off, and the request ends without a second answer so that the connection
// closes.
TEST_F(MuninViews, AStreamThatBreaksOffAfterItsHeadEndsTheConnection) {
    auto munin = newMunin(L"MU6");
    XCSocket listening;
    ASSERT_TRUE(listening.listen(0, htonl(INADDR_LOOPBACK), true));
    XCSocket client;
    XCSocket server;
    ASSERT_TRUE(client.connect("127.0.0.1", listening.getLocalPort()));
    ASSERT_TRUE(server.accept(listening, 5000));
    // The client resets the connection.
    const struct linger reset = {1, 0};
    ASSERT_EQ(0, ::setsockopt(client.getHandle(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset)));
    ASSERT_EQ(0, ::close(client.getHandle()));
    ASSERT_TRUE(waitUntil(
        [&] {
            struct pollfd p = {server.getHandle(), POLLOUT, 0};
            return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
        },
        10000));
    XCHttpResponse response(server);
    XmlDocument out;
    bool streamed = false;
    EXPECT_EQ(0, answerViewRequest(munin.get(), out, &response, &head, XCWString(L"TEXT"), L"76", L"76",
                                   L"10", XCWString(L"MU6"), XmlDocument(), streamed));
    EXPECT_TRUE(streamed);
    EXPECT_TRUE(response.hasHeader());
    EXPECT_EQ(0, response.finish());
    EXPECT_EQ(nullptr, out.getRoot());
}

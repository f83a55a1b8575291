// The handler base on a real loopback connection: the body it reads, the
// query document, the choice of JSON, the help answer and the writing
// operations in both modes (the JSON checked by jq).
#include "http/server/XCProcessHttpRequest.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCParkedAnswer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCMd5.h"
#include "http/wire/XCSocket.h"
#include "model/tables/XCDriverVars.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TestRoomJudge.h"
#include "support/WholeJson.h"

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace {

// Keeps the low byte of each character, which is enough for Latin-1: U+00E9 becomes the single
// byte E9, not its two UTF-8 bytes. The expected query values are written that way.
std::string narrow(const XCWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.at(i));
    return out;
}

// The children of the query document as "name=text" in order.
std::vector<std::string> params(const XCProcessHttpRequest& handler) {
    // Reads a document the handler itself keeps, so it can be called after run has returned, when
    // the request head and the response are gone.
    std::vector<std::string> out;
    const XmlNode* root = handler.getUriParams().getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        out.push_back(narrow((*it)->getName()) + "=" + narrow((*it)->getText()));
    return out;
}

// Fills the caller's head and returns that same object, so the reference lasts as long as the
// caller's variable. A failed parse is recorded but does not stop the test.
XCHttpRequestHeader& parsedHead(XCHttpRequestHeader& head, const std::string& text) {
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size()))) << text;
    return head;
}

// A handler whose process writes through the given steps.
class ScriptedHandler : public XCProcessHttpRequest {
public:
    explicit ScriptedHandler(std::function<void(XCProcessHttpRequest&)> steps) : m_steps(std::move(steps)) {}
    // The handler has no separate list of its request names: the names passed to matchesRequest
    // are the ones the help answer gives, in the order of these calls. A path that matches none
    // passes through all three and reaches the base class, which answers help or 404.
    int process() override {
        if (!isBound())
            return 0;
        if (matchesRequest(getPath(), "first.xml") || matchesRequest(getPath(), "second.xml") ||
            matchesRequest(getPath(), "answer")) {
            // The status line and headers go first, so the scripted steps write only the body, and
            // finish then completes the answer.
            getResponse()->writeHeader(200, 3);
            m_steps(*this);
            return finish();
        }
        return XCProcessHttpRequest::process();
    }

private:
    std::function<void(XCProcessHttpRequest&)> m_steps;
};

struct Exchange {
    int status = 0;  // prepare's result
    // Stays -1 when prepare refuses the request, since run calls process only after a 200.
    int result = -1; // process's result
    httptest::Answer answer;
};

// Sends the request head (and body) from the client end, lets the handler
// prepare and process it on the server end, and reads the answer.
Exchange run(XCProcessHttpRequest& handler, const std::string& target, const std::string& method = "GET",
             const std::string& body = std::string(), const std::string& extraHeaders = std::string(),
             size_t announced = std::string::npos) {
    Exchange e;
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return e;
    }
    // A test can announce another length than it sends: "short" with 100 announced is a body cut
    // off after 5 bytes. Without an announced length the true size is used.
    const size_t length = announced == std::string::npos ? body.size() : announced;
    // A length of 0 adds no Content-Length line, so the plain GET requests carry none.
    const std::string headText = method + " " + target + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders +
                                 (length > 0 ? "Content-Length: " + std::to_string(length) + "\r\n" : "") +
                                 "\r\n";
    // The head is parsed straight from the text; only the body travels through the socket.
    XCHttpRequestHeader head;
    parsedHead(head, headText);
    // The body is sent from its own thread because one of the largest size may not fit the socket
    // buffers: the send would then wait for a reader, and the reader is the handler that runs
    // below on this thread.
    std::thread sender([&clientEnd, &body] {
        httptest::sendAll(clientEnd.getHandle(), body);
        // With no body the sending side stays open, so a handler that tried to read would find
        // silence and not an end of data.
        if (body.empty())
            return;
        ::shutdown(clientEnd.getHandle(), SHUT_WR);
    });
    {
        // The response lives in this inner block so that it is destroyed while the server socket
        // is still open.
        XCHttpResponse response(serverEnd);
        const XCString& path = head.getPath();
        // The handler's path is what follows "/services/<name>/".
        XCString handlerPath;
        // "/services/" is 10 characters long, so the search starts at the service name and finds
        // the slash behind it. In "/services/devices/answer" that is position 17, and the tail
        // from 18 is "answer".
        handlerPath.assignTail(path, path.find("/", 10) + 1);
        e.status = handler.prepare(head, response, handlerPath, &serverEnd);
        if (e.status == 200)
            e.result = handler.process();
    }
    // The thread holds references to clientEnd and body, so it has to end before either goes away.
    sender.join();
    // The client reads until the stream ends, so the server end is closed before the answer is
    // collected.
    serverEnd.close();
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 2000));
    // Without an answer the status line stays empty, and the comparisons in the tests fail on it.
    if (!answers.empty())
        e.answer = answers[0];
    return e;
}

// Proves that the text is JSON, since jq exits with an error on anything else, and returns it in
// compact form with a newline at the end. jq keeps the order of the members, so comparing its
// output checks that order too.
std::string jq(const std::string& json) {
    const ProgramResult r = runProgram({"/usr/bin/jq", "-c", "."}, json);
    EXPECT_EQ(r.exitCode, 0) << "not JSON: " << json;
    return r.output;
}

// The compact JSON text as the server writes it: one blank after the colon
// of each name (the texts of these tests hold no other quote-colon pair).
std::string withNameBlanks(const std::string& compact) {
    std::string out;
    for (size_t i = 0; i < compact.size(); ++i) {
        out += compact[i];
        // A colon counts only directly after a quote: {"a":"b"} becomes {"a": "b"}, while a colon
        // inside a word is left alone.
        if (compact[i] == ':' && i > 0 && compact[i - 1] == '"')
            out += ' ';
    }
    return out;
}

} // namespace

TEST(XCProcessHttpRequest, QueryDocumentSplitsOnTheSentTargetAndDecodesEachPart) {
    // A second '?' in the target makes '?' the separator and leaves '&' as plain text:
    // "a=1&b=2?c=3" gives "a=1&b=2" and "c=3". Each part is cut at its first '=', so "a=b=c" is a
    // with the value "b=c". A part without '=' or without a name is dropped, an empty value is
    // kept, and a repeated name gives a child each time.
    const struct {
        const char* target;
        std::vector<std::string> children;
    } cases[] = {
        {"/services/s/devices.xml?id=A&name=B", {"id=A", "name=B"}},
        {"/services/s/x?a=1?b=2", {"a=1", "b=2"}},
        {"/services/s/x?b", {}},
        {"/services/s/x?a=", {"a="}},
        {"/services/s/x?a=b=c", {"a=b=c"}},
        {"/services/s/x?a=1&b=2?c=3", {"a=1&b=2", "c=3"}},
        {"/services/s/x?a=1&a=2", {"a=1", "a=2"}},
        {"/services/s/x?=v&k=w", {"k=w"}},
        // Encoded separators stay inside their value; UTF-8 is decoded.
        {"/services/s/x?q=a%26b%3Dc%3Fd&n=%C3%A9", {"q=a&b=c?d", "n=\xe9"}},
        {"/services/s/x", {}},
    };
    for (const auto& c : cases) {
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        const Exchange e = run(handler, c.target);
        EXPECT_EQ(e.status, 200);
        // The expected order is the order in the target, as the children are compared as a list.
        EXPECT_EQ(params(handler), c.children) << c.target;
    }
}

TEST(XCProcessHttpRequest, JsonModeOnlyForGetRequestNamesHoldingJson) {
    // The name before the query decides, and it needs something in front of ".json". A ".json" in
    // a parameter value does not count, nor does the name in a PUT or POST. The two system
    // requests stay out of JSON mode although they are GETs with such a name.
    const struct {
        const char* method;
        const char* target;
        bool json;
    } cases[] = {
        {"GET", "/services/devices/deviceInfo.json?id=1", true},
        {"GET", "/services/devices/status.json", true},
        {"GET", "/services/devices/.json", false},
        {"GET", "/services/devices/info.xml?name=a.json", false},
        {"PUT", "/services/devices/info.json", false},
        {"POST", "/services/devices/info.json", false},
        {"GET", "/services/system/setup.json", false},
        {"GET", "/services/system/modem-status.json", false},
        {"GET", "/services/devices/info.xml", false},
    };
    for (const auto& c : cases) {
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        const std::string method = c.method;
        // PUT and POST get a small body, GET none. ScriptedHandler knows none of these names, so
        // only the mode is compared, not the answer.
        run(handler, c.target, method, method == "GET" ? "" : "<x/>");
        EXPECT_EQ(handler.isJsonMode(), c.json) << c.method << " " << c.target;
    }
}

TEST(XCProcessHttpRequest, BodyIsReadWholeWithItsDigestUpToTheLimit) {
    {
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        const std::string body = "<forceVariables><id>1</id></forceVariables>";
        // A Digest header asking for auth-int makes the body's MD5 known.
        const Exchange e = run(handler, "/services/devices/answer", "PUT", body,
                               "Authorization: Digest username=\"u\", qop=auth-int, nc=00000001\r\n");
        EXPECT_EQ(e.status, 200);
        // Stops the test when the length is wrong, because the next line builds a string from the
        // body pointer, which is null after a failed read.
        ASSERT_EQ(handler.getBodyLength(), static_cast<int>(body.size()));
        // Building the string without a length relies on a closing zero behind the body bytes.
        EXPECT_EQ(std::string(handler.getBody()), body);
        char digest[33];
        md5Hex(body.data(), body.size(), digest);
        EXPECT_STREQ(handler.getBodyDigest(), digest);
        // Freeing the body must reset pointer and length together, or a later reader would see a
        // length without data.
        handler.freeBody();
        EXPECT_EQ(handler.getBody(), nullptr);
        EXPECT_EQ(handler.getBodyLength(), 0);
    }
    {
        // Exactly the limit is read.
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        const std::string body(XCProcessHttpRequest::kMaxBodyLength, 'b');
        const Exchange e = run(handler, "/services/devices/answer", "PUT", body);
        EXPECT_EQ(e.status, 200);
        EXPECT_EQ(handler.getBodyLength(), static_cast<int>(body.size()));
    }
    {
        // One byte more is refused before anything is read.
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        // Nothing is sent here, only a length one above the limit is announced. The refusal has to
        // come from the header alone, as waiting for the body would bring no data.
        const Exchange e = run(handler, "/services/devices/answer", "PUT", std::string(), std::string(),
                               XCProcessHttpRequest::kMaxBodyLength + 1);
        EXPECT_EQ(e.status, 413);
        EXPECT_EQ(handler.getBody(), nullptr);
    }
    {
        // A body that ends before its announced length.
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        // Only 5 of the 100 announced bytes arrive before the sending side closes. The part
        // already read must not stay visible, hence the null body and the length 0 below.
        const Exchange e = run(handler, "/services/devices/answer", "PUT", "short", std::string(), 100);
        EXPECT_EQ(e.status, 400);
        EXPECT_EQ(handler.getBody(), nullptr);
        EXPECT_EQ(handler.getBodyLength(), 0);
    }
}

TEST(XCProcessHttpRequest, HelpListsTheAskedNamesAndUnknownNamesAreNotFound) {
    // Both spellings of the help request lead to the same list, which follows the order of the
    // matchesRequest calls in ScriptedHandler.
    for (const char* target : {"/services/devices/help", "/services/devices/help.xml"}) {
        ScriptedHandler handler([](XCProcessHttpRequest&) {});
        const Exchange e = run(handler, target);
        EXPECT_EQ(e.answer.statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(e.answer.body, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><requests>"
                                 "<request>first.xml</request><request>second.xml</request>"
                                 "<request>answer</request></requests>");
        // The request counts as answered, with the result 1, for the help list and for the 404
        // below alike.
        EXPECT_EQ(e.result, 1);
    }
    ScriptedHandler handler([](XCProcessHttpRequest&) {});
    const Exchange e = run(handler, "/services/devices/other.xml?id=1");
    EXPECT_EQ(e.answer.statusLine, "HTTP/1.1 404 Not Found");
    // The text names the request without its query: "other.xml?id=1" is reported as 'other.xml'.
    EXPECT_EQ(e.answer.body, "This service has no request 'other.xml'\n");
    EXPECT_EQ(e.result, 1);
}

TEST(XCProcessHttpRequest, WritingOperationsGiveTheirXml) {
    // These steps cover the cases in which the writers differ. Text is escaped, but data bytes go
    // out as they are, by their given length. An empty text element and a data element of length 0
    // leave nothing in the answer.
    const auto steps = [](XCProcessHttpRequest& h) {
        h.writeXmlDeclaration();
        h.writeTag("answer");
        h.writeElement("empty", "");
        h.writeElement("text", "a<b & \"c\" 'd'>");
        h.writeElement(L"wide", L"\u00e9t\u00e9");
        h.writeIntElement("int", -12);
        // Doubles are written with six decimals, so 2.7182818 is rounded to 2.718282.
        h.writeDoubleElement("double", 2.7182818);
        h.writeGuidElement("guid", XCGuid::nullGuid());
        // Only the text id and the text appear in the answer; the empty and the null argument add
        // no element.
        h.writeTextElement("title", L"IDS_12345", L"Hello", L"", nullptr);
        h.writeDataElement("data", "<raw/>", 6);
        h.writeDataElement("none", "", 0);
        XmlDocument doc;
        XmlNode* root = doc.createRoot(L"Device");
        root->setAttribute(L"type", L"a\"b");
        root->addChild(L"Name")->setText(L"N&");
        root->addChild(L"Empty");
        XmlNode* group = root->addChild(L"Group");
        group->addChild(L"Id")->setText(L"7");
        // The same tree is written twice to show the difference. This call keeps the names, the
        // attribute and the empty element; the next one lowers the first letter of each name and
        // leaves out both the attribute and the empty element.
        h.writeXmlNode(root, false);
        h.writeXmlNodeLowerFirst(root);
        h.writeTag("/answer");
    };
    ScriptedHandler handler(steps);
    const Exchange e = run(handler, "/services/devices/answer");
    EXPECT_EQ(e.answer.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><answer>"
              "<text>a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;</text>"
              "<wide>\xc3\xa9t\xc3\xa9</wide><int>-12</int><double>2.718282</double>"
              "<guid>00000000-0000-0000-0000-000000000000</guid>"
              "<title><textId>IDS_12345</textId><textStr>Hello</textStr></title>"
              "<data><raw/></data>"
              "<Device type=\"a&quot;b\"><Name>N&amp;</Name><Empty></Empty><Group><Id>7</Id></Group></Device>"
              "<device><name>N&amp;</name><group><id>7</id></group></device>"
              "</answer>");
    // The answer is well-formed for a real XML reader.
    EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--noout", "-"}, e.answer.body).exitCode, 0);
}

TEST(XCProcessHttpRequest, JsonAnswerIsTheConvertedXml) {
    // The steps write the same XML calls as for an XML answer, and the handler turns the result
    // into JSON because the request name asks for it. Each expected text is compact; the blanks
    // after the names are added for the comparison.
    const struct {
        const char* name;
        std::function<void(XCProcessHttpRequest&)> steps;
        const char* json;
    } cases[] = {
        {"repeated names become an array",
         [](XCProcessHttpRequest& h) {
             // The XML declaration leaves no trace in the JSON.
             h.writeXmlDeclaration();
             h.writeRaw("<requests><request>a</request><request>b</request></requests>");
         },
         "{\"requests\":{\"request\":[\"a\",\"b\"]}}"},
        {"one name stays a string",
         [](XCProcessHttpRequest& h) { h.writeRaw("<requests><request>a</request></requests>"); },
         "{\"requests\":{\"request\":\"a\"}}"},
        {"members sorted by name",
         [](XCProcessHttpRequest& h) {
             // The order is by character code, so "Value" with its capital comes before "driver",
             // "id" and "name", although it is written last. The empty driver element becomes an
             // empty string and is not dropped.
             h.writeTag("device");
             h.writeElement("name", "N");
             h.writeElement("id", "1");
             h.writeRaw("<driver></driver>");
             h.writeElement("Value", "\"q\"\\");
             h.writeTag("/device");
         },
         "{\"device\":{\"Value\":\"\\\"q\\\"\\\\\",\"driver\":\"\",\"id\":\"1\",\"name\":\"N\"}}"},
        {"attributes after the children",
         [](XCProcessHttpRequest& h) { h.writeRaw("<var type=\"x\"><id>1</id></var>"); },
         "{\"var\":{\"id\":\"1\",\"-type\":\"x\"}}"},
        {"a leaf drops its attributes",
         [](XCProcessHttpRequest& h) { h.writeRaw("<var type=\"x\">5</var>"); }, "{\"var\":\"5\"}"},
        {"siblings apart are gathered",
         [](XCProcessHttpRequest& h) { h.writeRaw("<r><a>1</a><b>2</b><a>3</a></r>"); },
         "{\"r\":{\"a\":[\"1\",\"3\"],\"b\":\"2\"}}"},
        {"trees written inside an open element are held, their runs broken by what follows",
         [](XCProcessHttpRequest& h) {
             XmlDocument first;
             XmlDocument second;
             // An ASSERT inside the lambda leaves only the lambda. The test goes on and then fails
             // on the comparison of the answer.
             ASSERT_TRUE(first.parse("<v><x>1</x><x>2</x><x>3</x></v>"));
             ASSERT_TRUE(second.parse("<v><x>4</x></v>"));
             h.writeTag("state");
             // The second argument is false where a tree is written inside an open element, and
             // true where the tree is the whole answer.
             h.writeXmlNode(first.getRoot(), false);
             h.writeXmlNode(second.getRoot(), false);
             // Written after both trees, "a" still comes first in the JSON because it sorts before
             // "v". The two v elements end up in one array, each keeping its own x values: an
             // array for three of them, a plain string for one.
             h.writeElement("a", "5");
             h.writeTag("/state");
         },
         "{\"state\":{\"a\":\"5\",\"v\":[{\"x\":[\"1\",\"2\",\"3\"]},{\"x\":\"4\"}]}}"},
        {"a whole tree is followed along its run",
         [](XCProcessHttpRequest& h) {
             XmlDocument tree;
             // Here "a" already stands before "v", so the order of the tree is the order of the
             // JSON.
             ASSERT_TRUE(tree.parse("<state><a>5</a><v><x>1</x><x>2</x></v></state>"));
             h.writeXmlNode(tree.getRoot(), true);
         },
         "{\"state\":{\"a\":\"5\",\"v\":{\"x\":[\"1\",\"2\"]}}}"},
        {"data bytes are dropped",
         [](XCProcessHttpRequest& h) {
             h.writeTag("r");
             // The 8 bytes hold markup that would be a child element if it were converted; the
             // JSON shows the data element as an empty string instead.
             h.writeDataElement("data", "<x>1</x>", 8);
             h.writeTag("/r");
         },
         "{\"r\":{\"data\":\"\"}}"},
    };
    for (const auto& c : cases) {
        ScriptedHandler handler(c.steps);
        const Exchange e = run(handler, "/services/devices/answer.json?id=1");
        ASSERT_TRUE(handler.isJsonMode());
        // Finding the type at position 0 means the header begins with it, so a parameter such as a
        // character set may follow.
        EXPECT_EQ(e.answer.header("Content-Type").find("application/json"), 0u) << c.name;
        // This comparison is on the exact bytes, blanks included; the next one shows that an
        // independent parser reads the same members and values.
        EXPECT_SAME_TEXT(e.answer.body, withNameBlanks(c.json)) << c.name;
        EXPECT_EQ(jq(e.answer.body), std::string(c.json) + "\n") << c.name;
        EXPECT_EQ(e.result, 1);
    }
    // Nothing written: an empty body.
    ScriptedHandler quiet([](XCProcessHttpRequest&) {});
    // JSON mode with no steps has nothing to convert, which is still a success and not an error.
    const Exchange e = run(quiet, "/services/devices/answer.json");
    EXPECT_EQ(e.answer.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(e.answer.body, "");
}

// A JSON answer held whole whose conversion finds no room (the budget's
// judge gives none) is refused 503 in the budget's words, since nothing of
// it has gone; with room it is the converted XML. An XML answer of the same
// size claims no room, nor does the JSON form of a whole tree written at
// once whose devices it follows as they come (a forwarded document); one
// whose order lets no run be followed (a child sorting before its devices
// after them) is held whole as a text written piece by piece is.
TEST(XCProcessHttpRequest, AJsonAnswerWhoseWholeConversionFindsNoRoomIsRefusedInWords) {
    // A failed ASSERT leaves the test in the middle of a case. The destructor then still clears
    // the current account, so that later tests do not run on this one's.
    struct Restore {
        ~Restore() { XCAnswerMemory::setCurrent(nullptr); }
    } restore;
    TestRoomJudge judge;
    std::string rows;
    // The loop ends by size and not by count: devices are added until the rows reach 204800 bytes.
    for (int i = 0; rows.size() < 200 * 1024; ++i)
        rows +=
            "<device><id>" + std::to_string(i) + "</id><name>Meter " + std::to_string(i) + "</name></device>";
    const std::string list = "<devices>" + rows + "</devices>";
    // The "a" element comes after the devices but sorts before them. Its member has to be written
    // first, so the devices cannot be passed on before the end of the tree is known.
    const std::string unordered = "<site><devices>" + rows + "</devices><a/></site>";
    const struct {
        const char* target;
        bool room;
        const std::string* tree; // null: the list written as text
        const char* status;
    } cases[] = {
        {"/services/devices/answer.json", false, nullptr, "HTTP/1.1 503 Service Unavailable"},
        {"/services/devices/answer.json", true, nullptr, "HTTP/1.1 200 OK"},
        {"/services/devices/answer.xml", false, nullptr, "HTTP/1.1 200 OK"},
        {"/services/devices/answer.json", false, &list, "HTTP/1.1 200 OK"},
        {"/services/devices/answer.json", false, &unordered, "HTTP/1.1 503 Service Unavailable"},
        {"/services/devices/answer.json", true, &unordered, "HTTP/1.1 200 OK"},
    };
    for (const auto& c : cases) {
        // Each case gets a new account, so room claimed in one case does not count in the next.
        XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(9u, "viewer"));
        judge.gives = c.room;
        XmlDocument tree;
        if (c.tree != nullptr) {
            ASSERT_TRUE(tree.parse(c.tree->c_str()));
        }
        // The lambda refers to the tree and the case of this round, which both outlive the call of
        // run below.
        ScriptedHandler handler([&](XCProcessHttpRequest& h) {
            if (c.tree != nullptr) {
                h.writeXmlNode(tree.getRoot(), true);
                return;
            }
            h.writeXmlDeclaration();
            h.writeRaw(list.c_str());
        });
        const Exchange e = run(handler, c.target);
        // The name tells apart cases that share a target and differ only in the room or in the
        // tree.
        const std::string name = std::string(c.target) + (c.room ? " room" : " no room") +
                                 (c.tree == nullptr ? ""
                                  : c.tree == &list ? ", a tree"
                                                    : ", an unordered tree");
        EXPECT_EQ(c.status, e.answer.statusLine) << name;
        // The refusal must arrive as a complete answer, with the status and the budget's text and
        // no start of the JSON before it. The request still counts as answered.
        if (std::string(c.status).find("503") != std::string::npos) {
            EXPECT_EQ(XCParkedAnswer::budgetRefusal() + "\n", e.answer.body) << name;
            EXPECT_EQ(1, e.result) << name;
        } else if (handler.isJsonMode()) {
            // The expected JSON is made from the same XML text that was written or parsed, so an
            // answer that was followed piece by piece must equal one converted whole.
            EXPECT_SAME_TEXT(wholeJsonOfXml(c.tree != nullptr ? *c.tree : list), e.answer.body) << name;
        } else {
            // The XML answer has the declaration in front, so the rows are searched for inside the
            // body.
            EXPECT_NE(std::string::npos, e.answer.body.find(rows)) << name;
        }
        XCAnswerMemory::setCurrent(nullptr);
    }
}

// The device part every handler cuts from an id or a variable reference: a
// text that begins with a full stop names no device.
TEST(XCProcessHttpRequest, TheDevicePartOfAnIdEndsAtItsFirstFullStop) {
    // Only the first full stop counts: "R.S.T" gives "R" and not "R.S". Other signs such as '$'
    // and '_' belong to the device name, and an id without a full stop is the name as a whole.
    const struct {
        const wchar_t* id;
        const wchar_t* device;
    } cases[] = {
        {L"METER", L"METER"},
        {L"METER.VL1", L"METER"},
        {L"R.S.T", L"R"},
        {L"R$CAL_Site.E", L"R$CAL_Site"},
        {L"METER.", L"METER"},
        {L".VL1", L""},
        {L".", L""},
        {L"..VL1", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        const XCWString device = devicePartOfId(XCWString(c.id));
        // The data pointer of an empty result may be null, and a std::wstring must not be built
        // from null, so an empty text takes its place.
        EXPECT_EQ(std::wstring(c.device), std::wstring(device.data() != nullptr ? device.data() : L""))
            << testing::PrintToString(std::wstring(c.id));
    }
}

TEST(XCProcessHttpRequest, QueryDatesReadTheirDigitsOrKeepTheDefaults) {
    // The digits are day, month, year, hour, minute, second and millisecond, and the text may end
    // early. An incomplete last part is taken as the number it shows: "0102202413053" ends in
    // second 3, not 30, and the single 7 is 7 milliseconds, not 700. Impossible dates such as 31
    // February, month 13 or hour 25 make the date invalid.
    const struct {
        const char* text;
        bool valid;
        int hour, minute, second, millisecond;
    } cases[] = {
        {"01022024", true, 0, 0, 0, 0},
        {"0102202413", true, 13, 0, 0, 0},
        {"0102202413053", true, 13, 5, 3, 0},
        {"010220241305307", true, 13, 5, 30, 7},
        {"01022024130530123", true, 13, 5, 30, 123},
        {"31022024", false, 0, 0, 0, 0},
        {"01132024", false, 0, 0, 0, 0},
        {"0102202425", false, 0, 0, 0, 0},
        {"xx022024", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        XCDateTime date;
        // Starting from a valid date shows that a bad text really makes it invalid and does not
        // leave the old value standing.
        date.setToNowUtc();
        parseDateTimeParam(XCString(c.text), date, 0, 0, 0);
        ASSERT_EQ(date.isValid(), c.valid) << c.text;
        if (!c.valid)
            continue;
        EXPECT_EQ(date.getYear(), 2024) << c.text;
        EXPECT_EQ(date.getMonth(), 2) << c.text;
        EXPECT_EQ(date.getDay(), 1) << c.text;
        EXPECT_EQ(date.getHour(), c.hour) << c.text;
        EXPECT_EQ(date.getMinute(), c.minute) << c.text;
        EXPECT_EQ(date.getSecond(), c.second) << c.text;
        EXPECT_EQ(date.getMillisecond(), c.millisecond) << c.text;
    }
    // The defaults stand for the parts the text does not have.
    XCDateTime date;
    // The text has only a date, so all three defaults are used; with 23, 59 and 58 they cannot be
    // mistaken for the zeros of the cases above.
    parseDateTimeParam(XCString("01022024"), date, 23, 59, 58);
    EXPECT_EQ(date.getHour(), 23);
    EXPECT_EQ(date.getMinute(), 59);
    EXPECT_EQ(date.getSecond(), 58);
}

TEST(XCProcessHttpRequest, TextAndFileElementsOfDocuments) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"r");
    // The null argument adds nothing: the element holds just the text id and the text.
    XCProcessHttpRequest::addTextElement(root, L"IDS_00001", L"plain", nullptr);
    const std::string file = ::testing::TempDir() + "handler-file.txt";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("caf\xc3\xa9", f);
        std::fclose(f);
    }
    XCWString wideFile;
    // Widens byte by byte, which is right only for a path of ASCII characters.
    for (char c : file)
        wideFile.appendChar(static_cast<wchar_t>(c));
    XCProcessHttpRequest::addFileElement(root, L"content", wideFile.data(), false);
    // A file that cannot be opened gives an empty element, so the document keeps its shape.
    XCProcessHttpRequest::addFileElement(root, L"missing", L"/no/such/file", false);
    XCString text;
    root->writeTo(text);
    // The two UTF-8 bytes of the last letter come back unchanged, which shows that the file was
    // decoded into the document and encoded again on writing.
    EXPECT_STREQ(text.data(), "<r><text><textId>IDS_00001</textId><textStr>plain</textStr></text>"
                              "<content>caf\xc3\xa9</content><missing></missing></r>");
    std::remove(file.c_str());
}

TEST(XCProcessHttpRequest, CommandErrorCodesNameTheirTexts) {
    // A code outside the known ones gets the general text 35101, and so do 0 and negative values,
    // so the function has a text for each code tried here.
    const struct {
        int code;
        int textId;
    } cases[] = {{4097, 35096}, {4098, 35097}, {4100, 35095}, {4104, 35098}, {4224, 35437},
                 {5120, 38438}, {9999, 35101}, {0, 35101},    {-1, 35101}};
    for (const auto& c : cases)
        EXPECT_EQ(c.textId, XCProcessHttpRequest::commandErrorTextId(c.code)) << c.code;
}

namespace {

// A first-level driver whose requests throw, as a type missing from a
// driver table does.
class ThrowingCommandDriver : public XCDriver {
public:
    ThrowingCommandDriver() : XCDriver(new XCDriverVars(), KIND_ORDINARY) {}
    const wchar_t* getType() const override { return L"NOT_IN_ANY_TABLE"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
    int deviceRequest(XCDriverConnection*, int, XCHttpTaskProgress*, XmlDocument*) override {
        // The exception carries the code 0, so a caller that passed this code on would report a
        // success.
        throw Domain::CoreExceptionNS::CoreException(0, "Unexpected situation detected!");
    }
};

} // namespace

TEST(XCProcessHttpRequest, ADriverRequestThatThrowsIsAFailedCommand) {
    ThrowingCommandDriver driver;
    XmlDocument document;
    // Starts at 0, the value the check below rejects, so the test also fails if the call throws
    // before it can assign a result.
    int result = 0;
    EXPECT_NO_THROW(
        result = XCProcessHttpRequest::runCommandRequest(XCProcessHttpRequest::CommandDeviceReady |
                                                             XCProcessHttpRequest::CommandDeviceFirstLevel,
                                                         &driver, nullptr, 30, nullptr, &document));
    EXPECT_NE(0, result);
    // The failure has no text of its own and falls to the general one, like an unknown code.
    EXPECT_EQ(35101, XCProcessHttpRequest::commandErrorTextId(result));
}

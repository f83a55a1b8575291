// The estimate of what reading a text body costs, held against what the
// parsers take for bodies of many small nodes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpResponse.h"

#include "HttpTestSupport.h"
#include "support/TestRoomJudge.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TELVARO_MEASURES_ALLOCATIONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TELVARO_MEASURES_ALLOCATIONS 1
#endif

#ifdef TELVARO_MEASURES_ALLOCATIONS
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// A body of at least `size` bytes: the opening, pieces made by the counter,
// the closing.
std::string bodyOf(const std::string& open, const std::function<std::string(int)>& piece,
                   const std::string& close, size_t size) {
    std::string body = open;
    for (int i = 0; body.size() < size; ++i)
        body += piece(i);
    return body + close;
}

struct Shape {
    const char* what;
    bool json;
    std::string open;
    std::function<std::string(int)> piece;
    std::string close;
};

const Shape kShapes[] = {
    {"attributes of one element", false, "<a", [](int i) { return " a" + std::to_string(i) + "=\"\""; },
     "/>"},
    {"elements with two attributes", false, "<r>", [](int) { return std::string("<e x=\"1\" y='2'/>"); },
     "</r>"},
    {"empty elements", false, "<r>", [](int) { return std::string("<a/>"); }, "</r>"},
    {"elements with a text", false, "<r>", [](int) { return std::string("<a>x</a>"); }, "</r>"},
    {"object members", true, "{", [](int i) { return "\"a" + std::to_string(i) + "\":0,"; }, "\"z\":0}"},
    {"array items", true, "[", [](int) { return std::string("0,"); }, "0]"},
    {"empty objects", true, "[", [](int) { return std::string("{},"); }, "{}]"},
};

} // namespace

// Bodies past the bound are refused before they are read, so the bound
// holds only while the estimate is never below what a parse takes: the
// copy of the body a service reads and the document it parses to.
TEST(BodyReadingCost, TheEstimateCoversWhatParsingTakes) {
#ifndef TELVARO_MEASURES_ALLOCATIONS
    GTEST_SKIP() << "the allocations are measured by the address sanitizer's allocator";
#else
    for (const Shape& shape : kShapes) {
        for (size_t size : {size_t(10000), size_t(980000)}) {
            const std::string body = bodyOf(shape.open, shape.piece, shape.close, size);
            const size_t before = __sanitizer_get_current_allocated_bytes();
            size_t taken = 0;
            bool parsed = false;
            {
                const std::string copy(body);
                if (shape.json) {
                    JsonDocument document;
                    parsed = document.parse(copy.c_str());
                    taken = __sanitizer_get_current_allocated_bytes() - before;
                } else {
                    XmlDocument document;
                    parsed = document.parse(copy.c_str());
                    taken = __sanitizer_get_current_allocated_bytes() - before;
                }
            }
            ASSERT_TRUE(parsed) << shape.what;
            EXPECT_GE(bodyReadingCost(body.data(), body.size()), taken)
                << shape.what << ", " << body.size() << " bytes";
        }
    }
#endif
}

namespace {

#ifdef TELVARO_MEASURES_ALLOCATIONS
// The most the allocations made since start held at once, less what they
// held then (the sanitizer's allocator calls the hooks on every malloc and
// free of the process).
std::atomic<long long> g_heldSinceStart{0};
std::atomic<long long> g_mostSinceStart{0};

void noteMalloc(const volatile void*, size_t size) {
    const long long held = g_heldSinceStart += static_cast<long long>(size);
    long long most = g_mostSinceStart.load();
    while (held > most && !g_mostSinceStart.compare_exchange_weak(most, held)) {
    }
}

void noteFree(const volatile void* p) {
    g_heldSinceStart -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}

long long peakOf(const std::function<void()>& work) {
    static const int installed = __sanitizer_install_malloc_and_free_hooks(noteMalloc, noteFree);
    EXPECT_NE(installed, 0);
    g_heldSinceStart = 0;
    g_mostSinceStart = 0;
    work();
    return g_mostSinceStart.load();
}
#endif

} // namespace

// What a body's parse holds at its most (the body as the service holds it,
// the reader's pieces and expat's buffer while it reads, the tree) stands
// within the room it takes in the answers' budget, for bodies of 4 MiB of
// one text, one attribute value, many small elements or elements with
// texts beyond ASCII, and JSON bodies of one string or of many. (A text of
// 4 MiB took 56 MiB, and a value 60 MiB, when each was held as UTF-8, grown
// by doubling in its wide form and copied twice, and expat was handed the
// whole body; their rooms are 25 and 41 MiB. A JSON string of 4 MiB took
// 44 MiB to parse, grown by doubling as UTF-8 and copied once in its wide
// form, and a command's service holds its texts twice more: about 76 MiB
// against a room of 25 MiB that counted neither.)
TEST(BodyReadingCost, AParseHoldsNoMoreThanTheRoomItTakes) {
#ifndef TELVARO_MEASURES_ALLOCATIONS
    GTEST_SKIP() << "the allocations are measured by the address sanitizer's allocator";
#else
    const size_t size = 4u << 20;
    const struct {
        const char* what;
        std::string body;
        bool json;
    } cases[] = {
        {"one text", "<p><x>" + std::string(size, 'z') + "</x></p>", false},
        {"one attribute value", "<p a=\"" + std::string(size, 'w') + "\"/>", false},
        {"one comment", "<p><!--" + std::string(size, 'c') + "--></p>", false},
        {"small elements",
         bodyOf(
             "<p>", [](int i) { return "<event>e" + std::to_string(i) + std::string(44, 'x') + "</event>"; },
             "</p>", size),
         false},
        {"texts beyond ASCII",
         bodyOf(
             "<p>",
             [](int) {
                 return std::string("<t>gr\xC3\xB6\xC3\x9F"
                                    "e \xE2\x82\xAC\xF0\x9F\x98\x80</t>");
             },
             "</p>", size),
         false},
        {"one JSON string", "{\"p\":{\"x\":\"" + std::string(size, 'j') + "\"}}", true},
        {"JSON strings with escapes",
         bodyOf(
             "{\"p\":[", [](int) { return std::string("\"a\\\"b\\u00e9c\\n\","); }, "\"z\"]}", size),
         true},
    };
    for (const auto& c : cases) {
        const size_t room =
            bodyParsingRoom(c.body.data(), c.body.size(), bodyReadingCost(c.body.data(), c.body.size()));
        bool parsed = false;
        const long long peak = peakOf([&] {
            const std::string body(c.body);
            if (c.json) {
                // A command's service holds its texts twice more while the
                // tree stands: its own values of them, and the XML request
                // it hands them on in.
                JsonDocument document;
                parsed = document.parse(body.c_str());
                std::vector<XCWString> values, request;
                std::function<void(const JsonValue*)> take = [&](const JsonValue* value) {
                    if (value->getKind() == JsonValue::KindString) {
                        values.push_back(value->getString());
                        request.push_back(value->getString());
                    }
                    for (auto it = value->childrenBegin(); it != value->childrenEnd(); ++it)
                        take(*it);
                };
                if (parsed)
                    take(document.getRoot());
                return;
            }
            XmlDocument document;
            parsed =
                document.parse(body.c_str(), XmlDocument::requestBodyBounds(maxBodyReadingCost(body.size())));
        });
        EXPECT_TRUE(parsed) << c.what;
        EXPECT_LE(peak, static_cast<long long>(room))
            << c.what << ": " << peak / 1024 << " KiB held at most, " << room / 1024 << " KiB of room";
        std::printf("%s: %lld KiB held at most for %zu KiB of body, room %zu KiB\n", c.what, peak / 1024,
                    c.body.size() / 1024, room / 1024);
    }
#endif
}

// A body of short attributes near a megabyte costs many times its size to
// read: it is refused, as a text of the same size is not.
TEST(BodyReadingCost, ABodyOfShortAttributesIsPastTheBound) {
    const std::string attributes = bodyOf(kShapes[0].open, kShapes[0].piece, kShapes[0].close, 980000);
    EXPECT_GT(bodyReadingCost(attributes.data(), attributes.size()), maxBodyReadingCost(attributes.size()));
    const std::string text = "<a x=\"" + std::string(980000, 'x') + "\">" + std::string(1000, 'y') + "</a>";
    EXPECT_LE(bodyReadingCost(text.data(), text.size()), maxBodyReadingCost(text.size()));
}

namespace {

// What the handler of a body saw of the answers' budget as it began
// (seen[0]) and once it had given its room back, or not (seen[1]).
int64_t g_heldSeen[2];
bool g_roomHandlerRan = false;
bool g_releaseRoom = false;

class RoomHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new RoomHandler(); }
    int process() override {
        g_roomHandlerRan = true;
        g_heldSeen[0] = XCAnswerMemory::heldNow();
        if (g_releaseRoom)
            releaseBodyRoom();
        g_heldSeen[1] = XCAnswerMemory::heldNow();
        getResponse()->writeHeader(204, 0);
        return finish();
    }
};

// A PUT of the body to the room service, dispatched on this thread for
// the account current: the answer.
httptest::Answer putWithBody(const std::string& body) {
    static const XCHttpServiceMap services = [] {
        XCHttpServiceMap m;
        m.add(XCHttpServiceMap::Put, "room", &RoomHandler::create);
        return m;
    }();
    return httptest::dispatchExchange("PUT /services/room/take.xml HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                          std::to_string(body.size()) + "\r\n\r\n",
                                      body, services);
}

} // namespace

// A text body takes what its parse holds in the answers' budget, for the
// answer's account, from before its service runs to the end of its
// request: a body whose parse takes a mebibyte or more first claims its
// room from the budget's judge, refused 503 in the budget's words, its
// service never run, when the judge finds none; a smaller one is counted
// without a claim. A service that hands what it read to a request of this
// server gives its room and its count back first.
TEST(BodyReadingCost, ABodysParseTakesItsRoomInTheAnswersBudget) {
    struct Restore {
        ~Restore() {
            XCAnswerMemory::setCurrent(nullptr);
            g_releaseRoom = false;
        }
    } restore;
    const std::string large = "<p><x>" + std::string(2u << 20, 'z') + "</x></p>";
    const std::string small = "<p><x>" + std::string(1000, 'z') + "</x></p>";
    const struct {
        const char* what;
        const std::string& body;
        bool gives; // the judge gives the room
        bool release;
        bool claims;
    } cases[] = {
        {"a large body with room", large, true, false, true},
        {"a large body given back for a loopback", large, true, true, true},
        {"a large body without room", large, false, false, true},
        {"a small body", small, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t room = static_cast<int64_t>(
            bodyParsingRoom(c.body.data(), c.body.size(), bodyReadingCost(c.body.data(), c.body.size())));
        EXPECT_EQ(c.claims, room >= XCProcessHttpRequest::kBodyRoomGate) << room;
        XCAnswerMemory::setCurrent(std::make_shared<XCAnswerMemory::Account>(9u, "viewer"));
        TestRoomJudge judge;
        judge.gives = c.gives;
        const int64_t heldBefore = XCAnswerMemory::heldNow();
        g_roomHandlerRan = false;
        g_releaseRoom = c.release;
        const httptest::Answer answer = putWithBody(c.body);
        EXPECT_EQ(c.claims ? 1 : 0, judge.asked.load());
        if (c.claims) {
            EXPECT_EQ(room, judge.bytes.load());
        }
        if (c.claims && !c.gives) {
            EXPECT_EQ("HTTP/1.1 503 Service Unavailable", answer.statusLine);
            EXPECT_EQ(XCParkedAnswer::budgetRefusal() + "\n", answer.body);
            EXPECT_FALSE(g_roomHandlerRan);
        } else {
            EXPECT_EQ("HTTP/1.1 204 No Content", answer.statusLine);
            EXPECT_TRUE(g_roomHandlerRan);
            EXPECT_EQ(room, g_heldSeen[0] - heldBefore);
            EXPECT_EQ(c.release ? 0 : room, g_heldSeen[1] - heldBefore);
        }
        EXPECT_EQ(heldBefore, XCAnswerMemory::heldNow());
        XCAnswerMemory::setCurrent(nullptr);
    }
}

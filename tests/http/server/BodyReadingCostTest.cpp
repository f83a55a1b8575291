// The estimate of what reading a text body costs, held against what the
// parsers take for bodies of many small nodes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/json/JsonDocument.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/dispatchHttpRequest.h"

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

// A body of short attributes near a megabyte costs many times its size to
// read: it is refused, as a text of the same size is not.
TEST(BodyReadingCost, ABodyOfShortAttributesIsPastTheBound) {
    const std::string attributes = bodyOf(kShapes[0].open, kShapes[0].piece, kShapes[0].close, 980000);
    EXPECT_GT(bodyReadingCost(attributes.data(), attributes.size()), maxBodyReadingCost(attributes.size()));
    const std::string text = "<a x=\"" + std::string(980000, 'x') + "\">" + std::string(1000, 'y') + "</a>";
    EXPECT_LE(bodyReadingCost(text.data(), text.size()), maxBodyReadingCost(text.size()));
}

// The order-keeping JSON form of layout documents, and the JSON of the text
// fragments that devices keep in their own event and log records.

#include <gtest/gtest.h>

#include <string>

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/text/XCStringT.h"
#include "http/webtools/XCRecordsEveAnswer.h"
#include "http/webtools/XCWebToolsXmlDocumentExtended.h"
#include "support/RunProgram.h"

namespace {

std::string layoutJsonOf(const char* xml) {
    XCWebToolsXmlDocumentExtended document;
    EXPECT_TRUE(document.parse(xml)) << xml;
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    document.toJson(*json.getRoot());
    XCString text;
    json.getRoot()->writeTo(text);
    return text.data();
}

bool jqAcceptsLayout(const std::string& json) {
    return runProgram({"/usr/bin/jq", "-e", "."}, json).exitCode == 0;
}

struct LayoutCase {
    const char* what;
    const char* xml;
    const char* json;
};

const LayoutCase kLayoutCases[] = {
    {"page children keep their positions; only objects show them",
     "<screen><page><title>T</title><graph><a>1</a></graph><title>U</title></page></screen>",
     R"({"screen": {"page": {"graph": {"a": "1","-order": 1},"title": ["T","U"]}}})"},
    {"a container keeps the order of differently named children",
     "<r><horizontal><label>L</label><digitalValue>D</digitalValue><label>M</label></horizontal></r>",
     R"({"r": {"horizontal": [{"label": "L"},{"digitalValue": "D"},{"label": "M"}]}})"},
    {"empty elements, containers and pages are empty strings", "<r><box/><page/><x/></r>",
     R"({"r": {"box": "","page": "","x": ""}})"},
    {"attributes and the text of elements with children are left out", "<r a=\"1\">text<b c=\"2\">B</b></r>",
     R"({"r": {"b": "B"}})"},
    {"other elements group repeated names in document order", "<r><z>1</z><a>2</a><z>3</z></r>",
     R"({"r": {"a": "2","z": ["1","3"]}})"},
    {"page objects among repeated names carry their positions",
     "<r><page><item><v>1</v></item><x>X</x><item><v>2</v></item></page></r>",
     R"({"r": {"page": {"item": [{"v": "1","-order": 0},{"v": "2","-order": 2}],"x": "X"}}})"},
    // The two shapes without a form of their own: a container alone of its
    // name under a page (an array takes no position member), and containers
    // repeated under one parent (each an array item that is itself an
    // array).
    {"a container alone of its name under a page",
     "<r><page><title>T</title><vertical><label>L</label></vertical></page></r>",
     R"({"r": {"page": {"title": "T","vertical": [{"label": "L"}]}}})"},
    {"repeated containers", "<r><box><a>1</a></box><box><b>2</b><c>3</c></box></r>",
     R"({"r": {"box": [[{"a": "1"}],[{"b": "2"},{"c": "3"}]]}})"},
    {"repeated containers under a page", "<r><page><box><a>1</a></box><t>T</t><box><b>2</b></box></page></r>",
     R"({"r": {"page": {"box": [[{"a": "1"}],[{"b": "2"}]],"t": "T"}}})"},
};

} // namespace

TEST(LayoutJson, ConvertsLayoutsKeepingTheOrderOfTheirChildren) {
    for (const LayoutCase& c : kLayoutCases) {
        const std::string json = layoutJsonOf(c.xml);
        EXPECT_EQ(c.json, json) << c.what;
        EXPECT_TRUE(jqAcceptsLayout(json)) << c.what << ": " << json;
    }
}

TEST(LayoutJson, TextFragmentsOfDeviceRecords) {
    struct FragmentCase {
        const char* fragment;
        bool converts;
        const char* json;
    };
    const FragmentCase cases[] = {
        {"<textId>IDS_00012</textId>", true,
         R"({"textValue": {"textId": {"order": "0","val": "IDS_00012"}}})"},
        {"<textId>IDS_00012</textId><textStr>a &amp; b</textStr>", true,
         R"({"textValue": {"textId": {"order": "0","val": "IDS_00012"},"textStr": {"order": "1","val": "a & b"}}})"},
        {"<textId><p>1</p><p>2</p></textId>", true,
         R"({"textValue": {"textId": {"order": "0","val": {"p": ["1","2"]}}}})"},
        {"plain text", false, ""},
        {"<broken>", false, ""},
        {"", false, ""},
    };
    for (const FragmentCase& c : cases) {
        XCString out;
        EXPECT_EQ(c.converts, textValueToJson(XCString(c.fragment), "textValue", out)) << c.fragment;
        EXPECT_EQ(c.json, std::string(out.data())) << c.fragment;
        if (c.converts) {
            EXPECT_TRUE(jqAcceptsLayout(out.data())) << out.data();
        }
    }
}

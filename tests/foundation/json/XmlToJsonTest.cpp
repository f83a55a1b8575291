// The JSON form of XML answers, read back by jq: clients see exactly what jq
// finds at these paths.
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kXmlToJsonJq = "/usr/bin/jq";

// The JSON text an answer gets: the XML text parsed, an empty object as
// root, the root element converted into it.
std::string answerJson(const char* xml) {
    XmlDocument document;
    const bool parsed = document.parse(xml);
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    xmlNodeToJson(parsed ? document.getRoot() : nullptr, *json.getRoot());
    XCString text;
    json.toString(text);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

std::string jq(const std::string& filter, const std::string& json) {
    const ProgramResult r = runProgram({kXmlToJsonJq, "-c", filter}, json);
    EXPECT_EQ(r.exitCode, 0) << filter << " on " << json;
    std::string out = r.output;
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(XmlToJson, AnswerShapesSeenByJq) {
    const char* const devices = "<R><device id=\"1\"><name>Meter</name></device>"
                                "<device id=\"2\"><name>Analyser</name></device></R>";
    const struct {
        const char* xml;
        const char* filter;
        const char* expected;
    } cases[] = {
        {"<R><name>A</name></R>", ".", R"({"R":{"name":"A"}})"},
        {"<R><name></name><other/></R>", ".", R"({"R":{"name":"","other":""}})"},
        {devices, ".R.device[1][\"-id\"]", R"("2")"},
        {devices, ".R.device[1].name", R"("Analyser")"},
        {devices, "[.R.device[] | keys_unsorted]", R"([["name","-id"],["name","-id"]])"},
        // Groups in name order, each group in document order.
        {"<R><b>1</b><a>2</a><b>3</b></R>", ".R | [keys_unsorted, .a, .b]", R"([["a","b"],"2",["1","3"]])"},
        {"<R><zeta/><Beta/><alpha/><_x/></R>", ".R | keys_unsorted", R"(["Beta","_x","alpha","zeta"])"},
        // Attributes come after the children, in name order.
        {"<R z=\"1\" a=\"2\"><child>c</child></R>", ".R | to_entries | map(.key + \"=\" + .value)",
         R"(["child=c","-a=2","-z=1"])"},
        // Text beside children is lost; attributes of a leaf do not show.
        {"<R>lost<child>kept</child></R>", ".", R"({"R":{"child":"kept"}})"},
        {"<R><leaf id=\"7\">text</leaf></R>", ".R.leaf", R"("text")"},
        {"<R id=\"7\"/>", ".", R"({"R":""})"},
        // No type is guessed.
        {"<R><n>42</n><f>1.5</f><b>true</b><z>null</z></R>", "[.R[] | type] | unique", R"(["string"])"},
        // Arrays of leaves and of elements with children side by side.
        {"<R><item>t</item><item><v>1</v></item><item/></R>", ".R.item", R"(["t",{"v":"1"},""])"},
        {"<R><a><b><c>deep</c></b></a></R>", ".R.a.b.c", R"("deep")"},
        // Names and texts that JSON must escape.
        {"<R><t q=\"say &quot;hi&quot;\">a\\b &amp; &lt;c&gt;</t><u>caf\xC3\xA9 \xE2\x82\xAC</u></R>",
         "[.R.t, .R.u]", R"(["a\\b & <c>","café €"])"},
        {"<R><t q=\"say &quot;hi&quot;\"><x/></t></R>", ".R.t[\"-q\"]", R"("say \"hi\"")"},
        // A failed parse converts to one member with the empty name.
        {"<R><unclosed></R>", ".", R"({"":{}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jq(c.filter, answerJson(c.xml)), c.expected) << c.xml << " | " << c.filter;
}

TEST(XmlToJson, GroupsAndAttributes) {
    XmlDocument document;
    ASSERT_TRUE(document.parse("<R><b n=\"1\"/><a/><b n=\"2\"/><c/></R>"));
    const XmlNode::ChildGroups groups = document.getRoot()->groupChildrenByName();
    ASSERT_EQ(groups.size(), 3u);
    auto it = groups.begin();
    EXPECT_STREQ(it->first.data(), L"a");
    ++it;
    EXPECT_STREQ(it->first.data(), L"b");
    ASSERT_EQ(it->second.size(), 2u);
    XCWString n;
    it->second[0]->getAttribute(n, L"n", L"");
    EXPECT_STREQ(n.data(), L"1");
    it->second[1]->getAttribute(n, L"n", L"");
    EXPECT_STREQ(n.data(), L"2");

    // A leaf keeps its attributes on the string value, although its text
    // shows only the string.
    ASSERT_TRUE(document.parse("<leaf b=\"2\" a=\"1\">x</leaf>"));
    JsonValue object(JsonValue::KindObject);
    xmlNodeToJson(document.getRoot(), object);
    ASSERT_EQ(object.childCount(), 1);
    const JsonValue* leaf = *object.childrenBegin();
    EXPECT_EQ(leaf->getKind(), JsonValue::KindString);
    ASSERT_EQ(leaf->childCount(), 2);
    EXPECT_STREQ((*leaf->childrenBegin())->getName().data(), L"-a");
    EXPECT_STREQ((*(leaf->childrenBegin() + 1))->getString().data(), L"2");
    XCString text;
    object.writeTo(text);
    EXPECT_EQ(jq(".", std::string(text.data())), R"({"leaf":"x"})");
}

TEST(XmlToJson, IntoArrays) {
    XmlDocument document;
    ASSERT_TRUE(document.parse("<R><v>1</v></R>"));
    JsonValue array(JsonValue::KindArray);
    xmlNodeToJson(document.getRoot(), array);
    xmlNodeToJson(nullptr, array);
    XCString text;
    array.writeTo(text);
    EXPECT_EQ(jq(".", std::string(text.data())), R"([{"v":"1"},{}])");
}

} // namespace

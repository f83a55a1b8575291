// The JSON form made as the XML comes: for every document and every place a
// producer announces its runs, the text is byte for byte the one the tree
// conversion of the whole document gives, however the XML is cut.
#include "foundation/json/JsonDocument.h"
#include "foundation/json/XmlToJsonStream.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "support/TestRoomJudge.h"
#include "support/WholeJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Collected : XmlToJsonStream::Output {
    std::string text;
    void writeJson(const char* bytes, size_t length) override { text.append(bytes, length); }
};

// A piece of XML, then the run announced after it (none when null).
struct Piece {
    std::string xml;
    const char* run;
    int items;
};

std::string joined(const std::vector<Piece>& pieces) {
    std::string xml;
    for (const Piece& p : pieces)
        xml += p.xml;
    return xml;
}

std::string streamedJson(const std::vector<Piece>& pieces, size_t cut, bool& ok, bool& streamed) {
    Collected out;
    XmlToJsonStream stream(out);
    streamed = false;
    for (const Piece& p : pieces) {
        for (size_t at = 0; at < p.xml.size(); at += cut)
            stream.feed(p.xml.data() + at, std::min(cut, p.xml.size() - at));
        if (p.run != nullptr)
            stream.beginRun(p.run, p.items);
        streamed = streamed || stream.isStreaming();
    }
    ok = stream.finish();
    return out.text;
}

std::string rows(const char* name, int count, const char* attribute = "") {
    std::string xml;
    for (int i = 0; i < count; ++i)
        xml += std::string("<") + name + attribute + "><c>" + std::to_string(i) + "</c><c>x&amp;&lt;\"" +
               std::to_string(i * 7) + "</c><d>\xc3\xa9\xe2\x82\xac</d></" + name + ">";
    return xml;
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

struct Case {
    const char* name;
    std::vector<Piece> pieces;
    bool followed; // the announcement can be followed
};

std::vector<Case> cases() {
    return {
        {"a table: head before, a later-named child held, attributes",
         {{kDeclaration +
               "<table><type>1</type><info a=\"x\" b=\"&quot;y\"/><title k=\"1\">T &amp; \"q\"</title>"
               "<tableInfo><line>1</line><line>2</line></tableInfo>",
           "row", -1},
          {rows("row", 5) + "</table>", nullptr, 0}},
         true},
        {"one row of unknown count is a member",
         {{"<t><a>1</a>", "row", -1}, {rows("row", 1) + "</t>", nullptr, 0}},
         true},
        {"no row at all", {{"<t><a>1</a><z>2</z>", "row", -1}, {"</t>", nullptr, 0}}, true},
        {"a run element without any child is its text",
         {{"<a><b x=\"1\">some text &amp; more", "c", -1}, {" and the rest</b></a>", nullptr, 0}},
         true},
        {"a run element without anything", {{"<a><b>", "c", -1}, {"</b></a>", nullptr, 0}}, true},
        {"rows before the announcement join the run",
         {{"<l><x/>" + rows("row", 2), "row", -1}, {rows("row", 3) + "<zz>end</zz></l>", nullptr, 0}},
         true},
        {"one row before and none after", {{"<l>" + rows("row", 1), "row", -1}, {"</l>", nullptr, 0}}, true},
        {"a later child of an enclosing element sorting after",
         {{"<a><h>1</h><m><k/>", "r", -1}, {rows("r", 4) + "</m><x>1</x><y/></a>", nullptr, 0}},
         true},
        {"events of one group, counted, with a nested run",
         {{kDeclaration + "<main>", "recordGroup", 1},
          {"<recordGroup><id>E1</id>", "record", -1},
          {rows("record", 6) + "</recordGroup></main>", nullptr, 0}},
         true},
        {"events of two groups, counted, each with its run",
         {{"<main>", "recordGroup", 2},
          {"<recordGroup><id>E1</id>", "record", -1},
          {rows("record", 3) + "</recordGroup><recordGroup><id>E2</id>", "record", -1},
          {rows("record", 1) + "</recordGroup></main>", nullptr, 0}},
         true},
        {"two counted groups, the second without records",
         {{"<main>", "recordGroup", 2},
          {"<recordGroup><id>E1</id>", "record", -1},
          {rows("record", 2) + "</recordGroup><recordGroup><id>E2</id>", "record", -1},
          {"</recordGroup></main>", nullptr, 0}},
         true},
        {"a run inside an item of a run of unknown count stays held",
         {{"<main>", "g", -1}, {"<g><id>1</id>", "r", -1}, {rows("r", 3) + "</g></main>", nullptr, 0}},
         true},
        {"an enclosing element with an earlier child of the open child's name stays held",
         {{"<a><b/><b>", "r", -1}, {rows("r", 2) + "</b></a>", nullptr, 0}},
         false},
        {"white space and self-closing rows",
         {{"<t>\n  <a>1</a>\n", "row", -1}, {"<row/>\n<row k=\"v\"/>\n<row>t</row></t>\n", nullptr, 0}},
         true},
        {"attributes on every level",
         {{"<t v=\"1\"><s w=\"2\" a=\"&lt;\">", "row", 3},
          {rows("row", 3, " n=\"q\"") + "</s></t>", nullptr, 0}},
         true},
        {"rows of every plain shape and a few that are not",
         {{"<t><h>x</h>", "row", -1},
          {"<row><b>1</b><a>2</a><b>3</b><bb/><b.c-d:e>4</b.c-d:e><a>5</a></row>"
           "<row>text first<x>1</x> and after</row>"
           "<row><v>&amp;&apos;&lt;&gt;&quot; &#38; &#x263A;</v><w>tab\tline\nq\"b\\\r\n</w></row>"
           "<row>\n  <c><c><c>deep</c></c><c/></c>\n</row>"
           "<row><e></e><e/><e>  </e></row>"
           "<row><x a=\"1\">attributed</x><y>caf\xc3\xa9</y></row>"
           "<row/><row>leaf</row></t>",
           nullptr, 0}},
         true},
        {"character references in plain rows are decoded as the tree has them",
         {{"<t>", "row", -1},
          {"<row><v>a &#38; b &#x263A;</v></row><row><v>&lt;2&gt;</v></row></t>", nullptr, 0}},
         true},
        {"no announcement: held and converted whole",
         {{kDeclaration + "<t>" + rows("row", 3) + "</t>", nullptr, 0}},
         false},
        {"not well-formed and held", {{"<t><a></t>", nullptr, 0}}, false},
        {"a comment and held", {{"<t><!-- c --><a/></t>", nullptr, 0}}, false},
    };
}

} // namespace

TEST(XmlToJsonStream, GivesTheTextOfTheWholeConversionWhereverTheXmlIsCut) {
    for (const Case& c : cases()) {
        const std::string expected = wholeJsonOfXml(joined(c.pieces));
        for (size_t cut : {size_t(1), size_t(3), size_t(7), size_t(1) << 20}) {
            bool ok = false, streamed = false;
            const std::string got = streamedJson(c.pieces, cut, ok, streamed);
            EXPECT_EQ(expected, got) << c.name << ", cut " << cut;
            EXPECT_EQ(c.followed, streamed) << c.name << ", cut " << cut;
        }
    }
}

// A producer holding a whole tree announces the run followableRun finds
// where its text reaches that run's first child: the text is the whole
// conversion's, and the run is followed wherever the tree's shape lets it
// be (the longest last run of like children on a path that sorts its way);
// where none can be, nothing is announced and the tree is held as before.
TEST(XmlToJsonStream, FollowsTheRunItFindsInAWholeTree) {
    const struct {
        const char* name;
        std::string xml;
        const char* run; // null: none found
        int items;
    } trees[] = {
        {"a status tree's devices before its images, views and root",
         "<statusTree><id>G</id><type>T</type><devices>" + rows("device", 40) +
             "</devices><image><imageId>I</imageId></image><image><imageId>J</imageId></image><views/"
             "><root>" +
             rows("device", 3) + "</root></statusTree>",
         "device", 40},
        {"a list at the root after other children", "<list><a>1</a><b/>" + rows("item", 5) + "</list>",
         "item", 5},
        {"the longest of two runs", "<t><a>" + rows("x", 3) + "</a><b>" + rows("y", 9) + "</b></t>", "y", 9},
        {"a run whose element a sibling sorting before it follows",
         "<t><m>" + rows("row", 6) + "</m><a/></t>", nullptr, 0},
        {"a run whose element a sibling of its name follows: those two are the run",
         "<t><m>" + rows("row", 6) + "</m><m/></t>", "m", 2},
        {"a run inside the second of two like elements: those two are the run",
         "<t><m/><m>" + rows("row", 6) + "</m></t>", "m", 2},
        {"a run of a name that comes before it too", "<t><row>0</row><z/>" + rows("row", 6) + "</t>", nullptr,
         0},
        {"a run inside an element with text", "<t>text<m>" + rows("row", 6) + "</m></t>", nullptr, 0},
        {"a single child", "<t><m>" + rows("row", 1) + "</m></t>", nullptr, 0},
        {"a later element of its name keeps a run in the first from being followed, not in the second",
         "<t><m>" + rows("row", 6) + "</m><n>" + rows("row", 2) + "</n></t>", "row", 6},
    };
    for (const auto& c : trees) {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        ASSERT_TRUE(document.parse(c.xml.c_str()));
        const XmlToJsonStream::TreeRun run = XmlToJsonStream::followableRun(*document.getRoot());
        EXPECT_EQ(c.run != nullptr, run.first != nullptr);
        if (c.run != nullptr) {
            EXPECT_EQ(c.run, run.name);
            EXPECT_EQ(c.items, run.items);
        }
        XCString text;
        int32_t at = -1;
        document.getRoot()->writeTo(text, run.first, at);
        EXPECT_EQ(run.first != nullptr, at >= 0);
        Collected out;
        XmlToJsonStream stream(out);
        stream.feed(text.data(), at >= 0 ? static_cast<size_t>(at) : static_cast<size_t>(text.length()));
        if (at >= 0) {
            stream.beginRun(run.name.c_str(), run.items);
            EXPECT_TRUE(stream.isStreaming());
            stream.feed(text.data() + at, static_cast<size_t>(text.length() - at));
        }
        EXPECT_TRUE(stream.finish());
        EXPECT_EQ(wholeJsonOfXml(std::string(text.data(), static_cast<size_t>(text.length()))), out.text);
    }
}

// A long run is written as it comes: from the second row on, every row fed
// gives its text at once (the first waits to know whether the name repeats).
TEST(XmlToJsonStream, WritesALongRunAsItComes) {
    Collected out;
    XmlToJsonStream stream(out);
    const std::string head = "<table><type>1</type><title>T</title>";
    stream.feed(head.data(), head.size());
    stream.beginRun("row");
    std::string all = head;
    int waiting = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string row = rows("row", 1);
        const size_t before = out.text.size();
        stream.feed(row.data(), row.size());
        all += row;
        if (out.text.size() == before)
            ++waiting;
    }
    EXPECT_LE(waiting, 1);
    stream.feed("</table>", 8);
    EXPECT_TRUE(stream.finish());
    EXPECT_EQ(wholeJsonOfXml(all + "</table>"), out.text);
}

// A producer that breaks its announcement gets a JSON text still, and the
// fault told.
TEST(XmlToJsonStream, TellsAnAnnouncementBroken) {
    const struct {
        const char* name;
        std::vector<Piece> pieces;
    } broken[] = {
        {"a child sorting before the run",
         {{"<t><b/>", "row", -1}, {rows("row", 2) + "<a/></t>", nullptr, 0}}},
        {"a second open child", {{"<t><m>", "row", -1}, {rows("row", 2) + "</m><m/></t>", nullptr, 0}}},
        {"a counted run with more", {{"<t>", "row", 1}, {rows("row", 2) + "</t>", nullptr, 0}}},
        {"a document not ended", {{"<t><u>", "row", -1}, {rows("row", 2), nullptr, 0}}},
    };
    for (const auto& c : broken) {
        bool ok = true, streamed = false;
        const std::string got = streamedJson(c.pieces, 5, ok, streamed);
        EXPECT_TRUE(streamed) << c.name;
        EXPECT_FALSE(ok) << c.name;
        JsonDocument parsed;
        EXPECT_TRUE(parsed.parse(got.c_str())) << c.name << ": " << got;
    }
}

namespace {

// Notes what the answer counts while the JSON text is written.
struct NotingHeld : XmlToJsonStream::Output {
    std::string text;
    int64_t held = 0;
    void writeJson(const char* bytes, size_t length) override {
        text.append(bytes, length);
        const std::shared_ptr<XCAnswerMemory::Account>& account = XCAnswerMemory::current();
        held = std::max(held, account ? account->bytes() : 0);
    }
};

} // namespace

// What the converter holds counts for the answer its thread serves: the
// text of a held document while it comes, the trees of its whole
// conversion, and nothing once it ends. A large whole conversion first
// claims its room from the budget's judge, the held text standing in the
// claim (about 16 times the text with it); one refused writes nothing and
// says so. A small held document, a streamed run, or a conversion the
// answer claimed with what it built asks for none.
TEST(XmlToJsonStream, CountsWhatItHoldsAndClaimsRoomForALargeWholeConversion) {
    struct Restore {
        ~Restore() { XCAnswerMemory::setCurrent(nullptr); }
    } restore;
    const struct {
        const char* name;
        int rowCount;
        bool run;
        bool claimedBefore;
        bool gives;
        bool asks;
    } cases[] = {
        {"a large held document", 2000, false, false, true, true},
        {"a large held document refused room", 2000, false, false, false, true},
        {"a large held document whose answer claimed its conversion", 2000, false, true, false, false},
        {"a small held document", 20, false, false, false, false},
        {"a large run", 2000, true, false, false, false},
    };
    for (const auto& c : cases) {
        const auto account = std::make_shared<XCAnswerMemory::Account>(7u, "viewer");
        XCAnswerMemory::setCurrent(account);
        TestRoomJudge judge;
        judge.gives = c.gives;
        const std::string body = rows("row", c.rowCount);
        const std::string all = "<table><type>1</type>" + body + "</table>";
        const int64_t conversion = static_cast<int64_t>(all.size()) * XmlToJsonStream::kWholeConversionFactor;
        NotingHeld out;
        int64_t mostHeld = 0;
        bool ok = false;
        const bool refused = c.asks && !c.gives;
        {
            XmlToJsonStream stream(out);
            stream.setConversionClaimed(c.claimedBefore);
            stream.feed("<table><type>1</type>", 21);
            if (c.run)
                stream.beginRun("row");
            for (size_t at = 0; at < body.size(); at += 4096) {
                stream.feed(body.data() + at, std::min<size_t>(4096, body.size() - at));
                mostHeld = std::max(mostHeld, account->bytes());
            }
            stream.feed("</table>", 8);
            ok = stream.finish();
            EXPECT_EQ(refused, stream.wasRefused()) << c.name;
            EXPECT_EQ(0, account->bytes()) << c.name << ": held after the end";
        }
        EXPECT_EQ(c.asks ? 1 : 0, judge.asked.load()) << c.name;
        if (c.asks) {
            // The claim holds the text it converts, and grows by the
            // conversion.
            EXPECT_GE(judge.standing.load(), all.size()) << c.name;
            EXPECT_EQ(static_cast<int64_t>(judge.standing.load()) + conversion, judge.bytes.load()) << c.name;
        }
        if (c.run) {
            EXPECT_LT(mostHeld, 16 * 1024) << c.name;
        } else {
            EXPECT_GE(mostHeld, static_cast<int64_t>(body.size())) << c.name;
        }
        if (refused) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ("", out.text) << c.name;
        } else {
            EXPECT_TRUE(ok) << c.name;
            EXPECT_EQ(wholeJsonOfXml(all), out.text) << c.name;
            // While the text is written its conversion counts.
            if (!c.run && all.size() * XmlToJsonStream::kWholeConversionFactor >= 1024 * 1024) {
                EXPECT_GE(out.held, conversion) << c.name;
            }
        }
        XCAnswerMemory::setCurrent(nullptr);
    }
}

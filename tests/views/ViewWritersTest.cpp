/*
 * Checks the XML that view controls produce, chiefly by writing the same label or font twice, once
 * into a node tree and once straight to a response stream. The helpers return both results as
 * strings, which are searched for expected fragments and compared after canonicalisation.
 * Captions, parameters, numbers, dates and colours pass through these writers, so escaping and
 * formatting are pinned here too. The remaining tests cover how texts are classified, how they are
 * copied, and when a dependency is written at all. Each test builds its own objects, so none
 * relies on another having run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlDependency.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/ViewTestSupport.h"

namespace {

// Both lambdas refer to the same label, size and font flag, so the two writers describe one state
// and can be compared directly.
ViewBothForms labelForms(XCDriverControlLabel& label, int size, bool withFont) {
    return viewBothForms([&](XmlNode* root) { label.writeXml(root, size, withFont); },
                         [&](XCHttpResponse& out) { label.writeText(out, size, withFont); });
}

// Both forms are well-formed for xmllint and canonically the same.
void expectFormsAgree(const ViewBothForms& forms) {
    const std::string dom = viewCanonical(forms.dom);
    const std::string text = viewCanonical(forms.text);
    // These two checks must accompany the comparison below: if both documents were broken, both
    // would yield the marker string and compare equal.
    EXPECT_NE("<not well-formed>", dom) << forms.dom;
    EXPECT_NE("<not well-formed>", text) << forms.text;
    EXPECT_EQ(dom, text);
}

// Measures first and then prints: with a null buffer of size 0, snprintf returns the length it
// needs. For "%f" and 2.5 that is 8, so the buffer gets 9 characters to hold the terminator and is
// then cut back to "2.500000". The format must consume exactly one double.
std::string printfDouble(const char* format, double value) {
    const int n = std::snprintf(nullptr, 0, format, value);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&s[0], s.size(), format, value);
    s.resize(static_cast<size_t>(n));
    return s;
}

} // namespace

// The whole document is compared, which fixes the order of the child elements as well as the
// defaults. The default font writes neither a name nor a size element.
TEST(ViewWriters, FreshLabelOfSize40) {
    XCDriverControlLabel label;
    const ViewBothForms forms = labelForms(label, 40, true);
    EXPECT_EQ("<doc><label><size>40</size><enabled>T</enabled><font><style>NORMAL</style>"
              "<horizontalAlign>CENTER</horizontalAlign><verticalAlign>CENTER</verticalAlign>"
              "<color>000000</color></font></label></doc>",
              forms.dom);
    expectFormsAgree(forms);
}

TEST(ViewWriters, LabelVariantsAgreeInBothForms) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*build)(XCDriverControlLabel&);
        const char* mustContain; // in the DOM form
    };
    // A fragment covers only part of what its case sets up; the rest is held to agreement between
    // the forms. In the number case the last argument, -1, leaves no element, so textValue closes
    // right after leftPadding.
    const Case cases[] = {
        {"markup in caption and id",
         [](XCDriverControlLabel& l) {
             // The expected fragment holds only the caption. Whatever the id contributes is
             // checked through well-formedness and agreement.
             l.id = L"a<b>&\"'";
             l.addText(L"x < y & \"z\" > 'w'");
         },
         "<textStr>x &lt; y &amp; &quot;z&quot; &gt; &apos;w&apos;</textStr>"},
        {"text id and parameters",
         [](XCDriverControlLabel& l) {
             l.addText(L"IDS_00136");
             XCDriverControl::XCText* t = l.addText(L"IDS_00007");
             // A string parameter that is itself a text id comes out as paramId, while other
             // strings become an escaped paramStr. The double is written with six decimals, so 2.5
             // becomes 2.500000.
             t->addStringParam(L"IDS_00001");
             t->addStringParam(L"<p>");
             t->addIntegerParam(-5);
             t->addDoubleParam(2.5);
         },
         "<textParams><textId>IDS_00007</textId><paramId>IDS_00001</paramId><paramStr>&lt;p&gt;</paramStr>"
         "<paramInteger>-5</paramInteger><paramDouble>2.500000</paramDouble></textParams>"},
        {"number with separator and paddings",
         [](XCDriverControlLabel& l) { l.addNumberText(1234.5, 2, true, 3, -1); },
         "<textValue><value>1234.500000</value><decimals>2</decimals><thousandSeparator>T</thousandSeparator>"
         "<leftPadding>3</leftPadding></textValue>"},
        {"date and null date",
         [](XCDriverControlLabel& l) {
             XCDateTime t;
             // The written order is day, month, year, hour, minute, second without separators: 9
             // March 2024, 14:05:07 gives 09032024140507.
             t.set(2024, 3, 9, 14, 5, 7, 0, 0);
             l.addDateText(t);
             l.addDateText(XCDateTime());
         },
         "<text><textDate>09032024140507</textDate></text>"},
        {"tooltips, border, scrolling, background",
         [](XCDriverControlLabel& l) {
             l.addTooltipText(L"tip & top");
             l.hasBorder = true;
             l.borderWidth = 2;
             l.borderColor = 0xabcdef;
             l.behavior = 1;
             l.direction = 0;
             l.setBackground(0x123456, 0);
             l.enabled = false;
         },
         "<enabled>F</enabled><tooltip><text><textStr>tip &amp; top</textStr></text></tooltip>"},
        {"fragment from XML",
         [](XCDriverControlLabel& l) {
             // The input is already escaped, so it must be parsed rather than treated as a
             // caption. Escaping it again would turn a&amp;b into a&amp;amp;b.
             l.addTextFromXml("<textId>IDS_00012</textId><textStr>a&amp;b</textStr>");
         },
         "<text><textId>IDS_00012</textId><textStr>a&amp;b</textStr></text>"},
        {"kind-0 text writes an empty list element",
         [](XCDriverControlLabel& l) { l.addTextCopy(XCDriverControl::XCText()); }, "<text></text>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XCDriverControlLabel label;
        c.build(label);
        // No expected fragment contains the size element, so the handling of -5 is held only to
        // agreement between the forms.
        const ViewBothForms forms = labelForms(label, -5, true);
        EXPECT_NE(std::string::npos, forms.dom.find(c.mustContain)) << forms.dom;
        expectFormsAgree(forms);
    }
}

TEST(ViewWriters, ScrollingAndBackgroundWords) {
    XCDriverControlLabel label;
    label.behavior = 1;
    label.direction = 0;
    // The colour is padded to six hexadecimal digits, so 0x10 is written as 000010, and type 0 is
    // written as SOLID.
    label.setBackground(0x10, 0);
    std::string dom = labelForms(label, 1, false).dom;
    EXPECT_NE(std::string::npos,
              dom.find("<behavior>BEHAVIOR_SCROLL</behavior><direction>DIRECTION_LEFT</direction>"
                       "<scrollamount>1</scrollamount><scrolldelay>25</scrolldelay>"));
    EXPECT_NE(std::string::npos,
              dom.find("<background><type>SOLID</type><color>000010</color></background>"));
    EXPECT_EQ(std::string::npos, dom.find("<font>"));

    // The same label is reused, so this also shows that earlier settings leave nothing behind.
    // With behavior 0 the direction is dropped although it is set to 3, and a background type of
    // -1 removes the background.
    label.behavior = 0;
    label.direction = 3;
    label.setBackground(0x10, -1);
    dom = labelForms(label, 1, false).dom;
    EXPECT_EQ(std::string::npos, dom.find("behavior"));
    EXPECT_EQ(std::string::npos, dom.find("direction"));
    EXPECT_EQ(std::string::npos, dom.find("background"));
}

TEST(ViewWriters, HugeNumbersAndLongCaptionsComeOutWhole) {
    XCDriverControlLabel label;
    const std::wstring longCaption(20000, L'x');
    // The character that needs escaping comes after the long run, so a caption cut short anywhere
    // would lose the "&amp;end" looked for below.
    label.addText((longCaption + L"&end").c_str());
    label.addNumberText(1e300, 2, false, 0, 0);
    label.addNumberText(-1e300, 2, false, 0, 0);
    XCDriverControl::XCText* withParam = label.addText(L"IDS_00001");
    withParam->addDoubleParam(1e300);
    const ViewBothForms forms = labelForms(label, 40, true);
    const std::string big = printfDouble("%f", 1e300);
    // With "%f", 1e300 has 301 digits before the point and 7 characters after them, 308 in all.
    // The guard confirms that the expected text really is that long before it is searched for.
    ASSERT_GT(big.size(), 300u);
    for (const std::string* form : {&forms.dom, &forms.text}) {
        EXPECT_NE(std::string::npos, form->find("<value>" + big + "</value>"));
        EXPECT_NE(std::string::npos, form->find("<value>-" + big + "</value>"));
        EXPECT_NE(std::string::npos, form->find("<paramDouble>" + big + "</paramDouble>"));
        EXPECT_NE(std::string::npos, form->find(std::string(20000, 'x') + "&amp;end</textStr>"));
    }
    expectFormsAgree(forms);
}

// The two forms need not agree here, so expectFormsAgree is not used. For the first caption the
// stream holds real textId and textStr elements, while the node tree holds the whole string
// escaped inside one textStr.
TEST(ViewWriters, RawTextIdCaptionReachesTheStreamOnlyWellFormed) {
    struct Case {
        const wchar_t* caption;
        const char* stream; // the text element in the streamed form
    };
    const Case cases[] = {
        // A well-formed fragment is parsed and written again.
        {L"<textId>IDS_00012</textId><textStr>a &amp; b</textStr>",
         "<text><textId>IDS_00012</textId><textStr>a &amp; b</textStr></text>"},
        // Markup that closes the caption's element early leaves text after
        // the root, which no XML document holds: escaped, never written as
        // markup.
        {L"<textId>IDS_1</textId></text><evil>", "<text><textStr>&lt;textId&gt;IDS_1&lt;/textId&gt;&lt;/"
                                                 "text&gt;&lt;evil&gt;</textStr></text></label>"},
        // Markup that does not parse is escaped like any caption.
        {L"<textId>IDS_1</textStr><evil>", "<text><textStr>&lt;textId&gt;IDS_1&lt;/textStr&gt;&lt;evil&gt;"
                                           "</textStr></text>"},
        {L"<textId>&bogus;", "<text><textStr>&lt;textId&gt;&amp;bogus;</textStr></text>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stream));
        XCDriverControlLabel label;
        label.addText(c.caption);
        const ViewBothForms forms = labelForms(label, 0, false);
        EXPECT_NE(std::string::npos, forms.text.find(c.stream)) << forms.text;
        // Finding the fragment says nothing about the rest of the stream, so the complete document
        // has to parse as well.
        EXPECT_NE("<not well-formed>", viewCanonical(forms.text));
        // The DOM form keeps the string as a plain caption.
        EXPECT_NE(std::string::npos, forms.dom.find("<textStr>&lt;textId&gt;")) << forms.dom;
    }
}

// The cases pin a case-sensitive test for the prefix "IDS_" including its underscore. Nothing need
// follow it: "IDS_" alone counts as an id, "IDS" does not.
TEST(ViewWriters, TextIdTest) {
    const struct {
        const wchar_t* text;
        bool id;
    } cases[] = {{L"IDS_00136", true}, {L"DS_00136", false}, {L"ids_00136", false},
                 {L"IDS", false},      {L"IDS_", true},      {L"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.id, isTextId(XCWString(c.text))) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(ViewWriters, AddTextFromXmlKinds) {
    XCDriverControlLabel label;
    XCDriverControl::XCText* fragment = label.addTextFromXml("<textId>IDS_00042</textId>");
    ASSERT_EQ(XCDriverControl::XCText::Xml, fragment->kind);
    // These are fatal assertions because the node is dereferenced just below. The serialised
    // result shows that the bare fragment has been wrapped in a text element.
    ASSERT_NE(nullptr, fragment->xml);
    XCString serialised;
    fragment->xml->toString(serialised, false);
    EXPECT_EQ("<text><textId>IDS_00042</textId></text>", std::string(serialised.data()));

    // The input is UTF-8: C3 A9 decodes to U+00E9 and E2 82 AC to U+20AC, so seven letters, spaces
    // and symbols must not become one wide character per byte.
    XCDriverControl::XCText* plain = label.addTextFromXml("caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(XCDriverControl::XCText::String, plain->kind);
    EXPECT_EQ(std::wstring(L"caf\u00e9 \u20ac"), std::wstring(plain->text.data()));

    // Begins with "<text" but does not parse: composed, and when that gives
    // nothing, taken as plain text.
    XCDriverControl::XCText* broken = label.addTextFromXml("<text><unclosed>");
    EXPECT_EQ(XCDriverControl::XCText::String, broken->kind);
    // Only the kind and the presence of some text are fixed for input that fails to parse, not its
    // exact content.
    EXPECT_FALSE(broken->text.isEmpty());
    // Each of the three calls appends exactly one text, including the one whose input does not
    // parse.
    EXPECT_EQ(3u, label.getTexts().size());
    expectFormsAgree(labelForms(label, 1, false));
}

TEST(ViewWriters, TextCopiesOwnTheirParts) {
    XmlDocument source;
    XmlNode* root = source.createRoot(L"text");
    root->addChild(L"textId")->setText(L"IDS_00001");
    XCDriverControl::XCText* original = new XCDriverControl::XCText(*root);
    original->addStringParam(L"p");
    XCDriverControl::XCText copy(*original);
    // Default construction followed by assignment exercises the assignment operator; the line
    // above exercises the copy constructor.
    XCDriverControl::XCText assigned;
    assigned = *original;
    // The original goes before the copies are read. If they shared its parameters or its node, the
    // loop below would read freed memory.
    delete original;
    for (const XCDriverControl::XCText* t : {&copy, &assigned}) {
        ASSERT_EQ(1u, t->params.size());
        ASSERT_NE(nullptr, t->xml);
        XCString s;
        t->xml->toString(s, false);
        EXPECT_EQ("<text><textId>IDS_00001</textId></text>", std::string(s.data()));
    }
}

TEST(ViewWriters, FontMasks) {
    struct Case {
        uint16_t mask;
        int style, horizontal;
        const char* dom;
    };
    const Case cases[] = {
        {0, 0, 16, "<doc><font></font></doc>"},
        {0x3F, 3, 1,
         "<doc><font><name>MS Sans serif</name><size>8.00</size><style>ITALICBOLD</style>"
         "<horizontalAlign>LEFT</horizontalAlign><verticalAlign>BOTTOM</verticalAlign><color>00FF00</color></"
         "font>"
         "</doc>"},
        {0x24, 7, 3, "<doc><font><style></style><horizontalAlign></horizontalAlign></font></doc>"},
    };
    for (const Case& c : cases) {
        XCDriverControlFont font = XCDriverControlFont::viewFont(c.style, c.horizontal, 8);
        // The mask decides which elements are written, whatever values the font holds. Mask 0
        // leaves an empty font element, and 0x24, bits 2 and 5, leaves only style and
        // horizontalAlign. Style 7 and alignment 3 have no word, so their elements come out empty.
        font.mask = c.mask;
        font.color = 0x00ff00;
        const ViewBothForms forms = viewBothForms([&](XmlNode* root) { writeFontXml(root, font); },
                                                  [&](XCHttpResponse& out) { writeFontText(out, font); });
        EXPECT_EQ(c.dom, forms.dom);
        // Fonts are held to a stricter rule than labels: the two forms must match character for
        // character.
        EXPECT_EQ(forms.dom, forms.text);
    }
    XCDriverControlFont named = XCDriverControlFont::named(XCDriverControlFont::TabSheet);
    EXPECT_EQ(std::wstring(L"Arial"), std::wstring(named.name.data()));
    EXPECT_EQ(10.0, named.size);
    // 60 is 0x3C: bits 2 to 5 are set and bits 0 and 1 are clear.
    EXPECT_EQ(60, named.mask);
}

TEST(ViewWriters, DependenciesNeedBothLists) {
    XCDriverControlDependency dependency;
    XCDriverControlDependency::Entry* onlyFrom = dependency.addDependency();
    // This entry gets a from list but no to list, so it must be missing from the document even
    // though the addition itself succeeds and returns 1.
    EXPECT_EQ(1, dependency.addFrom(onlyFrom, L"a", L"1", true));
    XCDriverControlDependency::Entry* both = dependency.addDependency();
    dependency.addFrom(both, L"mode", L"<2>", false);
    // An empty value still produces its value element, so an empty limit can be told from an
    // absent one.
    dependency.addTo(both, L"limit", L"", true);
    EXPECT_EQ(0, dependency.addTo(nullptr, L"x", L"y", true));
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    dependency.writeXml(root);
    // A null parent must be accepted and add nothing; the expected document holds a single
    // dependency element.
    dependency.writeXml(nullptr);
    XCString s;
    document.toString(s, false);
    EXPECT_EQ("<doc><dependency><from><id>mode</id><value>&lt;2&gt;</value><enabled>F</enabled></from>"
              "<to><id>limit</id><value></value><enabled>T</enabled></to></dependency></doc>",
              std::string(s.data()));
}

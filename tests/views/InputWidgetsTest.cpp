/*
 * Checks the XML that edits, combo boxes, radio groups and date pickers write, mostly against
 * literal expected strings. A shared table pairs a builder for a configured widget with the
 * element it must produce; one test runs each case alone, and the last test puts all of them into
 * one vertical layout and compares it with a golden file. Widgets have two output paths, a
 * document tree and a streamed response, and the input widgets must add nothing to the streamed
 * one. The other tests build their own widgets for password secrecy, number clamping, date
 * defaults, null arguments and the comparison of radio options.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/ViewTestSupport.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlDateTime.h"
#include "views/framework/XCDriverControlEdit.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlRadioButton.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The canonical form of one widget's element written into a "doc" root.
std::string inputWidgetDocument(XCDriverControl& widget, int size, bool withFont) {
    // Both writers get the same widget, size and font flag, so the two results differ only by the
    // output path taken.
    const ViewBothForms both =
        viewBothForms([&](XmlNode* root) { widget.writeXml(root, size, withFont); },
                      [&](XCHttpResponse& out) { widget.writeText(out, size, withFont); });
    // This has to be an EXPECT: gtest's ASSERT macros return without a value and do not compile in
    // a function that returns a string. A failure here still lets the caller compare the document
    // form.
    EXPECT_EQ(both.text, "<doc></doc>") << "an input widget has no streamed form";
    return viewCanonical(both.dom);
}

// A caption node of the form the set-up builders give: <text><textStr>s</textStr></text>.
std::unique_ptr<XmlDocument> inputCaption(const wchar_t* text) {
    // The node that getRoot() gives belongs to this document. In a call such as
    // addOptionXmlText(text, inputCaption(L"word")->getRoot()) the temporary document lives until
    // the end of that statement, so a root pointer kept for a later statement would dangle.
    std::unique_ptr<XmlDocument> document(new XmlDocument());
    XmlNode* root = document->createRoot(L"text");
    root->addChild(L"textStr")->setText(text);
    return document;
}

// The font element with its default values, spliced into the expected strings. Edits and combo
// boxes write it whatever the font flag says; in a radio group it follows the caption of an option
// instead.
const char kInputFont[] = "<font><style>NORMAL</style><horizontalAlign>CENTER</horizontalAlign>"
                          "<verticalAlign>CENTER</verticalAlign><color>000000</color></font>";

// One row of the table. The builder makes a new widget on every call and passes its ownership to
// the caller, which lets one test hold it in a unique_ptr and another hand it to a layout. The
// layout test uses neither the font flag nor the expected string.
struct InputWidgetCase {
    const char* name;
    std::function<XCDriverControl*()> make;
    bool withFont;
    std::string expected;
};

// The order of the rows is also the order of the controls in the golden document, so adding,
// moving or changing a row changes that file's expected content too.
std::vector<InputWidgetCase> inputWidgetCases() {
    // A std::string is needed because two character arrays cannot be joined with +; with it,
    // literal + font + literal compiles.
    const std::string font = kInputFont;
    std::vector<InputWidgetCase> cases;
    // An untouched edit still writes its empty id and value and a minimum length of 1, but no
    // limitText, decimals, maxValue or minValue.
    cases.push_back({"default edit", [] { return new XCDriverControlEdit(); }, false,
                     "<doc><edit><size>7</size><enabled>T</enabled>" + font +
                         "<id></id><type>TEXT</type><value></value><minLength>1</minLength></edit></doc>"});
    cases.push_back({"numeric edit",
                     [] {
                         auto edit = new XCDriverControlEdit();
                         edit->id = L"PM1.VI1";
                         edit->numeric = true;
                         edit->readOnly = true;
                         edit->decimals = 2;
                         edit->maxValue = 10;
                         edit->minValue = -10;
                         edit->textLimit = 6;
                         // Zero is a real minimum length and is written; only the negative one in
                         // the next case disappears.
                         edit->minLength = 0;
                         edit->value = L"3.25";
                         // A text id such as IDS_00001 is written as textId, whereas the plain
                         // word One in the radio case below becomes textStr.
                         edit->addText(L"IDS_00001");
                         return edit;
                     },
                     false,
                     "<doc><edit><size>7</size><enabled>T</enabled><text><textId>IDS_00001</textId></text>" +
                         font +
                         "<id>PM1.VI1</id><type>NUMERIC</type><readOnly>T</readOnly><value>3.25</value>"
                         "<limitText>6</limitText><minLength>0</minLength><decimals>2</decimals>"
                         "<maxValue>10</maxValue><minValue>-10</minValue></edit></doc>"});
    cases.push_back(
        {"numeric limits keep every digit and a negative minimum length is left out",
         [] {
             auto edit = new XCDriverControlEdit();
             edit->numeric = true;
             // 0.1 has no exact binary form, so 17 significant digits give 0.10000000000000001.
             // That many digits let any double be read back unchanged; a shorter format would
             // shift the limit.
             edit->maxValue = 0.1;
             edit->minValue = -1e300;
             edit->minLength = -1;
             return edit;
         },
         true,
         "<doc><edit><size>7</size><enabled>T</enabled>" + font +
             "<id></id><type>NUMERIC</type><value></value><decimals>0</decimals>"
             "<maxValue>0.10000000000000001</maxValue><minValue>-1.0000000000000001e+300</minValue>"
             "</edit></doc>"});
    // The type stays TEXT and the separate password element marks the field. The value element is
    // kept but empty, even though the widget holds a value.
    cases.push_back({"password edit is written empty",
                     [] {
                         auto edit = new XCDriverControlEdit();
                         edit->id = L"PM1.PWD";
                         edit->password = true;
                         edit->value = L"s3cret";
                         return edit;
                     },
                     false,
                     "<doc><edit><size>7</size><enabled>T</enabled>" + font +
                         "<id>PM1.PWD</id><type>TEXT</type><password>T</password><value></value>"
                         "<minLength>1</minLength></edit></doc>"});
    cases.push_back({"combo box options of the three value kinds",
                     [] {
                         auto combo = new XCDriverControlComboBox();
                         combo->id = L"channel2:R1.threshold";
                         // An option without a value gets no value element at all, which differs
                         // from an option whose value is an empty string or zero.
                         auto none = combo->addOption(nullptr, false);
                         combo->addOptionText(none, L"IDS_34368");
                         // The option's own value is written with three decimals (2.500). Its
                         // caption is a separate number, written as 2.500000 next to the count of
                         // decimals to show, here 1.
                         auto number = combo->addNumberOption(2.5, nullptr, true);
                         combo->addOptionNumberText(number, 2.5, 1, false, 0, 0);
                         // The less-than sign checks escaping: the value must appear as a&lt;b in
                         // the document.
                         auto text = combo->addStringOption(XCWString(L"a<b"), nullptr, false);
                         combo->addOptionXmlText(text, inputCaption(L"word")->getRoot());
                         // Selecting this option does not deselect the number option added as
                         // selected above, so the expected document has two selected elements.
                         combo->setOptionSelected(text, true);
                         return combo;
                     },
                     false,
                     "<doc><comboBox><size>7</size><enabled>T</enabled>" + font +
                         "<id>channel2:R1.threshold</id>"
                         "<option><text><textId>IDS_34368</textId></text></option>"
                         "<option><value>2.500</value><text><textValue><value>2.500000</value>"
                         "<decimals>1</decimals></textValue></text><selected>T</selected></option>"
                         "<option><value>a&lt;b</value><text><textStr>word</textStr></text>"
                         "<selected>T</selected></option></comboBox></doc>"});
    cases.push_back({"combo option data is written whole inside the option",
                     [] {
                         auto combo = new XCDriverControlComboBox();
                         // This document is destroyed when the builder returns, before the widget
                         // is written. The expected data element therefore only appears if the
                         // option keeps its own copy of the node.
                         XmlDocument data;
                         XmlNode* root = data.createRoot(L"data");
                         root->addChild(L"limit")->setText(L"5");
                         combo->addValuelessOptionWithNumberText(30.0, 0, root, false);
                         return combo;
                     },
                     false,
                     "<doc><comboBox><size>7</size><enabled>T</enabled>" + font +
                         "<id></id><option><text><textValue><value>30.000000</value><decimals>0</decimals>"
                         "</textValue></text><data><limit>5</limit></data></option></comboBox></doc>"});
    cases.push_back({"radio group of one variable, never with the widget font",
                     [] {
                         auto radio = new XCDriverControlRadioButton();
                         // A single variable is written as a plain id element of the group. With
                         // two variables, as in the next case, each gets a variable element around
                         // its id.
                         radio->addVariable(L"PM1.DO1");
                         radio->addOptionWithXmlText(0.0, inputCaption(L"Off")->getRoot(), nullptr, false);
                         radio->addOptionWithXmlText(1.0, inputCaption(L"On")->getRoot(), nullptr, true);
                         // An option without a caption also goes without a font, so the expected
                         // string ends with a bare value of 2.00. Radio values have two decimals,
                         // where combo box values have three.
                         radio->addOption(2.0, nullptr, false);
                         return radio;
                     },
                     true,
                     "<doc><radioButton><size>7</size><enabled>T</enabled><id>PM1.DO1</id>"
                     "<option><value>0.00</value><text><textStr>Off</textStr></text>" +
                         font +
                         "</option><option><value>1.00</value><selected>T</selected>"
                         "<text><textStr>On</textStr></text>" +
                         font + "</option><option><value>2.00</value></option></radioButton></doc>"});
    cases.push_back({"radio group of two variables embeds edits, combo boxes and checks only",
                     [] {
                         auto radio = new XCDriverControlRadioButton();
                         radio->addVariable(L"PM1.DO1");
                         radio->addVariable(L"PM2.DO1");
                         auto option = radio->addOptionWithTexts(1.0, {XCWString(L"One")}, nullptr, false);
                         auto edit = new XCDriverControlEdit();
                         edit->id = L"inner";
                         // An embedded widget is written in full inside its option, after the
                         // caption and font, with size 0 rather than the group's 7.
                         radio->addOptionControl(option, edit);
                         auto label = new XCDriverControlLabel();
                         label->addText(L"skipped");
                         // The label is accepted as an argument but leaves no trace in the
                         // expected element, and the null control below is passed over in the same
                         // way.
                         radio->addOptionControl(option, label);
                         radio->addOptionControl(option, nullptr);
                         auto check = new XCDriverControlCheck();
                         check->id = L"c";
                         radio->addOptionControl(option, check);
                         return radio;
                     },
                     false,
                     "<doc><radioButton><size>7</size><enabled>T</enabled>"
                     "<variable><id>PM1.DO1</id></variable><variable><id>PM2.DO1</id></variable>"
                     "<option><value>1.00</value><text><textStr>One</textStr></text>" +
                         font + "<edit><size>0</size><enabled>T</enabled>" + font +
                         "<id>inner</id><type>TEXT</type><value></value><minLength>1</minLength></edit>"
                         "<check><size>0</size><enabled>T</enabled><id>c</id><horizontalAlign>CENTER"
                         "</horizontalAlign><verticalAlign>CENTER</verticalAlign></check>"
                         "</option></radioButton></doc>"});
    cases.push_back({"date picker with every field set",
                     [] {
                         auto picker = new XCDriverControlDateTime();
                         picker->id = L"from";
                         picker->variable = L"P1.DATE";
                         // The two flags change only their own elements. The dates keep all
                         // fourteen digits, day first: 29 February 2024, 23:59:58 becomes
                         // 29022024235958.
                         picker->hasSeconds = false;
                         picker->hasMinutes = false;
                         picker->fromDate = XCDateTime(2024, 2, 29, 23, 59, 58, 0, 0);
                         picker->toDate = XCDateTime(2025, 12, 31, 1, 2, 3, 0, 0);
                         picker->date = XCDateTime(2025, 1, 5, 7, 8, 9, 0, 0);
                         return picker;
                     },
                     true,
                     "<doc><dateSelectionControl><size>7</size><enabled>T</enabled><id>from</id>"
                     "<hasDate>T</hasDate><hasTime>T</hasTime><hasMinutes>F</hasMinutes>"
                     "<hasSeconds>F</hasSeconds><fromDate>29022024235958</fromDate>"
                     "<toDate>31122025010203</toDate><date>05012025070809</date>"
                     "<variable><id>P1.DATE</id></variable></dateSelectionControl></doc>"});
    return cases;
}

TEST(InputWidgets, EachWidgetWritesItsElementInTheDocumentAndNothingAsText) {
    for (const InputWidgetCase& c : inputWidgetCases()) {
        // The trace adds the case name to any failure, including one raised inside the helper,
        // where the line number alone would not tell which widget was written.
        SCOPED_TRACE(c.name);
        // Deletion goes through the base class pointer, which is only defined behaviour if
        // XCDriverControl has a virtual destructor.
        std::unique_ptr<XCDriverControl> widget(c.make());
        EXPECT_EQ(inputWidgetDocument(*widget, 7, c.withFont), c.expected);
    }
}

// The kinds are compared with plain numbers, so renumbering one of them fails here even if all the
// code still agrees with itself.
TEST(InputWidgets, KindsAreThoseOfTheVocabulary) {
    EXPECT_EQ(XCDriverControlRadioButton().getControlType(), 14);
    EXPECT_EQ(XCDriverControlEdit().getControlType(), 15);
    EXPECT_EQ(XCDriverControlComboBox().getControlType(), 16);
    EXPECT_EQ(XCDriverControlDateTime().getControlType(), 29);
}

TEST(InputWidgets, PasswordFieldNeverCarriesItsSecretInAnyForm) {
    XCDriverControlEdit edit;
    edit.password = true;
    edit.value = L"Top$ecret";
    const ViewBothForms both = viewBothForms([&](XmlNode* root) { edit.writeXml(root, 1, true); },
                                             [&](XCHttpResponse& out) { edit.writeText(out, 1, true); });
    // XPath's string() gives an empty string for a missing element as well, so this line shows
    // that no value is readable, not that the element exists. The password case in the table pins
    // the empty element itself.
    EXPECT_EQ(viewXpath(both.dom, "string(/doc/edit/value)"), "");
    EXPECT_EQ(viewXpath(both.dom, "string(/doc/edit/password)"), "T");
    // The search is for the tail of the secret in the whole document, so a partly cut value or one
    // placed in another element is found as well.
    EXPECT_EQ(both.dom.find("ecret"), std::string::npos);
    // Nor in the base64 form of its 32-bit code units ("Top$" and "ecret").
    EXPECT_EQ(both.dom.find("VAAAAG8AAABwAAAAJAAAAGUAAABjAAAAcgAAAGUAAAB0AAAA"), std::string::npos);
    EXPECT_EQ(both.dom.find("ZQAAAGMAAAByAAAAZQAAAHQAAAA"), std::string::npos);
    EXPECT_EQ(both.text, "<doc></doc>");
}

TEST(InputWidgets, TextLimitFromAVariableMaximumStaysInIntRange) {
    struct Case {
        double maximum;
        int limit;
    };
    // Fractions are cut towards zero (20.9 gives 20, -3.5 gives -3), values beyond the int range
    // stop at its ends, and NaN gives 0. In C++ converting an out-of-range double to int is
    // undefined, so the range must be checked before the cast. 2147483648.0 is the first whole
    // number past the upper end.
    const Case cases[] = {{0.0, 0},
                          {20.0, 20},
                          {20.9, 20},
                          {-3.5, -3},
                          {2147483647.0, INT_MAX},
                          {2147483648.0, INT_MAX},
                          {1e300, INT_MAX},
                          {std::numeric_limits<double>::max(), INT_MAX},
                          {std::numeric_limits<double>::infinity(), INT_MAX},
                          {-1e300, INT_MIN},
                          {-std::numeric_limits<double>::infinity(), INT_MIN},
                          {std::nan(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        EXPECT_EQ(XCDriverControlEdit::textLimitFromMaximum(c.maximum), c.limit);
    }
    // The clamped limit is followed into the document: 1e12 becomes INT_MAX and must be written as
    // 2147483647, with no sign change or exponent.
    XCDriverControlEdit edit;
    edit.textLimit = XCDriverControlEdit::textLimitFromMaximum(1e12);
    const ViewBothForms both =
        viewBothForms([&](XmlNode* root) { edit.writeXml(root, 1, true); }, [](XCHttpResponse&) {});
    EXPECT_EQ(viewXpath(both.dom, "string(/doc/edit/limitText)"), "2147483647");
}

TEST(InputWidgets, AbsentFromAStreamedViewAndPresentInItsDocument) {
    // The layouts below are given the address of the metrics, so these are declared first and, as
    // locals are destroyed in reverse order, outlive them.
    XCDriverLayoutMetrics metrics;
    // Both layouts start with the same label, and only the first goes on to receive the four input
    // widgets. The label is the common part that the streamed forms are compared by.
    auto fill = [&](XCDriverLayoutVertical& layout, bool inputs) {
        auto label = new XCDriverControlLabel();
        label->addText(L"kept");
        layout.addControl(label, 10, true);
        if (!inputs)
            return;
        layout.addControl(new XCDriverControlEdit(), 10, true);
        auto combo = new XCDriverControlComboBox();
        combo->addOption(nullptr, true);
        layout.addControl(combo, 10, true);
        auto radio = new XCDriverControlRadioButton();
        radio->addVariable(L"PM1.DO1");
        radio->addOption(1.0, nullptr, true);
        layout.addControl(radio, 10, true);
        layout.addControl(new XCDriverControlDateTime(), 10, true);
    };
    XCDriverLayoutVertical with(&metrics);
    fill(with, true);
    XCDriverLayoutVertical without(&metrics);
    fill(without, false);
    const ViewBothForms both = viewBothForms([&](XmlNode* root) { with.writeXml(root); },
                                             [&](XCHttpResponse& out) { with.writeText(&out); });
    const std::string streamed = viewCanonical(both.text);
    // Well-formedness is settled first and ends the test on failure, because the XPath counts
    // below mean nothing on broken text.
    ASSERT_NE(streamed, "<not well-formed>");
    // viewXpath answers with text, so the counts are compared as strings.
    EXPECT_EQ(viewXpath(both.text, "count(//edit|//comboBox|//radioButton|//dateSelectionControl)"), "0");
    EXPECT_EQ(viewXpath(both.text, "count(//label)"), "1");
    EXPECT_EQ(viewXpath(both.dom, "count(//edit|//comboBox|//radioButton|//dateSelectionControl)"), "4");

    // The layout without inputs is streamed for reference; its document side is left empty because
    // only the text is used.
    const ViewBothForms alone =
        viewBothForms([](XmlNode*) {}, [&](XCHttpResponse& out) { without.writeText(&out); });
    // Only the label's text is compared, so this does not demand that the surrounding layout
    // markup is identical with and without inputs.
    EXPECT_EQ(viewXpath(both.text, "string(//label)"), viewXpath(alone.text, "string(//label)"));
}

TEST(InputWidgets, DefaultDatePickerSpansFromTwoThousandToTomorrow) {
    // The picker takes its default date from the clock when it is constructed. Reading the clock
    // just before and just after gives bounds that hold however long the construction takes.
    XCDateTime before;
    before.setToNowUtc();
    XCDriverControlDateTime picker;
    XCDateTime after;
    after.setToNowUtc();
    EXPECT_TRUE(picker.hasDate && picker.hasTime && picker.hasMinutes && picker.hasSeconds);
    EXPECT_GE(picker.date, before);
    EXPECT_LE(picker.date, after);
    // The end date lies exactly 24 hours (86400 seconds) after the picker's own date, so no second
    // clock reading can slip in between.
    EXPECT_EQ(picker.toDate.toUnixSeconds() - picker.date.toUnixSeconds(), 86400u);
    const ViewBothForms both =
        viewBothForms([&](XmlNode* root) { picker.writeXml(root, 1, false); }, [](XCHttpResponse&) {});
    // Day, month, year, then time: midnight on 1 January 2000.
    EXPECT_EQ(viewXpath(both.dom, "string(//fromDate)"), "01012000000000");
    // A date picker leaves out an empty id and an empty variable, unlike the edit, which writes an
    // empty id element.
    EXPECT_EQ(viewXpath(both.dom, "count(//id)"), "0");
    EXPECT_EQ(viewXpath(both.dom, "count(//variable)"), "0");
}

TEST(InputWidgets, NullOptionsAndNodesAddNothing) {
    XCDriverControlComboBox combo;
    // The answer to a null option depends on the call: those that return a text give null,
    // addOptionTexts gives 0, and setOptionSelected still returns the combo box so that chained
    // calls go on working.
    EXPECT_EQ(combo.addOptionText(nullptr, L"x"), nullptr);
    EXPECT_EQ(combo.addOptionTexts(nullptr, {XCWString(L"x")}), 0);
    EXPECT_EQ(combo.addOptionNumberText(nullptr, 1, 0, false, 0, 0), nullptr);
    EXPECT_EQ(combo.setOptionSelected(nullptr, true), &combo);
    auto option = combo.addOption(nullptr, false);
    EXPECT_EQ(combo.addOptionXmlText(option, nullptr), nullptr);
    EXPECT_TRUE(option->texts.empty());
    // A missing caption does not prevent the option itself: it is created with an empty list of
    // texts.
    auto valueless = combo.addValuelessOptionWithXmlText(nullptr, nullptr, false);
    ASSERT_NE(valueless, nullptr);
    EXPECT_TRUE(valueless->texts.empty());
    EXPECT_EQ(valueless->valueKind, XCDriverControlComboBox::NoValue);
    // -1.0 is an ordinary number too, so it is valueKind and not this value that tells an option
    // without a value from one with a value.
    EXPECT_EQ(valueless->value, -1.0);

    XCDriverControlRadioButton radio;
    // With a null option the group does not take the widget over, so the test keeps ownership and
    // frees it itself.
    auto edit = std::unique_ptr<XCDriverControlEdit>(new XCDriverControlEdit());
    EXPECT_EQ(radio.addOptionControl(nullptr, edit.get()), 0);
    EXPECT_EQ(radio.addOptionXmlText(radio.addOption(1, nullptr, false), nullptr), nullptr);
    EXPECT_EQ(radio.addOptionDateText(nullptr, XCDateTime()), nullptr);
}

TEST(InputWidgets, SameOptionsComparesValuesAndCaptionsOnly) {
    using Build = std::function<void(XCDriverControlRadioButton&)>;
    // The reference group. The cases rebuild it with one deliberate difference each, or extend it.
    auto onOff = [](XCDriverControlRadioButton& r) {
        r.addOptionWithXmlText(0, inputCaption(L"Off")->getRoot(), nullptr, true);
        r.addOptionWithXmlText(1, inputCaption(L"On")->getRoot(), nullptr, false);
    };
    struct Case {
        const char* name;
        Build other;
        int same;
    };
    const Case cases[] = {
        {"identical", onOff, 1},
        {"other option selected, other font, embedded widget",
         [](XCDriverControlRadioButton& r) {
             // Here the selection moves to the other option, one font size changes and a widget is
             // embedded, yet the groups still count as the same because the values 0 and 1 and
             // both captions agree.
             r.addOptionWithXmlText(0, inputCaption(L"Off")->getRoot(), nullptr, false);
             auto on = r.addOptionWithXmlText(1, inputCaption(L"On")->getRoot(), nullptr, true);
             on->font.size = 12;
             r.addOptionControl(on, new XCDriverControlEdit());
         },
         1},
        {"one option more",
         [&](XCDriverControlRadioButton& r) {
             // The first two options match the reference completely, so only the number of options
             // can tell the groups apart.
             onOff(r);
             r.addOption(2, nullptr, false);
         },
         0},
        {"other value",
         [](XCDriverControlRadioButton& r) {
             r.addOptionWithXmlText(0, inputCaption(L"Off")->getRoot(), nullptr, true);
             r.addOptionWithXmlText(2, inputCaption(L"On")->getRoot(), nullptr, false);
         },
         0},
        {"other caption text",
         [](XCDriverControlRadioButton& r) {
             r.addOptionWithXmlText(0, inputCaption(L"Off")->getRoot(), nullptr, true);
             // Captions are compared with regard to case: ON is not On.
             r.addOptionWithXmlText(1, inputCaption(L"ON")->getRoot(), nullptr, false);
         },
         0},
        {"caption as a plain text instead of XML",
         [](XCDriverControlRadioButton& r) {
             r.addOptionWithXmlText(0, inputCaption(L"Off")->getRoot(), nullptr, true);
             // This caption carries the same word On, but as a plain text rather than an XML node,
             // and that alone makes the groups differ.
             r.addOptionWithTexts(1, {XCWString(L"On")}, nullptr, false);
         },
         0},
    };
    XCDriverControlRadioButton mine;
    onOff(mine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCDriverControlRadioButton other;
        c.other(other);
        EXPECT_EQ(mine.hasSameOptions(&other), c.same);
        // The reverse comparison matters for groups of different length: a check that walked only
        // its own two options would find them all in the group of three.
        EXPECT_EQ(other.hasSameOptions(&mine), c.same);
    }
    EXPECT_EQ(mine.hasSameOptions(nullptr), 0);

    // Number captions differ by their decimals alone; parameters count.
    XCDriverControlRadioButton two, three;
    // Value 1 and caption number 1.5 are equal in both groups; only the decimals, 2 against 3,
    // differ.
    two.addOptionWithNumberText(1, 1.5, 2, nullptr, false);
    three.addOptionWithNumberText(1, 1.5, 3, nullptr, false);
    EXPECT_EQ(two.hasSameOptions(&three), 0);
    XCDriverControlRadioButton withParam, withOtherParam;
    // addOption returns the new option, addOptionText the new text on it, and the parameter is
    // attached to that text. Both groups use the same text id, so only the parameters 1 and 2
    // separate them.
    withParam.addOptionText(withParam.addOption(1, nullptr, false), L"IDS_1")->addIntegerParam(1);
    withOtherParam.addOptionText(withOtherParam.addOption(1, nullptr, false), L"IDS_1")->addIntegerParam(2);
    EXPECT_EQ(withParam.hasSameOptions(&withOtherParam), 0);
}

} // namespace

// Every input widget of the cases in one layout, as a view document writes
// it: kept in tests/views/golden, where the browser client's renderer test
// draws it with the documents of the registered models.
TEST(InputWidgets, EveryInputKindInOneLayoutMatchesItsGoldenDocument) {
    // Declared before the layout that points to it, so that it is destroyed after it.
    XCDriverLayoutMetrics metrics;
    XCDriverLayoutVertical layout(&metrics);
    for (const InputWidgetCase& c : inputWidgetCases())
        layout.addControl(c.make(), 10, true);
    XmlDocument document;
    // The root name chosen here is the first step of the XPath below, so the two must change
    // together.
    layout.writeXml(document.createRoot(L"forceVariablesSetup"));
    const std::string xml = viewDocumentText(document);
    // These counts do not depend on the golden file: a kind that vanished from the layout is
    // reported by name even if the file lacked it too.
    for (const char* kind : {"edit", "comboBox", "radioButton", "dateSelectionControl"})
        EXPECT_NE(viewXpath(xml, std::string("count(/forceVariablesSetup/vertical/") + kind + ")"), "0")
            << kind;
    expectViewGolden("InputWidgets.xml", xml);
}

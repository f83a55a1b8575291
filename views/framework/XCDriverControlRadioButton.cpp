/*
 * Builds a group of options in memory and writes it to an XCViewSink as one "radioButton" element.
 * Callers first add variable references and options, then hang captions and widgets on the SOption
 * pointers they get back, and describe walks the two lists in insertion order. The group frees its
 * options, and each option frees its widgets and its data document. A separate path,
 * hasSameOptions, compares two groups through sameCaption and the file-local text helpers without
 * writing anything.
 */
#include "views/framework/XCDriverControlRadioButton.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlEdit.h"
#include "views/framework/XCViewSink.h"

namespace {

// The document as UTF-8 text; a missing document counts as the empty text.
XCString radioXmlText(const XmlDocument* document) {
    XCString text;
    if (document)
        document->toString(text, false);
    return text;
}

bool radioSameParam(const XCDriverControl::XCText::XCTextParam& a,
                    const XCDriverControl::XCText::XCTextParam& b) {
    // Reals are compared exactly, with no tolerance, so two parameters that differ only by
    // rounding count as different.
    return a.kind == b.kind && a.text == b.text && a.integer == b.integer && a.real == b.real;
}

bool radioSameText(const XCDriverControl::XCText& a, const XCDriverControl::XCText& b) {
    // The plain fields go first so that most mismatches end here, before either XML document has
    // to be turned into text.
    if (a.kind != b.kind || !(a.text == b.text) || a.value != b.value || a.decimals != b.decimals ||
        a.thousandSeparator != b.thousandSeparator || a.leftPadding != b.leftPadding ||
        a.rightPadding != b.rightPadding || a.date != b.date)
        return false;
    // Documents are compared by their serialised text, not by pointer, so two separate copies with
    // the same content match. A null document also matches one that serialises to nothing.
    if (!(radioXmlText(a.xml) == radioXmlText(b.xml)))
        return false;
    if (a.params.size() != b.params.size())
        return false;
    // The size check above keeps index i valid in both lists. Entries are dereferenced without a
    // null test, so params must hold no null.
    for (size_t i = 0; i < a.params.size(); ++i)
        if (!radioSameParam(*a.params[i], *b.params[i]))
            return false;
    return true;
}

// The kinds an option writes inside itself.
bool radioEmbeddable(const XCDriverControl* control) {
    if (!control)
        return false;
    const int kind = control->getControlType();
    return kind == XCDriverControlEdit::kKind || kind == XCDriverControlComboBox::kKind ||
           kind == XCDriverControlCheck::kKind;
}

} // namespace

XCDriverControlRadioButton::SOption::SOption() : value(0.0), selected(false), data(nullptr) {
    font.name = L"Arial";
    font.size = 100.0;
    font.style = 0;
    font.horizontalAlign = 16;
    font.verticalAlign = 16;
    font.color = 0;
    font.mask = 60;
}

XCDriverControlRadioButton::SOption::~SOption() {
    // The option owns its widgets, so a widget handed to addOptionControl must not be deleted
    // elsewhere or added to a second option.
    for (XCDriverControl* control : controls)
        delete control;
    controls.clear();
    delete data;
}

XCDriverControlRadioButton::XCDriverControlRadioButton() = default;

XCDriverControlRadioButton::~XCDriverControlRadioButton() {
    for (SOption* option : m_options)
        delete option;
    m_options.clear();
    m_variables.clear();
}

void XCDriverControlRadioButton::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"radioButton");
    describeCommon(sink, size, false);
    // A single reference is written as a bare "id" leaf, while two references give two "variable"
    // elements with an "id" each. With no reference the loop runs zero times and nothing is
    // written.
    if (m_variables.size() == 1) {
        sink.leaf(L"id", m_variables.front());
    } else {
        for (const XCWString& variable : m_variables) {
            sink.open(L"variable");
            sink.leaf(L"id", variable);
            sink.close();
        }
    }
    for (const SOption* option : m_options) {
        sink.open(L"option");
        // The value is rounded to two decimals in the output, so 1.5 appears as 1.50.
        sink.leafDouble(L"value", "%.2f", option->value);
        if (option->selected)
            sink.leaf(L"selected", L"T");
        // The font belongs to the caption and is left out together with it when the option has no
        // texts.
        if (!option->texts.empty()) {
            describeTextList(sink, option->texts);
            option->font.describe(sink);
        }
        if (option->data && option->data->getRoot())
            sink.copyElement(*option->data->getRoot());
        // Widgets of other kinds, and null entries, stay in the option's list but are skipped
        // here.
        for (XCDriverControl* control : option->controls)
            if (radioEmbeddable(control))
                sink.control(*control, 0, true);
        sink.close();
    }
    sink.close();
}

void XCDriverControlRadioButton::addVariable(const wchar_t* reference) {
    m_variables.emplace_back(reference ? reference : L"");
}

// Adds an option at the end, which fixes its place in the output and in hasSameOptions. The list
// stores pointers, so the returned option stays where it is when more are added; it belongs to the
// group and must not be deleted by the caller.
XCDriverControlRadioButton::SOption* XCDriverControlRadioButton::addOption(double value, XmlNode* data,
                                                                           bool selected) {
    SOption* option = new SOption();
    option->value = value;
    option->selected = selected;
    if (data)
        option->data = new XmlDocument(*data);
    m_options.push_back(option);
    return option;
}

int XCDriverControlRadioButton::addOptionControl(SOption* option, XCDriverControl* control) {
    if (!option)
        return 0;
    // Neither the kind nor a null is checked at this point; describe does the filtering, and
    // deleting a null entry has no effect.
    option->controls.push_back(control);
    return 1;
}

XCDriverControlRadioButton::SOption* XCDriverControlRadioButton::addOptionWithXmlText(double value,
                                                                                      const XmlNode* caption,
                                                                                      XmlNode* data,
                                                                                      bool selected) {
    SOption* option = addOption(value, data, selected);
    addOptionXmlText(option, caption);
    return option;
}

XCDriverControlRadioButton::SOption*
XCDriverControlRadioButton::addOptionWithNumberText(double value, double number, int decimals, XmlNode* data,
                                                    bool selected) {
    SOption* option = addOption(value, data, selected);
    addOptionNumberText(option, number, decimals, false, 0, 0);
    return option;
}

XCDriverControlRadioButton::SOption*
XCDriverControlRadioButton::addOptionWithTexts(double value, const std::vector<XCWString>& caption,
                                               XmlNode* data, bool selected) {
    SOption* option = addOption(value, data, selected);
    addOptionTexts(option, caption);
    return option;
}

bool XCDriverControlRadioButton::sameCaption(const TextList& a, const TextList& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Null entries match only each other: if one side is null, the pointers are equal only
        // when both are.
        if (!a[i] || !b[i]) {
            if (a[i] != b[i])
                return false;
            continue;
        }
        if (!radioSameText(*a[i], *b[i]))
            return false;
    }
    return true;
}

int XCDriverControlRadioButton::hasSameOptions(const XCDriverControlRadioButton* other) const {
    if (!other || other->m_options.size() != m_options.size())
        return 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        const SOption& mine = *m_options[i];
        const SOption& theirs = *other->m_options[i];
        // Values must be exactly equal and order counts: options 0, 1 do not match 1, 0. The
        // variable references of the groups are not compared.
        if (mine.value != theirs.value || !sameCaption(mine.texts, theirs.texts))
            return 0;
    }
    return 1;
}

/*
 * Builds a drop-down list and writes it as a "comboBox" element. The public option adders all end
 * in appendOption, which allocates the option, records which kind of value it has and puts it at
 * the end of the list. The combined adders then pass the new option to one inherited caption
 * adder. describe later walks the list in that order and uses the recorded kind to decide how, or
 * whether, a value is written.
 */
#include "views/framework/XCDriverControlComboBox.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCViewSink.h"

XCDriverControlComboBox::SOption::SOption()
    : value(-1.0), valueKind(NoValue), selected(false), data(nullptr) {}

XCDriverControlComboBox::SOption::~SOption() {
    delete data;
}

XCDriverControlComboBox::XCDriverControlComboBox() = default;

// Options belong to the list, so pointers returned by the adders are dangling once the combo box
// is gone.
XCDriverControlComboBox::~XCDriverControlComboBox() {
    for (SOption* option : m_options)
        delete option;
    m_options.clear();
}

void XCDriverControlComboBox::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"comboBox");
    describeCommon(sink, size, true);
    sink.leaf(L"id", id);
    for (const SOption* option : m_options) {
        sink.open(L"option");
        // The kind decides, not the number: an option really valued -1.0 is written as -1.000,
        // while one of kind NoValue holding the same -1.0 gets no value element.
        if (option->valueKind == NumberValue)
            sink.leafDouble(L"value", "%.3f", option->value);
        else if (option->valueKind == StringValue)
            sink.leaf(L"value", option->stringValue);
        describeTextList(sink, option->texts);
        if (option->selected)
            sink.leaf(L"selected", L"T");
        // Both checks are needed, as getRoot may give null for a document and copyElement takes a
        // reference.
        if (option->data && option->data->getRoot())
            sink.copyElement(*option->data->getRoot());
        sink.close();
    }
    sink.close();
}

// The single place where options are created; it stores kind, number and string as given, without
// checking that they agree, so each caller passes a matching set.
XCDriverControlComboBox::SOption* XCDriverControlComboBox::appendOption(int32_t kind, double value,
                                                                        const XCWString& stringValue,
                                                                        XmlNode* data, bool selected) {
    SOption* option = new SOption();
    option->valueKind = kind;
    option->value = value;
    option->stringValue = stringValue;
    option->selected = selected;
    // Copying into a document of the option's own lets its destructor delete the data without
    // touching the caller's node.
    if (data)
        option->data = new XmlDocument(*data);
    m_options.push_back(option);
    return option;
}

XCDriverControlComboBox::SOption* XCDriverControlComboBox::addOption(XmlNode* data, bool selected) {
    return appendOption(NoValue, -1.0, XCWString(), data, selected);
}

XCDriverControlComboBox::SOption* XCDriverControlComboBox::addNumberOption(double value, XmlNode* data,
                                                                           bool selected) {
    return appendOption(NumberValue, value, XCWString(), data, selected);
}

XCDriverControlComboBox::SOption* XCDriverControlComboBox::addStringOption(const XCWString& value,
                                                                           XmlNode* data, bool selected) {
    // Here -1.0 is just a filler; describe reads stringValue for this kind.
    return appendOption(StringValue, -1.0, value, data, selected);
}

XCDriverControlComboBox* XCDriverControlComboBox::setOptionSelected(SOption* option, bool selected) {
    // Selecting one option does not clear the others, so a caller wanting a single selection must
    // reset the rest. Returning the control allows calls to be chained.
    if (option)
        option->selected = selected;
    return this;
}

XCDriverControlComboBox::SOption*
XCDriverControlComboBox::addOptionWithNumberText(double value, double number, int decimals, XmlNode* data,
                                                 bool selected) {
    // value is what the option stands for and number is what its caption shows; the two may
    // differ, for instance value 3 with a caption of 2.5.
    SOption* option = addNumberOption(value, data, selected);
    addOptionNumberText(option, number, decimals, false, 0, 0);
    return option;
}

XCDriverControlComboBox::SOption* XCDriverControlComboBox::addValuelessOptionWithNumberText(double number,
                                                                                            int decimals,
                                                                                            XmlNode* data,
                                                                                            bool selected) {
    // Without a value, number reaches the caption only and describe writes no value element for
    // it.
    SOption* option = addOption(data, selected);
    addOptionNumberText(option, number, decimals, false, 0, 0);
    return option;
}

XCDriverControlComboBox::SOption* XCDriverControlComboBox::addOptionWithXmlText(double value,
                                                                                const XmlNode* caption,
                                                                                XmlNode* data,
                                                                                bool selected) {
    // The option is already in the list when the caption is added, so it stays there whatever the
    // caption adder does with the node.
    SOption* option = addNumberOption(value, data, selected);
    addOptionXmlText(option, caption);
    return option;
}

XCDriverControlComboBox::SOption*
XCDriverControlComboBox::addValuelessOptionWithXmlText(const XmlNode* caption, XmlNode* data, bool selected) {
    SOption* option = addOption(data, selected);
    addOptionXmlText(option, caption);
    return option;
}

XCDriverControlComboBox::SOption*
XCDriverControlComboBox::addOptionWithTexts(double value, const std::vector<XCWString>& caption,
                                            XmlNode* data, bool selected) {
    SOption* option = addNumberOption(value, data, selected);
    addOptionTexts(option, caption);
    return option;
}

XCDriverControlComboBox::SOption*
XCDriverControlComboBox::addValuelessOptionWithTexts(const std::vector<XCWString>& caption, XmlNode* data,
                                                     bool selected) {
    SOption* option = addOption(data, selected);
    addOptionTexts(option, caption);
    return option;
}

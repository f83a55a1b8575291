#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

class XCDateTime;
class XmlDocument;
class XmlNode;

// A drop-down list of a set-up screen (kind 16, "comboBox"): options in
// display order, each with a caption and a number, a string or no value.
// Any number of options may be selected. No streamed form.
class XCDriverControlComboBox : public XCDriverControl {
public:
    enum { kKind = 16 };
    enum ValueKind : int32_t { NoValue = 0, NumberValue = 1, StringValue = 2 };

    // One option; owned by the list with its caption texts and data.
    struct SOption {
        SOption();
        ~SOption();
        SOption(const SOption&) = delete;
        SOption& operator=(const SOption&) = delete;
        TextList texts;
        // -1.0 when the option has no value.
        double value;
        int32_t valueKind;
        XCWString stringValue;
        bool selected;
        // A copy of the node given to the adder, written whole inside the
        // option; null when none was given.
        XmlDocument* data;
    };

    XCDriverControlComboBox();
    ~XCDriverControlComboBox() override;

    int getControlType() const override { return kKind; }
    // Always with the font, whatever withFont says.
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    // Option adders: a new option at the end, returned. data may be null.
    SOption* addOption(XmlNode* data, bool selected);
    SOption* addNumberOption(double value, XmlNode* data, bool selected);
    SOption* addStringOption(const XCWString& value, XmlNode* data, bool selected);
    // Sets the flag (other options keep theirs); nothing for a null option.
    XCDriverControlComboBox* setOptionSelected(SOption* option, bool selected);

    // Caption adders: each appends to the option's texts; a null option (or
    // a null node) adds nothing and gives null or 0.
    XCText* addOptionText(SOption* option, const wchar_t* text);
    int addOptionTexts(SOption* option, const std::vector<XCWString>& texts);
    XCText* addOptionXmlText(SOption* option, const XmlNode* node);
    XCText* addOptionNumberText(SOption* option, double number, int decimals, bool thousandSeparator,
                                int leftPadding, int rightPadding);
    XCText* addOptionDateText(SOption* option, const XCDateTime& date);
    XCText* addOptionTextCopy(SOption* option, const XCText& text);

    // An option adder followed by one caption adder on the new option.
    SOption* addOptionWithNumberText(double value, double number, int decimals, XmlNode* data, bool selected);
    SOption* addValuelessOptionWithNumberText(double number, int decimals, XmlNode* data, bool selected);
    SOption* addOptionWithXmlText(double value, const XmlNode* caption, XmlNode* data, bool selected);
    SOption* addValuelessOptionWithXmlText(const XmlNode* caption, XmlNode* data, bool selected);
    SOption* addOptionWithTexts(double value, const std::vector<XCWString>& caption, XmlNode* data,
                                bool selected);
    SOption* addValuelessOptionWithTexts(const std::vector<XCWString>& caption, XmlNode* data, bool selected);

    const std::vector<SOption*>& getOptions() const { return m_options; }

    XCWString id;

private:
    SOption* appendOption(int32_t kind, double value, const XCWString& stringValue, XmlNode* data,
                          bool selected);

    std::vector<SOption*> m_options;
};

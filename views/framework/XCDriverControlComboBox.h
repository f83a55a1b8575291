#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlOptionCaptions.h"

class XCDateTime;
class XmlDocument;
class XmlNode;

// A drop-down list of a set-up screen (kind 16, "comboBox"): options in
// display order, each with a caption and a number, a string or no value.
// Any number of options may be selected. No streamed form.
class XCDriverControlComboBox : public XCDriverControl, public XCDriverControlOptionCaptions {
public:
    enum { kKind = 16 };
    enum ValueKind : int32_t { NoValue = 0, NumberValue = 1, StringValue = 2 };

    // One option; owned by the list with its caption texts and data.
    struct SOption : XCDriverControlOption {
        SOption();
        ~SOption() override;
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

    // The caption adders come from XCDriverControlOptionCaptions.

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

#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlOptionCaptions.h"
#include "views/framework/XCDriverControlFont.h"

class XCDateTime;
class XmlDocument;
class XmlNode;

// A group of radio buttons of a set-up screen (kind 14, "radioButton")
// bound to one or more variable references. Each option has a value, a
// caption with its own font and may embed edit fields, drop-down lists and
// check boxes. No streamed form.
class XCDriverControlRadioButton : public XCDriverControl, public XCDriverControlOptionCaptions {
public:
    enum { kKind = 14 };

    // One option; owned by the group with its caption texts, data and
    // embedded widgets.
    struct SOption : XCDriverControlOption {
        SOption();
        ~SOption() override;
        double value;
        bool selected;
        // "Arial" 100.0, normal, centred, colour 0, mask 60.
        XCDriverControlFont font;
        XmlDocument* data;
        std::vector<XCDriverControl*> controls;
    };

    XCDriverControlRadioButton();
    ~XCDriverControlRadioButton() override;

    int getControlType() const override { return kKind; }
    // Never with the font.
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    void addVariable(const wchar_t* reference);
    SOption* addOption(double value, XmlNode* data, bool selected);
    // The option takes the widget; 1, or 0 (widget untouched) for a null
    // option.
    int addOptionControl(SOption* option, XCDriverControl* control);

    // The caption adders come from XCDriverControlOptionCaptions.

    SOption* addOptionWithXmlText(double value, const XmlNode* caption, XmlNode* data, bool selected);
    SOption* addOptionWithNumberText(double value, double number, int decimals, XmlNode* data, bool selected);
    SOption* addOptionWithTexts(double value, const std::vector<XCWString>& caption, XmlNode* data,
                                bool selected);

    // 1 when other has as many options and, position by position, equal
    // values and captions; fonts, selection, data and embedded widgets do
    // not count. 0 otherwise or for a null other.
    int hasSameOptions(const XCDriverControlRadioButton* other) const;
    // Two captions with the same texts, item by item.
    static bool sameCaption(const TextList& a, const TextList& b);

    const std::vector<XCWString>& getVariables() const { return m_variables; }
    const std::vector<SOption*>& getOptions() const { return m_options; }

private:
    std::vector<XCWString> m_variables;
    std::vector<SOption*> m_options;
};

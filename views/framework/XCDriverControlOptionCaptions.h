#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

class XCDateTime;
class XmlNode;

// What every option of a drop-down list or a radio group has: its caption
// texts, owned and deleted with it.
struct XCDriverControlOption {
    XCDriverControlOption() = default;
    virtual ~XCDriverControlOption();
    XCDriverControlOption(const XCDriverControlOption&) = delete;
    XCDriverControlOption& operator=(const XCDriverControlOption&) = delete;

    XCDriverControl::TextList texts;
};

// The caption adders of the option lists. Each appends to the option's
// texts; a null option (or a null node) adds nothing and gives null or 0.
class XCDriverControlOptionCaptions {
public:
    XCDriverControl::XCText* addOptionText(XCDriverControlOption* option, const wchar_t* text);
    int addOptionTexts(XCDriverControlOption* option, const std::vector<XCWString>& texts);
    XCDriverControl::XCText* addOptionXmlText(XCDriverControlOption* option, const XmlNode* node);
    XCDriverControl::XCText* addOptionNumberText(XCDriverControlOption* option, double number, int decimals,
                                                 bool thousandSeparator, int leftPadding, int rightPadding);
    XCDriverControl::XCText* addOptionDateText(XCDriverControlOption* option, const XCDateTime& date);
    XCDriverControl::XCText* addOptionTextCopy(XCDriverControlOption* option,
                                               const XCDriverControl::XCText& text);

protected:
    ~XCDriverControlOptionCaptions() = default;
};

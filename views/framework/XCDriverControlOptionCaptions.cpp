/*
 * Builds the caption texts of list options. Each adder checks its option, creates a text from its
 * own kind of input and hands it to appendCaption, which stores it in the option; from then on the
 * option owns it. The pointer given back is for further setup only and is valid as long as the
 * option lives.
 */
#include "views/framework/XCDriverControlOptionCaptions.h"

#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlNode.h"

namespace {

// Expects a non-null option, which the callers check before they allocate, so a refused call
// creates no text.
XCDriverControl::XCText* appendCaption(XCDriverControlOption* option, XCDriverControl::XCText* text) {
    option->texts.push_back(text);
    return text;
}

} // namespace

// Options cannot be copied, so no second option ends up deleting the same texts.
XCDriverControlOption::~XCDriverControlOption() {
    deleteTextList(texts);
}

XCDriverControl::XCText* XCDriverControlOptionCaptions::addOptionText(XCDriverControlOption* option,
                                                                      const wchar_t* text) {
    return option ? appendCaption(option, new XCDriverControl::XCText(text)) : nullptr;
}

// The result tells whether there was an option, not how many texts were added: an empty vector
// also gives 1.
int XCDriverControlOptionCaptions::addOptionTexts(XCDriverControlOption* option,
                                                  const std::vector<XCWString>& texts) {
    if (!option)
        return 0;
    for (const XCWString& text : texts)
        appendCaption(option, new XCDriverControl::XCText(text.data()));
    return 1;
}

XCDriverControl::XCText* XCDriverControlOptionCaptions::addOptionXmlText(XCDriverControlOption* option,
                                                                         const XmlNode* node) {
    return option && node ? appendCaption(option, new XCDriverControl::XCText(*node)) : nullptr;
}

XCDriverControl::XCText* XCDriverControlOptionCaptions::addOptionNumberText(XCDriverControlOption* option,
                                                                            double number, int decimals,
                                                                            bool thousandSeparator,
                                                                            int leftPadding,
                                                                            int rightPadding) {
    return option ? appendCaption(option, new XCDriverControl::XCText(number, decimals, thousandSeparator,
                                                                      leftPadding, rightPadding))
                  : nullptr;
}

XCDriverControl::XCText* XCDriverControlOptionCaptions::addOptionDateText(XCDriverControlOption* option,
                                                                          const XCDateTime& date) {
    return option ? appendCaption(option, new XCDriverControl::XCText(date)) : nullptr;
}

// Stores a new object, so the text passed in keeps its own owner and is not deleted with the
// option.
XCDriverControl::XCText*
XCDriverControlOptionCaptions::addOptionTextCopy(XCDriverControlOption* option,
                                                 const XCDriverControl::XCText& text) {
    return option ? appendCaption(option, new XCDriverControl::XCText(text)) : nullptr;
}

#pragma once

#include <vector>

#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlFont.h"

class XCDriverLayout;

// A set of tab sheets (kind 6), each with a caption, an icon and a layout.
// The tab owns its sheets and their layouts; the base font is never
// written (each sheet writes its own after its caption).
class XCDriverControlTab : public XCDriverControl {
public:
    enum { kKind = 6 };
    struct Sheet {
        Sheet(XCDriverLayout* l, const wchar_t* i);
        ~Sheet();
        Sheet(const Sheet&) = delete;
        Sheet& operator=(const Sheet&) = delete;
        XCDriverLayout* layout;
        // The icon's file name; the pointer is kept, not copied.
        const wchar_t* image;
        XCDriverControlFont font;
        TextList texts;
    };

    XCDriverControlTab();
    ~XCDriverControlTab() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    // The tab owns the layout from now on.
    Sheet* addSheet(XCDriverLayout* layout, const wchar_t* image);
    // Caption adders; null without effect for a null sheet.
    XCText* addSheetText(Sheet* sheet, const wchar_t* text);
    XCText* addSheetNumberText(Sheet* sheet, double value, int decimals, bool thousandSeparator,
                               int leftPadding, int rightPadding);
    XCText* addSheetDateText(Sheet* sheet, const XCDateTime& date);
    XCText* addSheetTextCopy(Sheet* sheet, const XCText& text);

    const std::vector<Sheet*>& getSheets() const { return m_sheets; }

private:
    std::vector<Sheet*> m_sheets;
};

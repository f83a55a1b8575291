/*
 * Collects tab sheets and writes them as "sheet" elements inside one "tab". A caller adds a sheet,
 * then passes the returned pointer to the caption adders, which append texts in the order they
 * will be written. Deleting the tab deletes each sheet, and with it the sheet's texts and layout.
 */
#include "views/framework/XCDriverControlTab.h"

#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlTab::Sheet::Sheet(XCDriverLayout* l, const wchar_t* i)
    : layout(l), image(i), font(XCDriverControlFont::named(XCDriverControlFont::TabSheet)) {}

// The layout must therefore not be shared with another sheet or freed by the caller. A null layout
// is harmless here.
XCDriverControlTab::Sheet::~Sheet() {
    deleteTextList(texts);
    delete layout;
}

XCDriverControlTab::XCDriverControlTab() = default;

XCDriverControlTab::~XCDriverControlTab() {
    for (Sheet* sheet : m_sheets)
        delete sheet;
}

// The list holds pointers, so the returned sheet does not move when others are added. It stays
// owned by the tab.
XCDriverControlTab::Sheet* XCDriverControlTab::addSheet(XCDriverLayout* layout, const wchar_t* image) {
    m_sheets.push_back(new Sheet(layout, image));
    return m_sheets.back();
}

XCDriverControl::XCText* XCDriverControlTab::addSheetText(Sheet* sheet, const wchar_t* text) {
    if (!sheet)
        return nullptr;
    // The sheet owns the new text; the returned pointer is for further changes, not for deleting.
    sheet->texts.push_back(new XCText(text));
    return sheet->texts.back();
}

XCDriverControl::XCText* XCDriverControlTab::addSheetNumberText(Sheet* sheet, double value, int decimals,
                                                                bool thousandSeparator, int leftPadding,
                                                                int rightPadding) {
    if (!sheet)
        return nullptr;
    sheet->texts.push_back(new XCText(value, decimals, thousandSeparator, leftPadding, rightPadding));
    return sheet->texts.back();
}

XCDriverControl::XCText* XCDriverControlTab::addSheetDateText(Sheet* sheet, const XCDateTime& date) {
    if (!sheet)
        return nullptr;
    sheet->texts.push_back(new XCText(date));
    return sheet->texts.back();
}

XCDriverControl::XCText* XCDriverControlTab::addSheetTextCopy(Sheet* sheet, const XCText& text) {
    if (!sheet)
        return nullptr;
    // The sheet gets its own object built from the argument, and the caller's text remains the
    // caller's.
    sheet->texts.push_back(new XCText(text));
    return sheet->texts.back();
}

void XCDriverControlTab::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"tab");
    describeCommon(sink, size, false);
    // Fixed text: the first sheet is named as default, even when there are no sheets.
    sink.leaf(L"defaultSheet", L"0");
    for (const Sheet* sheet : m_sheets) {
        sink.open(L"sheet");
        // The font is written only to go with a caption, so a sheet without texts has neither.
        if (!sheet->texts.empty()) {
            describeTextList(sink, sheet->texts);
            sheet->font.describe(sink);
        }
        describeImage(sink, nullptr, sheet->image, 16, 16, true, true, L"image");
        // A sheet added with a null layout is still written, with just its caption and image.
        if (sheet->layout)
            sheet->layout->describe(sink, false, 0);
        sink.close();
    }
    sink.close();
}

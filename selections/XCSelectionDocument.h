#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverLayoutMetrics.h"

class XCDriver;
class XCDriverControlTab;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCDriverLayoutVertical;
class XmlDocument;
class XmlNode;

// The ids of the two check images of one selection document; an id is empty
// when its image file was not found.
struct XCSelectionCheckImages {
    XCWString checkId;
    XCWString uncheckId;
};

// A sheet of a selection's tab: its page (null: no sheet), icon file and
// caption text id; a composite caption goes on with a literal text and a
// second text id.
struct XCSelectionSheet {
    XCDriverLayout* page;
    const wchar_t* icon;
    int captionId;
    const wchar_t* joiner = nullptr;
    int secondCaptionId = 0;
};

// The frame every variable selection document shares: the root with the
// device's id and name, the check images, the sheets of the tab and the
// outer layouts, the row height and the fonts of the selection widgets.
// Creators of every model build their pages inside this frame, so the
// document looks the same whatever model wrote it.
class XCSelectionDocument {
public:
    // Clears the document and writes the root "varsSelection" with "id" (the
    // driver's change GUID in upper case) and "device" (the driver's name).
    static XmlNode* createRoot(XmlDocument& document, XCDriver* driver);

    // The head of a set-up page ("readSetup"): the driver's change GUID as
    // "id", its name as "device", then one "requestMsg" per message text id.
    static XmlNode* createReadSetupRoot(XmlDocument& document, XCDriver* driver,
                                        std::initializer_list<int> messages);

    // For "SYSTEM-check.png" and then "SYSTEM-uncheck.png": when the image
    // loads, a fresh GUID becomes its id and an "image" element with
    // "imageId" and "image64" is appended to the root. A missing file adds
    // nothing and leaves its id empty.
    static XCSelectionCheckImages writeCheckImages(XmlNode* root);
    // One image of the installation: when its file loads, a fresh GUID
    // becomes its id and an "image" element with "imageId" and "image64" is
    // appended to root. Empty, adding nothing, when the file is missing.
    static XCWString writeImage(XmlNode* root, const wchar_t* fileName);

    // The fixed height of every data row, header row and row-sized gap: the
    // line height (font height plus 4 pixels) in pixels, turned back into
    // the millimetre encoding along the vertical axis. 0 without metrics.
    // A creator whose rows are one font height high passes that symbolic
    // size (kSizeSymbol1) instead.
    static int rowHeight(const XCDriverLayoutMetrics* metrics, int symbol = kSizeSymbol0);

    // A sheet holding the page (owned by the tab from now on), with the icon,
    // the caption text id and the bold, right-aligned sheet font. Returns the
    // caption, to which a caller may add parameters.
    static XCDriverControl::XCText* addSheet(XCDriverControlTab& tab, XCDriverLayout* page,
                                             const wchar_t* icon, int captionId);

    // The tab between small gaps: vertical [G, tab 100, G] inside horizontal
    // [G, vertical 100, G], written under the root. The tab is deleted with
    // the layouts once written.
    static void writeTabFrame(XmlNode* root, XCDriverControlTab* tab, const XCDriverLayoutMetrics* metrics);
    // The same frame as a layout owned by the caller, which owns the tab.
    static XCDriverLayoutHorizontal* tabFrame(XCDriverControlTab* tab, const XCDriverLayoutMetrics* metrics);

    // A tab of the sheets whose page is not null, in order, written in the
    // tab frame.
    static void writeSheets(XmlNode* root, const XCSelectionSheet* sheets, int count,
                            const XCDriverLayoutMetrics* metrics);

    // The same frame around a page of layouts (taken over and deleted once
    // written): [G, vertical [G, page 100, G] 100, G].
    static void writePageFrame(XmlNode* root, XCDriverLayout* page, const XCDriverLayoutMetrics* metrics);

    // The selection font, face "MS Sans serif", colour 0 and mask 60 with the
    // size, style and alignments given.
    static void setFont(XCDriverControl* widget, double size, int style, int horizontalAlign,
                        int verticalAlign);

    // The font of the set-up pages: "Arial", 100.0, NORMAL, LEFT, CENTER,
    // colour 0, mask 60 (face and size not written).
    static void setSetupFont(XCDriverControl* widget);
    // The widgets spread evenly down a column, which owns them: with n
    // widgets, a = 100 / (n + 1) and the rest r = 100 - (n + 1) * a, the
    // column is [r / 2 when above 0, a, then each widget at itemSize
    // followed by a, r - r / 2 when above 0]. With inLine each widget sits
    // in a line [G, widget 100, G].
    static XCDriverLayoutVertical* spreadEvenly(const XCDriverLayoutMetrics* metrics,
                                                const std::vector<XCDriverControl*>& widgets, int itemSize,
                                                bool inLine);

    // The shares of n items (n > 0) stacked in 100 percent, q = 100 / n
    // and r = 100 - n * q. Even: every item q, framed by a leading gap of
    // r / 2 and a trailing gap of r - r / 2 (a gap of 0 is left out).
    // Spread: the first r items q + 1, the others q, no gaps.
    struct Split {
        int leadingGap = 0;
        std::vector<int> shares;
        int trailingGap = 0;
    };
    static Split evenSplit(int n);
    static Split spreadSplit(int n);

    // "IDS_" and the text id in five digits, appended as a caption text.
    static XCDriverControl::XCText* addTextId(XCDriverControl* widget, int textId);
    // The caption of a row: the text id, then the extra text when not null.
    static void fillCaption(XCDriverControl::TextList& texts, int textId, const wchar_t* extra);
};

// One row of a table-driven page: the magnitude code, its harmonic order
// (0 for other rows) and the caption texts, which the record owns. A page
// builder keeps one on its stack and refills it for every row.
class XCSelectionRowRecord {
public:
    XCSelectionRowRecord() = default;
    virtual ~XCSelectionRowRecord();
    XCSelectionRowRecord(const XCSelectionRowRecord&) = delete;
    XCSelectionRowRecord& operator=(const XCSelectionRowRecord&) = delete;

    // Deletes the texts, then sets the kind, the order and the caption.
    void refill(int32_t kind, int32_t order, int textId, const wchar_t* extra);
    void clearTexts();

    int32_t kind = 0;
    int32_t order = 0;
    XCDriverControl::TextList texts;
};

// One entry of a row table: {magnitude code, caption text id, extra
// caption or null, -1}. A table ends at the first entry whose kind is
// negative.
struct XCSelectionRowDef {
    int32_t kind;
    int32_t captionId;
    const wchar_t* extraCaption;
    int32_t reserved;
};

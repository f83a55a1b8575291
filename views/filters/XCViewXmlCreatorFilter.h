#pragma once

#include <string>
#include <vector>

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// A value shown by a condition widget: the variable's value and the text
// id shown for it.
struct FilterConditionText {
    int value;
    int textId;
};

// The pieces the active filters' views (MAMON, JOFOR) share: rows of one
// quantity on both sides of the filter (N and L, three phases each) with a
// logger button, the headers over them, message conditions and the page
// frame. The views are TEXT documents whatever the request asks.
class XCViewXmlCreatorFilter : public XCXmlCreatorView {
public:
    XCViewXmlCreatorFilter(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorFilter() override;

    // The frame with type TEXT; the status alone while the device has not
    // been read, else buildPages. Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

protected:
    virtual void buildPages(XmlNode* root) = 0;

    // The six variables of a quantity on both sides (N phases 1 to 3, then
    // L), with the widgets built for those that exist.
    struct SideRow {
        std::vector<XCWString> ids;
        std::vector<XCDriverControl*> widgets;
        std::vector<XCDriverControl*> nWidgets;
        std::vector<XCDriverControl*> lWidgets;
    };
    // prefix "I1N" ... "I3L"; the frequency's first code is "HZIN".
    SideRow sideCodes(const wchar_t* prefix, bool frequency) const;
    // "ARM<order>A1N" ... "ARM<order>A3L".
    SideRow harmonicCodes(int order) const;

    enum RowForm {
        // [FF, caption 18, values 11, gap 4, values 11, logger 12, FF].
        SummaryRow,
        // [caption 12 (header font), values 12, gap 2, values 12, logger
        // 12, gap 2].
        WideRow,
    };
    // The row: the caption (with the unit of the first variable when it
    // exists and withUnit), the values or gaps of their size and the logger
    // button holding the references that exist.
    XCDriverLayout* buildSideRow(SideRow& side, const SVariableData& caption, RowForm form, bool withUnit);
    void applyLimits(std::vector<XCDriverControl*>& widgets, const wchar_t* code, int flags);

    enum FontSet { CaptionFont, HeaderFont, BoldCaptionFont, RightValueFont };
    XCDriverControl* newLabel(const XCWString& text, FontSet font) const;
    // A condition over the variable: one text per value (exact match), the
    // default text otherwise, in the condition font aligned as given.
    XCDriverControl* newCondition(const XCWString& id, const FilterConditionText* texts, size_t count,
                                  const wchar_t* defaultText, int horizontalAlign) const;
    // The filter's mode bits (35744 to 35747, 32180 when the low byte is
    // 0) or, with filters, its filtered orders ("3h", then 5h to 25h, 32180
    // for none), separated by " | ".
    XCDriverControl* newBitsLabel(unsigned value, bool filters) const;
    // The current value of the variable as an unsigned number; 0 when it
    // has none.
    unsigned currentUnsigned(const XCWString& id) const;
    // The hidden header boxes over wide rows: the side captions, and the
    // phases of each side.
    XCDriverLayout* wideSideHeader() const;
    XCDriverLayout* widePhaseHeader() const;
    // A box of the header layout, hidden, without caption.
    XCDriverControl* hiddenBox(XCDriverLayout* layout) const;
    // [FF, V[FF, sides FE, FF, phases FE, FF, content box 100, FF] 100, FF];
    // the headers in hidden boxes, the content in a shown box without
    // caption.
    XCDriverLayout* framePage(XCDriverLayout* sides, XCDriverLayout* phases, XCDriverLayout* content) const;
};

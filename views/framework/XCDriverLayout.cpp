/*
 * Turns a builder's calls into a flat list of sized items, then replays that list as nested
 * elements into a sink. Sizes are settled when an item is added: percents stay as given and other
 * sizes go through the metrics, so describing only reads stored numbers. The XML and text writers
 * differ only in the sink they hand to describe, which comes back to itself through
 * describeContent for sub-layouts. Placing a target and owning it are recorded separately, and a
 * target must be listed as owned only once.
 */
#include "views/framework/XCDriverLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlResetMaxMin.h"
#include "views/framework/XCDriverControlStatus.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

namespace {

// Natural sizes are added up in 64 bits and cut to the int range here: two sizes of -2000000000
// give INT_MIN instead of overflowing.
int layoutClampSum(int64_t value) {
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

} // namespace

// The metrics must stay valid for as long as items are added, because each add resolves its size
// through them. With null metrics every size that is not a percent is stored as 0.
XCDriverLayout::XCDriverLayout(const XCDriverLayoutMetrics* metrics)
    : m_imageFile(nullptr), m_imageHorizontalAlign(16), m_imageVerticalAlign(16),
      m_maintainAspectRatio(false), m_maintainRealSize(false), m_metrics(metrics) {}

XCDriverLayout::~XCDriverLayout() {
    for (XCDriverControl* widget : m_ownedControls)
        delete widget;
    for (XCDriverLayout* layout : m_ownedLayouts)
        delete layout;
}

// Going through whole pixels rounds away from zero twice, so the stored length can exceed the one
// asked for. At 96 dpi a size of -10 is 37.8 pixels, taken as 38, which is 10.05 mm and is stored
// as -11.
int XCDriverLayout::storedItemSize(int size) const {
    if (!m_metrics)
        return 0;
    const int pixels = alongAxis(m_metrics->resolveItemSize(size));
    return alongAxis(m_metrics->pixelsToMillimetres(pixels));
}

// The same symbol means different lengths for a gap and for an item: kSizeSymbol1 is half the
// small step here but one font height in storedItemSize.
int XCDriverLayout::storedGapSize(int size) const {
    if (!m_metrics)
        return 0;
    const int pixels = alongAxis(m_metrics->resolveGapSize(size));
    return alongAxis(m_metrics->pixelsToMillimetres(pixels));
}

XCDriverControl* XCDriverLayout::addControl(XCDriverControl* widget, int size, bool own) {
    if (!widget)
        return nullptr;
    if (size > 0)
        m_items.push_back({XCDriverLayoutItem::ControlPercent, size, widget});
    else
        m_items.push_back({XCDriverLayoutItem::Control, storedItemSize(size), widget});
    if (own)
        m_ownedControls.push_back(widget);
    return widget;
}

// The widget is listed as owned but not placed as an item. Whoever places it must pass own as
// false to addControl, or it is listed twice and the destructor deletes it twice.
XCDriverControl* XCDriverLayout::createControlByType(int kind) {
    XCDriverControl* widget = nullptr;
    switch (kind) {
    case 1:
        widget = new XCDriverControlLabel();
        break;
    case 2:
        widget = new XCDriverControlValue();
        break;
    case 3:
        widget = new XCDriverControlBar();
        break;
    case 4:
        widget = new XCDriverControlResetMaxMin();
        break;
    case 5:
        widget = new XCDriverControlBox();
        break;
    case 6:
        widget = new XCDriverControlTab();
        break;
    case 7:
        widget = new XCDriverControlStatus();
        break;
    case 8:
        widget = new XCDriverControlCheck();
        break;
    default:
        return nullptr;
    }
    m_ownedControls.push_back(widget);
    return widget;
}

XCDriverControl* XCDriverLayout::addNewControl(int kind, int size) {
    XCDriverControl* widget = createControlByType(kind);
    if (!widget)
        return nullptr;
    // own is false because createControlByType has already listed the widget.
    return addControl(widget, size, false);
}

void XCDriverLayout::addGap(int size) {
    if (size > 0)
        m_items.push_back({XCDriverLayoutItem::GapPercent, size, nullptr});
    else
        m_items.push_back({XCDriverLayoutItem::Gap, storedGapSize(size), nullptr});
}

void XCDriverLayout::addOwnedLayout(XCDriverLayout* layout, int size) {
    if (!layout)
        return;
    m_ownedLayouts.push_back(layout);
    addLayout(layout, size);
}

void XCDriverLayout::addLayout(XCDriverLayout* layout, int size) {
    if (!layout)
        return;
    if (size > 0) {
        m_items.push_back({XCDriverLayoutItem::LayoutPercent, size, layout});
    } else if (size == 0) {
        // The natural size is taken once, at this moment. Items added to the sub-layout afterwards
        // do not change the stored size, so fill it before adding it with size 0.
        const NaturalSize natural = layout->getNaturalSize();
        const int stored = getLayoutKind() == 2 ? natural.height : natural.width;
        m_items.push_back({XCDriverLayoutItem::Layout, stored, layout});
    } else {
        m_items.push_back({XCDriverLayoutItem::Layout, storedItemSize(size), layout});
    }
}

void XCDriverLayout::describeContent(XCViewSink& sink) {
    describeImage(sink, m_imageId.data(), m_imageFile, m_imageHorizontalAlign, m_imageVerticalAlign,
                  m_maintainAspectRatio, m_maintainRealSize, L"image");
    for (const XCDriverLayoutItem& item : m_items) {
        // type() drops the percent bit, so percent items take the same cases as absolute ones. The
        // reader tells them apart by sign: positive is a percent, 0 or negative is millimetres.
        switch (item.type()) {
        case XCDriverLayoutItem::Gap:
            sink.open(L"gap");
            sink.leafInt(L"size", item.size);
            sink.close();
            break;
        case XCDriverLayoutItem::Control:
            sink.control(*static_cast<XCDriverControl*>(item.target), item.size, true);
            break;
        case XCDriverLayoutItem::Layout:
            static_cast<XCDriverLayout*>(item.target)->describe(sink, true, item.size);
            break;
        default:
            break;
        }
    }
}

void XCDriverLayout::describe(XCViewSink& sink, bool withSize, int size) {
    if (!sink.isOpen())
        return;
    sink.open(elementName());
    // The size is written as passed, without resolving symbols or rounding, so it must already be
    // in the stored form, as item.size is for nested layouts.
    if (withSize)
        sink.leafInt(L"size", size);
    describeContent(sink);
    sink.close();
}

void XCDriverLayout::writeXml(XmlNode* parent) {
    XCViewDomSink sink(parent);
    describe(sink, false, 0);
}

void XCDriverLayout::writeXmlWithSize(XmlNode* parent, int size) {
    XCViewDomSink sink(parent);
    describe(sink, true, size);
}

void XCDriverLayout::writeText(XCHttpResponse* stream) {
    XCViewTextSink sink(stream);
    describe(sink, false, 0);
}

void XCDriverLayout::writeTextWithSize(XCHttpResponse* stream, int size) {
    XCViewTextSink sink(stream);
    describe(sink, true, size);
}

XCDriverLayout::NaturalSize XCDriverLayout::getNaturalSize() const {
    // Along the axis: the sum of the absolute sizes and of the percent
    // sub-layouts' own sizes along it; across: the largest cross size of a
    // percent sub-layout.
    const bool vertical = getLayoutKind() == 2;
    int64_t along = 0;
    int cross = 0;
    for (const XCDriverLayoutItem& item : m_items) {
        // Absolute sizes are stored as 0 or negative, so the sum is too: a widget of -5, a gap of
        // -1 and a widget at 100 percent give -6 along the axis. Percent widgets and gaps add
        // nothing.
        if (!item.isPercent()) {
            along += item.size;
        } else if (item.type() == XCDriverLayoutItem::Layout) {
            const NaturalSize sub = static_cast<const XCDriverLayout*>(item.target)->getNaturalSize();
            along += vertical ? sub.height : sub.width;
            cross = std::max(cross, vertical ? sub.width : sub.height);
        }
    }
    if (vertical)
        return {cross, layoutClampSum(along)};
    return {layoutClampSum(along), cross};
}

// Takes over both pointers even when nothing is added. The caption line is one font height: with a
// 16 pixel font at 96 dpi and the default steps it is stored as -5, the thin gap below it as -1,
// and the widget gets 100 percent.
void XCDriverLayout::addCaptionedControl(XCDriverControl* widget, XCDriverControl* caption, int size,
                                         int style) {
    if (!widget || !caption) {
        delete widget;
        delete caption;
        return;
    }
    // Ownership forms a chain: the widgets belong to row or block, row to block, and block to this
    // layout. Deleting this layout frees them all, but its getOwnedControls does not list the two
    // widgets.
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
    XCDriverLayoutVertical* block = new XCDriverLayoutVertical(m_metrics);
    if (style == 1) {
        row->addGap(kSizeSymbol6);
        row->addControl(widget, 100, true);
        block->addControl(caption, kSizeSymbol1, true);
        block->addGap(kSizeSymbol6);
        block->addOwnedLayout(row, 100);
    } else if (style == 2) {
        row->addGap(kSizeSymbol6);
        row->addControl(caption, 100, true);
        block->addOwnedLayout(row, kSizeSymbol1);
        block->addGap(kSizeSymbol6);
        block->addControl(widget, 100, true);
    } else {
        row->addControl(caption, 100, true);
        block->addOwnedLayout(row, kSizeSymbol1);
        block->addGap(kSizeSymbol6);
        block->addControl(widget, 100, true);
    }
    addOwnedLayout(block, size);
}

void XCDriverLayout::setImageId(const wchar_t* id, int horizontalAlign, int verticalAlign,
                                bool maintainAspectRatio, bool maintainRealSize) {
    m_imageId = id ? id : L"";
    // describeContent hands both image sources to describeImage, so each setter clears the other
    // one.
    m_imageFile = nullptr;
    m_imageHorizontalAlign = horizontalAlign;
    m_imageVerticalAlign = verticalAlign;
    m_maintainAspectRatio = maintainAspectRatio;
    m_maintainRealSize = maintainRealSize;
}

void XCDriverLayout::setImageFile(const wchar_t* fileName, int horizontalAlign, int verticalAlign,
                                  bool maintainAspectRatio, bool maintainRealSize) {
    // No copy is made, so the string must outlive every later describe or write of this layout.
    m_imageFile = fileName;
    m_imageId = L"";
    m_imageHorizontalAlign = horizontalAlign;
    m_imageVerticalAlign = verticalAlign;
    m_maintainAspectRatio = maintainAspectRatio;
    m_maintainRealSize = maintainRealSize;
}

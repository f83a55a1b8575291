#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverLayoutItem.h"
#include "views/framework/XCDriverLayoutMetrics.h"

class XCDriverControl;
class XCHttpResponse;
class XCViewSink;
class XmlNode;

// A layout places its items one after the other along one axis
// (XCDriverLayoutVertical top to bottom, XCDriverLayoutHorizontal left to
// right). An item is a gap, a widget or a sub-layout with a size in the
// encoding of XCDriverLayoutMetrics.h: a percent is stored as it is, any
// other size is resolved to pixels with the request's metrics and stored as
// the negative millimetres of the layout's axis.
//
// Ownership: widgets added with own, widgets made by addCaptionedControl and
// sub-layouts added with addOwnedLayout are deleted with the layout; other
// targets stay their builder's. A null widget or sub-layout is never added:
// a builder with nothing to show returns null and its place stays empty.
//
// The layout describes its element once (describe / describeWithSize); the
// DOM and text writers run that description.
class XCDriverLayout {
public:
    struct NaturalSize {
        int width;
        int height;
    };

    // The metrics are the request's; they are not owned.
    explicit XCDriverLayout(const XCDriverLayoutMetrics* metrics);
    virtual ~XCDriverLayout();
    XCDriverLayout(const XCDriverLayout&) = delete;
    XCDriverLayout& operator=(const XCDriverLayout&) = delete;

    // Appends a widget item; returns the widget (null when it was null).
    virtual XCDriverControl* addControl(XCDriverControl* widget, int size, bool own);
    virtual void addGap(int size);
    // A new widget of a standard kind (1 to 8) with the factory's defaults,
    // owned by this layout and placed as an item of size; null, with
    // nothing added, for any other kind.
    virtual XCDriverControl* addNewControl(int kind, int size);
    // A new widget of kind 1 to 8, put on the owned list (the layout
    // deletes it); null, with nothing listed, for any other kind.
    XCDriverControl* createControlByType(int kind);
    const std::vector<XCDriverControl*>& getOwnedControls() const { return m_ownedControls; }
    // Puts the sub-layout on the owned list, then addLayout.
    virtual void addOwnedLayout(XCDriverLayout* layout, int size);
    // Appends a sub-layout, not owned; size 0 takes its natural size.
    virtual void addLayout(XCDriverLayout* layout, int size);

    // The layout's element under parent, without and with a "size" child.
    virtual void writeXml(XmlNode* parent);
    virtual void writeXmlWithSize(XmlNode* parent, int size);
    // The same element as text.
    virtual void writeText(XCHttpResponse* stream);
    virtual void writeTextWithSize(XCHttpResponse* stream, int size);
    // Width and height from the stored sizes (see XCDriverLayout.cpp).
    virtual NaturalSize getNaturalSize() const;
    // 1 horizontal, 2 vertical.
    virtual int getLayoutKind() const = 0;

    // The element: its name, the size when withSize, then the content.
    void describe(XCViewSink& sink, bool withSize, int size);

    // A caption-over-widget block added as an owned sub-layout of size;
    // styles 0 (caption row above), 1 (caption above an indented widget),
    // 2 (indented caption row above). Both widgets become owned. A null
    // widget or caption adds nothing and is deleted.
    void addCaptionedControl(XCDriverControl* widget, XCDriverControl* caption, int size, int style);

    // The background image (no builder sets one yet): an id (copied; the
    // file name is dropped) or a file name (the pointer is kept; the id is
    // emptied).
    void setImageId(const wchar_t* id, int horizontalAlign, int verticalAlign, bool maintainAspectRatio,
                    bool maintainRealSize);
    void setImageFile(const wchar_t* fileName, int horizontalAlign, int verticalAlign,
                      bool maintainAspectRatio, bool maintainRealSize);

    const std::vector<XCDriverLayoutItem>& getItems() const { return m_items; }
    const XCDriverLayoutMetrics* getMetrics() const { return m_metrics; }

protected:
    // The element name: "vertical" or "horizontal".
    virtual const wchar_t* elementName() const = 0;
    // The component of a pair along the layout's axis.
    virtual int alongAxis(const XCDriverLayoutMetrics::SizePair& pair) const = 0;
    // The image and the items, into the sink's current element.
    void describeContent(XCViewSink& sink);

private:
    int storedItemSize(int size) const;
    int storedGapSize(int size) const;

    const wchar_t* m_imageFile;
    XCWString m_imageId;
    int m_imageHorizontalAlign;
    int m_imageVerticalAlign;
    bool m_maintainAspectRatio;
    bool m_maintainRealSize;
    const XCDriverLayoutMetrics* m_metrics;
    std::vector<XCDriverLayoutItem> m_items;
    std::vector<XCDriverControl*> m_ownedControls;
    std::vector<XCDriverLayout*> m_ownedLayouts;
};

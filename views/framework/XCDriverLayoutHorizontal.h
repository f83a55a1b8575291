#pragma once

#include "views/framework/XCDriverLayout.h"

// Items from left to right: sizes are widths, stored in millimetres of the
// x axis; the element is "horizontal".
class XCDriverLayoutHorizontal : public XCDriverLayout {
public:
    explicit XCDriverLayoutHorizontal(const XCDriverLayoutMetrics* metrics);
    ~XCDriverLayoutHorizontal() override;
    int getLayoutKind() const override { return 1; }

protected:
    const wchar_t* elementName() const override { return L"horizontal"; }
    int alongAxis(const XCDriverLayoutMetrics::SizePair& pair) const override { return pair.cx; }
};

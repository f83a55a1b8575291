#pragma once

#include "views/framework/XCDriverLayout.h"

// Items from top to bottom: sizes are heights, stored in millimetres of the
// y axis; the element is "vertical".
class XCDriverLayoutVertical : public XCDriverLayout {
public:
    explicit XCDriverLayoutVertical(const XCDriverLayoutMetrics* metrics);
    ~XCDriverLayoutVertical() override;
    int getLayoutKind() const override { return 2; }

protected:
    const wchar_t* elementName() const override { return L"vertical"; }
    int alongAxis(const XCDriverLayoutMetrics::SizePair& pair) const override { return pair.cy; }
};

#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// An embedded trend graph of variables (kind 30, "scadaGraph"): one axis
// pair per distinct unit and one subset per variable, described from the
// variables' information when the document is written. No streamed form.
class XCDriverControlGraph : public XCDriverControl {
public:
    enum { kKind = 30 };
    XCDriverControlGraph();
    ~XCDriverControlGraph() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    void setup(int windowType, int values, bool hasLegends, const XCWString& backgroundType,
               int backgroundColor);
    void addVariable(const wchar_t* reference, int color, int valueType, int type, int style, int width);

    // 0 VALUES, 2 DATE, other values SECONDS.
    int32_t windowType;
    int32_t values;
    bool hasLegends;
    int32_t graphBackgroundColor;
    XCWString graphBackgroundType;
    std::vector<XCWString> variables;
    std::vector<int32_t> colors;
    std::vector<int32_t> types;
    std::vector<int32_t> styles;
    std::vector<int32_t> widths;
    std::vector<int32_t> valueTypes;
};

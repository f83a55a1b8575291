#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// The check box of variable selections and set-up screens (kind 8); with
// isMulti a multiple check that (de)selects all its variables together.
class XCDriverControlCheck : public XCDriverControl {
public:
    enum { kKind = 8 };
    XCDriverControlCheck();
    ~XCDriverControlCheck() override;

    int getControlType() const override { return kKind; }
    // The font only for a multiple check or a check with texts.
    void describe(XCViewSink& sink, int size, bool withFont) const override;

    void addVariable(const wchar_t* variable);
    // 1 and the variable at index, or 0 with out unchanged.
    int getVariable(XCWString& out, int index) const;
    const std::vector<XCWString>& getVariables() const { return m_variables; }

    bool isMulti;
    XCWString id;
    // 1 checked, 0 unchecked, other values not written.
    int32_t state;
    const wchar_t* checkedImageFile;
    const wchar_t* uncheckedImageFile;
    int32_t horizontalAlign;
    int32_t verticalAlign;
    XCWString checkedImageId;
    XCWString uncheckedImageId;

private:
    std::vector<XCWString> m_variables;
};

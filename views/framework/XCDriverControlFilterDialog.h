#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A button that opens a device's filter dialog (kind 25) with named
// parameters.
class XCDriverControlFilterDialog : public XCDriverControl {
public:
    enum { kKind = 25 };
    XCDriverControlFilterDialog();
    ~XCDriverControlFilterDialog() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }
    void setIdAndImage(const wchar_t* id, const wchar_t* imageFile);
    // A null pointer is stored as an empty string.
    void addParameter(const wchar_t* name, const wchar_t* value);

    XCWString id;
    const wchar_t* imageFile;
    std::vector<XCWString> parameterNames;
    std::vector<XCWString> parameterValues;
};

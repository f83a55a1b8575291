#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// A button that opens one of a device's dialogs with named parameters; the
// kinds differ only in the element they write.
class XCDriverControlDialogButton : public XCDriverControl {
public:
    ~XCDriverControlDialogButton() override;

    void describe(XCViewSink& sink, int size, bool withFont) const override;
    void setIdAndImage(const wchar_t* id, const wchar_t* imageFile);
    // A null pointer is stored as an empty string.
    void addParameter(const wchar_t* name, const wchar_t* value);

    XCWString id;
    const wchar_t* imageFile;
    std::vector<XCWString> parameterNames;
    std::vector<XCWString> parameterValues;

protected:
    explicit XCDriverControlDialogButton(const wchar_t* element);

private:
    const wchar_t* m_element;
};

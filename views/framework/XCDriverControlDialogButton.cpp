#include "views/framework/XCDriverControlDialogButton.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlDialogButton::XCDriverControlDialogButton(const wchar_t* element)
    : imageFile(L""), m_element(element) {}

XCDriverControlDialogButton::~XCDriverControlDialogButton() = default;

void XCDriverControlDialogButton::setIdAndImage(const wchar_t* newId, const wchar_t* newImageFile) {
    id = XCWString(newId ? newId : L"");
    imageFile = newImageFile;
}

void XCDriverControlDialogButton::addParameter(const wchar_t* name, const wchar_t* value) {
    parameterNames.emplace_back(name ? name : L"");
    parameterValues.emplace_back(value ? value : L"");
}

void XCDriverControlDialogButton::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(m_element);
    sink.leaf(L"id", id);
    describeCommon(sink, size, withFont);
    describeImage(sink, nullptr, imageFile, 16, 16, true, true, L"image");
    for (size_t i = 0; i < parameterNames.size(); ++i) {
        sink.open(L"parameter");
        sink.leaf(L"id", parameterNames[i]);
        sink.leaf(L"value", i < parameterValues.size() ? parameterValues[i] : XCWString());
        sink.close();
    }
    sink.close();
}

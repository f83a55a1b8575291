#include "views/framework/XCDriverControlFilterDialog.h"

#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlFilterDialog::XCDriverControlFilterDialog() : imageFile(L"") {}

XCDriverControlFilterDialog::~XCDriverControlFilterDialog() = default;

void XCDriverControlFilterDialog::setIdAndImage(const wchar_t* newId, const wchar_t* newImageFile) {
    id = XCWString(newId ? newId : L"");
    imageFile = newImageFile;
}

void XCDriverControlFilterDialog::addParameter(const wchar_t* name, const wchar_t* value) {
    parameterNames.emplace_back(name ? name : L"");
    parameterValues.emplace_back(value ? value : L"");
}

void XCDriverControlFilterDialog::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"filterDialog");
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

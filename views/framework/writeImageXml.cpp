#include "views/framework/writeImageXml.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"
#include "http/server/XCHttpServiceHooks.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

bool describeImage(XCViewSink& sink, const wchar_t* imageId, const wchar_t* fileName, int horizontalAlign,
                   int verticalAlign, bool maintainAspectRatio, bool maintainRealSize,
                   const wchar_t* elementName) {
    if (!sink.isOpen())
        return false;
    const bool hasId = imageId && *imageId;
    XCString base64;
    if (!hasId) {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        if (!fileName || !*fileName || !hooks || !hooks->loadImageAsBase64(base64, XCWString(fileName)))
            return false;
    }
    sink.open(elementName);
    if (hasId) {
        sink.leaf(L"imageId", imageId);
    } else {
        XCWString wide;
        utf8ToWide(wide, base64);
        sink.leaf(L"image64", wide);
    }
    const wchar_t* horizontal = alignmentWord(horizontalAlign);
    if (*horizontal)
        sink.leaf(L"horizontalAlign", horizontal);
    const wchar_t* vertical = alignmentWord(verticalAlign);
    if (*vertical)
        sink.leaf(L"verticalAlign", vertical);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    sink.leafBool(L"maintainRealSize", maintainRealSize);
    sink.close();
    return true;
}

bool writeImageXml(XmlNode* parent, const wchar_t* imageId, const wchar_t* fileName, int horizontalAlign,
                   int verticalAlign, bool maintainAspectRatio, bool maintainRealSize,
                   const wchar_t* elementName) {
    XCViewDomSink sink(parent);
    return describeImage(sink, imageId, fileName, horizontalAlign, verticalAlign, maintainAspectRatio,
                         maintainRealSize, elementName);
}

bool writeImageText(XCHttpResponse& stream, const wchar_t* imageId, const wchar_t* fileName,
                    int horizontalAlign, int verticalAlign, bool maintainAspectRatio, bool maintainRealSize,
                    const char* elementName) {
    XCViewTextSink sink(&stream);
    XCWString name(elementName ? elementName : "");
    return describeImage(sink, imageId, fileName, horizontalAlign, verticalAlign, maintainAspectRatio,
                         maintainRealSize, name.data());
}

void writeTextElement(XCHttpResponse& stream, const char* name, const char* text) {
    XCWString wide;
    utf8ToWide(wide, XCString(text ? text : ""));
    writeTextElementW(stream, name, wide.data());
}

void writeTextElementW(XCHttpResponse& stream, const char* name, const wchar_t* text) {
    XCViewTextSink sink(&stream);
    XCWString wideName(name ? name : "");
    sink.leaf(wideName.data(), text);
}

#include "http/query/EditorQuerySupport.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "drivers/framework/XCSortSupport.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const XCHttpServiceHooks* editorHooks() {
    return XCHttpServiceHooks::getInstance();
}

} // namespace

XCWString editorCfgPath() {
    return editorHooks() == nullptr ? XCWString() : editorHooks()->getCfgPath();
}

XCWString editorDataPath() {
    return editorHooks() == nullptr ? XCWString() : editorHooks()->getDataPath();
}

XCWString editorImagesPath() {
    return editorHooks() == nullptr ? XCWString() : editorHooks()->getImagesPath();
}

XCWString editorTempPath() {
    return editorHooks() == nullptr ? XCWString() : editorHooks()->getTempPath();
}

XCGuid editorResourceGuid(int kind) {
    XCGuid guid = XCGuid::nullGuid();
    const XCString text = editorHooks() == nullptr ? XCString() : editorHooks()->getResourceGuid(kind);
    if (text.length() > 0) {
        XCWString wide;
        utf8ToWide(wide, text);
        guid.parse(wide);
    }
    return guid;
}

void writeEditorGuidPair(XCProcessHttpRequest& request, int kind) {
    const XCGuid guid = editorResourceGuid(kind);
    request.writeGuidElement("id", guid);
    request.writeGuidElement("idEngine", guid);
}

bool writeEditorOkHeader(XCProcessHttpRequest& request, bool noCache) {
    int flags = request.getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                             : XCHttpResponse::FlagChunked;
    if (noCache)
        flags |= XCHttpResponse::FlagNoCache;
    return request.getResponse()->writeHeader(200, flags);
}

int answerEditorStatus(XCProcessHttpRequest& request, int status) {
    request.getResponse()->writeHeader(status, 0);
    return request.finish();
}

bool isPlainNamePart(const XCWString& text) {
    if (text.length() == 0)
        return false;
    for (const wchar_t* p = text.data(); p < text.data() + text.length(); ++p) {
        const wchar_t c = *p;
        if (c < 0x20 || c == 0x7f || c == L'/' || c == L'*' || c == L'?' || c == L'[')
            return false;
    }
    return true;
}

void sortNoCase(std::vector<XCWString>& texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const XCWString& a, const XCWString& b) {
        return XCSortSupport::lessNoCase(a.data(), b.data());
    });
}

int endEditorProgressAnswer(XCProcessHttpRequest& request, XCHttpTaskProgress& progress,
                            const XmlNode* result, bool announceLength) {
    progress.stop();
    XCHttpResponse* response = request.getResponse();
    if (result != nullptr) {
        XCString text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
        XCString element;
        result->writeTo(element);
        text.append(element);
        response->beginMultipartPart(announceLength ? text.length() : 0);
        response->write(text.data(), text.length());
    }
    response->endMultipart();
    return request.finish();
}

XCWString editorLanguageText(int textId) {
    XCWString text;
    getLanguageString(textId, text);
    return text;
}

bool readEditorTextFile(const XCWString& path, XCWString& out) {
    out = L"";
    FILE* file = fopenW(path, XCWString(L"rb"));
    if (file == nullptr)
        return false;
    std::string bytes;
    char buffer[0x8000];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!ok)
        return false;
    utf8ToWideN(out, bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

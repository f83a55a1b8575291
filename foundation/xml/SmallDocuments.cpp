#include "foundation/xml/SmallDocuments.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

struct UserParameter {
    const wchar_t* type;
    int textId;
    int maxElements;
    bool visible;
};

const UserParameter kUserParameters[] = {
    {L"NAME", 901, 1, true},      {L"DESCRIPTION", 284, 1, true},    {L"MAIL", 36227, 2, true},
    {L"PHONE", 36228, 2, true},   {L"PHONEGSM", 36229, 2, true},     {L"NIF", 36230, 1, true},
    {L"ADDRESS", 36231, 1, true}, {L"ORGANIZATION", 36232, 1, true}, {L"POSITION", 36233, 1, true},
    {L"TAGID", 35194, 10, false}, {L"TAGNAME", 36234, 10, false},
};

const wchar_t* const kHeaderChildren[] = {L"device", L"company", L"version", L"datetime"};

} // namespace

int buildUsersParametersXml(XmlDocument& document) {
    XmlNode* parameters = document.createRoot(L"users")->addChild(L"parameters");
    for (const UserParameter& row : kUserParameters) {
        XmlNode* param = parameters->addChild(L"param");
        param->addChild(L"type")->setText(row.type);
        param->addChild(L"textId")->setTextInt(row.textId);
        param->addChild(L"maxElements")->setTextInt(row.maxElements);
        param->addChild(L"visible")->setTextBool(row.visible);
    }
    return 1;
}

bool parseExportHeader(XmlDocument& document, const XCString& text) {
    XmlNode* root = document.createRoot(L"deviceId");
    if (text.isEmpty())
        return false;
    const char* p = text.data();
    const int32_t length = text.length();
    int32_t lineStart = 0;
    int lineNumber = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (p[i] != '\n')
            continue;
        XCWString line;
        utf8ToWideN(line, p + lineStart, i - lineStart);
        const wchar_t* name = lineNumber < 4 ? kHeaderChildren[lineNumber] : line.data();
        root->addChild(name)->setText(line);
        ++lineNumber;
        lineStart = i + 1;
    }
    return true;
}

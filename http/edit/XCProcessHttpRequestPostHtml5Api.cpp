/*
 * Answers strings.json by checking the system right, reading the body as JSON and handing the
 * language code and a set of text ids to the shared writers. The order matters: a client without
 * the right gets its answer before the body is looked at. Parse failures stay recorded in the base
 * class, so a later answerStatus(400) can say why the body was refused.
 */
#include "http/edit/XCProcessHttpRequestPostHtml5Api.h"

#include <cstring>
#include <set>
#include <string>

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCLanguageStringsAnswer.h"
#include "http/wire/XCHttpRequestHeader.h"

XCProcessHttpRequest* XCProcessHttpRequestPostHtml5Api::create() {
    return new XCProcessHttpRequestPostHtml5Api();
}

int XCProcessHttpRequestPostHtml5Api::process() {
    if (!isBound())
        return 0;
    if (matchesRequest(getPath(), "strings.json"))
        return answerStrings();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPostHtml5Api::answerStrings() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    JsonDocument json;
    bool parsed = false;
    if (getBody() != nullptr && getBodyLength() > 0) {
        const std::string raw(getBody(), static_cast<size_t>(getBodyLength()));
        // Only a body without an inner zero byte is decoded, since the decoder takes zero-ended
        // text. Otherwise parseJsonBody reads the raw body itself, finds the zero and records that
        // as the reason; an empty body gets its reason the same way.
        if (std::strlen(raw.c_str()) == raw.size()) {
            XCString decoded;
            urlDecode(decoded, XCString(raw.c_str()));
            parsed = parseJsonBody(json, decoded.data());
        } else {
            parsed = parseJsonBody(json);
        }
    } else {
        parsed = parseJsonBody(json);
    }
    const JsonValue* lng = parsed ? json.getRoot()->findByPath(L"lng") : nullptr;
    if (lng == nullptr || lng->getKind() != JsonValue::KindString || lng->getString().isEmpty())
        return answerStatus(400);
    XCWString code = lng->getString();
    std::set<int> ids;
    const JsonValue* list = json.getRoot()->findByPath(L"ids");
    if (list != nullptr && list->getKind() == JsonValue::KindArray) {
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            if ((*it)->getKind() != JsonValue::KindString)
                continue;
            const XCWString& text = (*it)->getString();
            if (text.find(L"IDS_") != 0)
                continue;
            // The leading digits behind the prefix; none reads as 0.
            long id = 0;
            // "IDS_12ab" gives 12. The limit is tested before each digit is added, so id never
            // exceeds 1000000009 and fits an int; "IDS_1234567890" stops at 123456789.
            for (int32_t i = 4; i < text.length(); ++i) {
                const wchar_t c = text.at(static_cast<uint32_t>(i));
                if (c < L'0' || c > L'9' || id > 100000000L)
                    break;
                id = id * 10 + (c - L'0');
            }
            ids.insert(static_cast<int>(id));
        }
    }
    if (ids.empty())
        return writeEmptyLanguageStringsJson(*this);
    return writeLanguageStringsJson(*this, code, ids);
}

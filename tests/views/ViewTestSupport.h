#pragma once

#include <string>

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpResponse.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"

// A response that keeps the body bytes it is given.
class ViewCapturedResponse : public XCHttpResponse {
public:
    bool write(const void* bytes, int length) override {
        if (length > 0)
            body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    std::string body;
};

// Both forms of one writer, each inside a "doc" element: the DOM form
// serialised by the document, the text form as streamed.
struct ViewBothForms {
    std::string dom;
    std::string text;
};

template <class DomWriter, class TextWriter>
ViewBothForms viewBothForms(DomWriter domWriter, TextWriter textWriter) {
    ViewBothForms out;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    domWriter(root);
    XCString serialised;
    document.toString(serialised, false);
    out.dom.assign(serialised.data(), static_cast<size_t>(serialised.length()));
    ViewCapturedResponse response;
    textWriter(response);
    out.text = "<doc>" + response.body + "</doc>";
    return out;
}

// xmllint as the independent reader: the canonical form of a document, or
// "<not well-formed>" when xmllint refuses it.
inline std::string viewCanonical(const std::string& xml) {
    ProgramResult result = runProgram({"/usr/bin/xmllint", "--c14n", "-"}, xml);
    if (!result.started)
        return "<xmllint did not start>";
    if (result.exitCode != 0)
        return "<not well-formed>";
    return result.output;
}

// xmllint --xpath on a document: the text of the expression's result.
inline std::string viewXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

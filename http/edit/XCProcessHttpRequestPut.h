#pragma once

#include "http/server/XCProcessHttpRequest.h"

class XmlDocument;

// The base of the PUT and POST services that read an XML body.
class XCProcessHttpRequestPut : public XCProcessHttpRequest {
public:
    XCProcessHttpRequestPut() = default;
    ~XCProcessHttpRequestPut() override = default;

    int process() override = 0;

    // False, document untouched, for an empty body; otherwise whether the
    // body parses (UTF-8 XML) into the document.
    bool parseBody(XmlDocument& document);
};

#include "http/edit/XCProcessHttpRequestPut.h"

#include "foundation/xml/XmlDocument.h"

bool XCProcessHttpRequestPut::parseBody(XmlDocument& document) {
    if (getBodyLength() <= 0 || getBody() == nullptr)
        return false;
    return document.parse(getBody());
}

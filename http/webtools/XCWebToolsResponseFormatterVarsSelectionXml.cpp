/*
 * Lets the driver's callback build the selection dialog and sends the resulting XML tree
 * unconverted. writeSelection writes the status and the body, and end finishes the answer
 * afterwards; writeVarsSelection makes the two calls in that order once the request has passed its
 * checks.
 */
#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionXml.h"

#include "foundation/xml/XmlDocument.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/DriverTable.h"

void XCWebToolsResponseFormatterVarsSelectionXml::writeSelection(XCDriver* driver,
                                                                 const SelectionTypeSet& selection,
                                                                 const XCDriverLayoutMetrics& metrics,
                                                                 const XCWString& id) {
    XmlDocument document;
    const int built = callVarsSelectionCallback(driver, document, selection, &metrics, id.data());
    // The failure value is tested before the general check for an empty result, so that a failed
    // callback gives 500 and not the answer for a missing dialog.
    if (built == kViewCallbackFailed) {
        request().getResponse()->writeHeader(500, 0);
        return;
    }
    if (!built || document.getRoot() == nullptr) {
        writeNoSelection(driver, id);
        return;
    }
    // The answer is marked as not to be cached, and is sent chunked when the client does not
    // accept deflate.
    const int flags = XCHttpResponse::FlagNoCache |
                      (request().getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                      : XCHttpResponse::FlagChunked);
    request().getResponse()->writeHeader(200, flags);
    request().writeXmlNode(document.getRoot(), true);
}

int XCWebToolsResponseFormatterVarsSelectionXml::end() {
    return request().finish();
}

int writeVarsSelectionXml(XCProcessHttpRequest& request) {
    XCWebToolsResponseFormatterVarsSelectionXml formatter(request);
    return writeVarsSelection(request, formatter);
}

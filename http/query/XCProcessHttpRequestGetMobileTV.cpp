/*
 * Answers two known names with a bare 501 and leaves other paths to the base class; an unbound
 * request returns 0 before anything is written.
 */
#include "http/query/XCProcessHttpRequestGetMobileTV.h"

#include "http/wire/XCHttpResponse.h"

XCProcessHttpRequest* XCProcessHttpRequestGetMobileTV::create() {
    return new XCProcessHttpRequestGetMobileTV();
}

int XCProcessHttpRequestGetMobileTV::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "values.xml") || matchesRequest(path, "records.xml")) {
        getResponse()->writeHeader(501, 0);
        return finish();
    }
    return XCProcessHttpRequest::process();
}

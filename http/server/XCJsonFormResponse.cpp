/*
 * Passes a document builder's head, bytes and runs on to one request, which must outlive this
 * object.
 */
#include "http/server/XCJsonFormResponse.h"

#include "http/server/XCProcessHttpRequest.h"

bool XCJsonFormResponse::writeHeader(int status, int flags, ...) {
    XCHttpResponse* response = m_request.getResponse();
    return response != nullptr && response->writeHeader(status, flags);
}

// Without a response this reports success, while writeHeader reports failure.
bool XCJsonFormResponse::write(const void* bytes, int length) {
    m_request.writeRawBytes(static_cast<const char*>(bytes), length);
    XCHttpResponse* response = m_request.getResponse();
    return response == nullptr || !response->hasFailed();
}

void XCJsonFormResponse::beginRun(const char* name, int items) {
    m_request.beginJsonRun(name, items);
}

#include "http/server/dispatchHttpRequest.h"

#include <cstring>

#include "engine/XCEngineLock.h"
#include "http/server/XCHttpRequestHeader.h"
#include "http/server/XCHttpResponse.h"

namespace {

int answerPlain(XCSocket& socket, int status, const char* text) {
    XCHttpResponse response(socket);
    response.setContentType(XCString("text/plain"));
    const int length = static_cast<int>(std::strlen(text));
    if (!response.writeHeader(status, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength, length))
        return 0;
    response.writeText(text, length);
    return response.finish();
}

} // namespace

int dispatchHttpRequest(XCSocket& socket, XCHttpRequestHeader& head) {
    XCEngineLock* lock = XCEngineLock::getInstance();
    if (lock != nullptr && lock->isBusy())
        return answerPlain(socket, 503, "Service Unavailable\n");
    return answerPlain(socket, 404, "Not Found\n");
}

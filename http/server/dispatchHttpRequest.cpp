#include "http/server/dispatchHttpRequest.h"

#include <cstring>

#include "engine/XCEngineLock.h"
#include "engine/XCSecurityManager.h"
#include "engine/XCSecurityResource.h"
#include "http/server/XCHttpRequestHeader.h"
#include "http/server/XCHttpResponse.h"

namespace {

const char* const kAccessPath = "/access.xml";

int answerPlain(XCHttpResponse& response, int status, const char* type, const char* text) {
    response.setContentType(XCString(type));
    const int length = static_cast<int>(std::strlen(text));
    if (!response.writeHeader(status, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength, length))
        return 0;
    response.writeText(text, length);
    return response.finish();
}

// The path without its query.
bool isPath(const XCString& target, const char* path) {
    const size_t length = std::strlen(path);
    return std::strncmp(target.data(), path, length) == 0 && (target.data()[length] == '\0' ||
                                                               target.data()[length] == '?');
}

} // namespace

int dispatchHttpRequest(XCSocket& socket, XCHttpRequestHeader& head) {
    XCHttpResponse response(socket);
    XCEngineLock* lock = XCEngineLock::getInstance();
    if (lock != nullptr && lock->isBusy())
        return answerPlain(response, 503, "text/plain", "Service Unavailable\n");
    if (!authorizeRequest(XCSecurityResource::KindSystem, L"SYSTEM", head, response, nullptr, false))
        return response.finish();
    if (isPath(head.getPath(), kAccessPath))
        return answerPlain(response, 200, "text/xml", "<access/>");
    return answerPlain(response, 404, "text/plain", "Not Found\n");
}

#pragma once

#include "http/wire/XCHttpResponse.h"

class XCProcessHttpRequest;

// What a document builder writes for a request: its head goes to the
// request's response, its XML through the request's own writer (so in JSON
// mode to the JSON form as it comes, with the runs it announces; else
// straight to the response).
class XCJsonFormResponse : public XCHttpResponse {
public:
    explicit XCJsonFormResponse(XCProcessHttpRequest& request) : m_request(request) {}
    // The head with the status and flags given (further head lines are not
    // carried).
    bool writeHeader(int status, int flags, ...) override;
    bool write(const void* bytes, int length) override;
    void beginRun(const char* name, int items = -1) override;

private:
    XCProcessHttpRequest& m_request;
};

#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// An HTTPS client that can be installed into an HTTP device driver
// (XCDriverDeviceBaseHttp::setHttpsClient) or made per call by its factory;
// this program carries none of its own. Texts are wide; the results of the
// requests are HTTP statuses. A failed connect throws.
class IHttpsClient {
public:
    // The owner deletes an installed client through this interface.
    virtual ~IHttpsClient() = default;

    virtual void connect(const XCWString& host, uint16_t port) = 0;
    virtual void disconnect() = 0;
    // Non-zero while connected.
    virtual int isConnected() = 0;
    virtual int get(const XCWString& uri, const XCWString& user, const XCWString& password,
                    XCWString& answer) = 0;
    virtual int put(const XCWString& uri, const XCWString& payload, const XCWString& user,
                    const XCWString& password) = 0;
    virtual int post(const XCWString& uri, const XCWString& payload, const XCWString& user,
                     const XCWString& password) = 0;
    // Called once on every client a factory made, before connect.
    virtual void prepare() = 0;
};

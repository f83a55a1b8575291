#pragma once

#include <memory>

#include "http/server/XCHttpServiceHooks.h"

// The engine's services as the graph builder sees them in a test: the
// local variant when asked, and one picture, of the given name, as base64.
class GraphTestHooks : public XCHttpServiceHooks {
public:
    bool local = false;
    const wchar_t* image = nullptr;

    bool isEngineBusy() const override { return false; }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return XCWString(); }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader&,
                                                          const char*) const override {
        return nullptr;
    }
    bool isSecurityEnabled() const override { return false; }
    bool authorizeRequest(int, const wchar_t*, const XCHttpRequestHeader&, XCHttpResponse&,
                          const char*) const override {
        return true;
    }
    bool checkResourceAccess(int, const wchar_t*, const XCHttpRequestHeader&, const char*) const override {
        return true;
    }
    bool loadImageAsBase64(XCString& out, const XCWString& name) const override {
        if (image == nullptr || !name.equals(image))
            return false;
        out = XCString("QkFDSw==");
        return true;
    }
    bool isLocalVariant() const override { return local; }
};

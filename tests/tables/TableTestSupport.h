/*
 * Stands in for the two server-side ends of a table request, so that a test can run without a live
 * server. One class answers the service's questions with constants and a fixed data path; the
 * other collects the written bytes in memory, where the test reads them afterwards.
 */
#pragma once

#include <memory>
#include <string>

#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "support/TestText.h"

// The service hooks of the table tests: everything allowed, no images, and
// the data folder given (with its trailing "/").
class TableDataHooks : public XCHttpServiceHooks {
public:
    // The slash is appended unconditionally, so pass the folder without one: "/tmp/t" is kept as
    // "/tmp/t/", but "/tmp/t/" would become "/tmp/t//".
    explicit TableDataHooks(const std::string& folder) : m_folder(xw(folder + "/")) {}
    bool isEngineBusy() const override { return false; }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return XCWString(); }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader&,
                                                          const char*) const override {
        // No user is ever attached to a request; access does not depend on one, since the checks
        // below return true regardless.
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
    bool loadImageAsBase64(XCString&, const XCWString&) const override { return false; }
    XCWString getDataPath() const override { return m_folder; }

private:
    XCWString m_folder;
};

// Keeps what a table writes.
class TableAnswerCapture : public XCHttpResponse {
public:
    bool write(const void* bytes, int length) override {
        // A zero or negative length adds nothing yet still counts as success; without this test,
        // -1 would turn into a huge size_t.
        if (length > 0)
            body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    // Grows with each write and is not cleared here, so two answers sent to one object end up
    // joined.
    std::string body;
};

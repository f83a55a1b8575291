// The HTTP server's calls into the engine go through XCHttpServiceHooks:
// what the server does with an installed set of hooks, and that without one
// it grants nothing.
#include "http/server/XCHttpServiceHooks.h"

#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A user granted exactly the device "DEV-1".
class HooksTestUser : public XCHttpRequestUser {
public:
    bool grants(int32_t kind, const wchar_t* id) const override {
        return kind == XCSecurityResourceKinds::KindDevice && std::wcscmp(id, L"DEV-1") == 0;
    }
    const XCWString& getName() const override { return m_name; }
    const XCWString& getPassword() const override { return m_password; }

private:
    XCWString m_name{L"dev-user"};
    XCWString m_password{L"dev-secret"};
};

// Hooks whose answers the tests set; the access checks note what they were
// asked.
class ScriptedHooks : public XCHttpServiceHooks {
public:
    bool busy = false;
    bool securityOn = true;
    bool editionGranted = false;
    XCWString startPath;
    std::vector<int> checkedKinds;

    bool isEngineBusy() const override { return busy; }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return startPath; }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader& head,
                                                          const char*) const override {
        if (head.getAuthorization().getUsername().isEmpty())
            return nullptr;
        return std::make_shared<HooksTestUser>();
    }
    bool isSecurityEnabled() const override { return securityOn; }
    bool authorizeRequest(int, const wchar_t*, const XCHttpRequestHeader&, XCHttpResponse&,
                          const char*) const override {
        return true;
    }
    bool checkResourceAccess(int kind, const wchar_t*, const XCHttpRequestHeader&,
                             const char*) const override {
        const_cast<ScriptedHooks*>(this)->checkedKinds.push_back(kind);
        return editionGranted;
    }
    bool loadImageAsBase64(XCString&, const XCWString&) const override { return false; }
};

// A handler that notes the silent rights as "T"/"F" letters.
class RightsLettersHandler : public XCProcessHttpRequest {
public:
    std::string letters;
    bool accessChecked = false;
    int process() override {
        const auto add = [this](bool right) { letters += right ? 'T' : 'F'; };
        // The one rule of what a user sees: the device right of the name or
        // the id of a visible device; never of a hidden one, and never
        // through hasRight.
        const XCWString other(L"OTHER");
        add(seesDevice(XCWString(L"DEV-1"), other, true));
        add(seesDevice(XCWString(L"DEV-2"), other, true));
        add(seesDevice(other, XCWString(L"DEV-1"), true));
        add(seesDevice(XCWString(L"DEV-1"), other, false));
        add(hasRight(XCSecurityResourceKinds::KindDevice, L"DEV-1"));
        add(hasRight(XCSecurityResourceKinds::KindEdition, L"EDITION"));
        accessChecked = requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM");
        return finish();
    }
};

// Lets the handler prepare and process a GET of the rights page (with a Digest
// user name when user is not empty) and returns the status line sent.
std::string runRightsHandler(RightsLettersHandler& handler, const std::string& user) {
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return std::string();
    }
    std::string text = "GET /services/system/rights.xml HTTP/1.1\r\nHost: x\r\n";
    if (!user.empty())
        text +=
            "Authorization: Digest username=\"" + user + "\", realm=\"Telvaro\", nonce=\"n\", uri=\"/\"\r\n";
    text += "\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    {
        XCHttpResponse response(serverEnd);
        EXPECT_EQ(handler.prepare(head, response, XCString("rights.xml"), &serverEnd), 200);
        handler.process();
    }
    serverEnd.close();
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 2000));
    return answers.empty() ? std::string() : answers[0].statusLine;
}

// Dispatches a request line to an empty service map and returns the answer.
httptest::Answer dispatchWithHooks(const std::string& requestLine) {
    const XCHttpServiceMap services;
    return httptest::dispatchExchange(requestLine + "\r\nHost: x\r\n\r\n", std::string(), services);
}

} // namespace

TEST(XCHttpServiceHooks, WithoutHooksNoRightIsGrantedAndAccessIsRefused) {
    ASSERT_EQ(XCHttpServiceHooks::getInstance(), nullptr);
    RightsLettersHandler handler;
    const std::string status = runRightsHandler(handler, "operator");
    EXPECT_EQ(handler.letters, "FFFFFF");
    EXPECT_FALSE(handler.accessChecked);
    EXPECT_NE(status.find(" 403"), std::string::npos) << status;
}

TEST(XCHttpServiceHooks, RightsComeFromTheAuthenticatedUserAndTheSecuritySwitch) {
    ScriptedHooks hooks;
    {
        RightsLettersHandler handler;
        runRightsHandler(handler, "operator");
        EXPECT_EQ(handler.letters, "TFTFFF");
        EXPECT_TRUE(handler.accessChecked);
        // The editing area is asked of the engine, never of the user.
        EXPECT_EQ(hooks.checkedKinds, std::vector<int>{XCSecurityResourceKinds::KindEdition});
    }
    {
        RightsLettersHandler handler;
        runRightsHandler(handler, "");
        EXPECT_EQ(handler.letters, "FFFFFF");
    }
    hooks.securityOn = false;
    hooks.editionGranted = true;
    {
        RightsLettersHandler handler;
        runRightsHandler(handler, "");
        EXPECT_EQ(handler.letters, "TTTFFT");
    }
}

TEST(XCHttpServiceHooks, DispatchAsksTheHooksForTheBusyEngineAndTheStartPage) {
    ScriptedHooks hooks;
    EXPECT_EQ(dispatchWithHooks("GET / HTTP/1.1").header("Location"), "/html5/index.html");
    hooks.startPath = XCWString(L"custom/start.html");
    EXPECT_EQ(dispatchWithHooks("GET / HTTP/1.1").header("Location"), "/custom/start.html");
    // The older client's start page still leads to the browser client.
    hooks.startPath = XCWString(L"html/index.html");
    EXPECT_EQ(dispatchWithHooks("GET / HTTP/1.1").header("Location"), "/html5/index.html");
    hooks.busy = true;
    const httptest::Answer busy = dispatchWithHooks("GET / HTTP/1.1");
    EXPECT_NE(busy.statusLine.find(" 503"), std::string::npos) << busy.statusLine;
    EXPECT_EQ(busy.header("Location"), "");
}

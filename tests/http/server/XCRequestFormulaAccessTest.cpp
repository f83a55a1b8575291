// A formula that arrives with a request reads only the variables of the
// devices its user has the right to see.
#include "http/server/XCRequestFormulaAccess.h"

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "formulas/XCEvaluator.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

namespace {

// A user granted the device "DEV-1" alone.
class FormulaRightsUser : public XCHttpRequestUser {
public:
    bool grants(int32_t kind, const wchar_t* id) const override {
        // Both tests must hold: another resource kind is refused even for DEV-1, and the id is
        // compared exactly, case included, so "dev-1" would be refused.
        return kind == XCSecurityResourceKinds::KindDevice && std::wcscmp(id, L"DEV-1") == 0;
    }
    const XCWString& getName() const override { return name; }
    const XCWString& getPassword() const override { return password; }

private:
    XCWString name = XCWString(L"ana");
    XCWString password = XCWString(L"secret");
};

class FormulaRightsHooks : public XCHttpServiceHooks {
public:
    // Read on each isSecurityEnabled call, so the test can switch access control off between two
    // requests on the same object.
    bool securityOn = true;
    bool isEngineBusy() const override { return false; }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return XCWString(); }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader&,
                                                          const char*) const override {
        // The header is not looked at: a request naming "operator" still gets this user, whose
        // name is "ana".
        return std::make_shared<FormulaRightsUser>();
    }
    bool isSecurityEnabled() const override { return securityOn; }
    bool authorizeRequest(int, const wchar_t*, const XCHttpRequestHeader&, XCHttpResponse&,
                          const char*) const override {
        return true;
    }
    bool checkResourceAccess(int, const wchar_t*, const XCHttpRequestHeader&, const char*) const override {
        // Refuses everything, so a formula that is allowed to read DEV-1 cannot owe it to this
        // hook.
        return false;
    }
    bool loadImageAsBase64(XCString&, const XCWString&) const override { return false; }
};

// Evaluates its formulas with the request's user.
class FormulaReadingHandler : public XCProcessHttpRequest {
public:
    std::vector<std::wstring> formulas;
    std::vector<int> codes;
    int process() override {
        // Declared outside the loop because each evaluator is given its address and must not
        // outlive it.
        XCRequestFormulaAccess access(*this);
        for (const std::wstring& text : formulas) {
            XCEvaluator evaluator{XCWString(text.c_str())};
            evaluator.getPolaca().setReadAccess(&access);
            double value = 0;
            int kind = 0;
            // One code is kept per formula, in order: -1 if it does not compile, otherwise what
            // evaluateDouble returns. The computed value is dropped.
            codes.push_back(evaluator.compile() == -1 ? -1
                                                      : evaluator.getPolaca().evaluateDouble(value, kind));
        }
        return finish();
    }
};

// Runs the formulas inside one request over a loopback pair and returns their codes. Without a
// connection the result is empty, which also fails the caller's comparison.
std::vector<int> evaluateForRequest(const std::vector<std::wstring>& formulas) {
    FormulaReadingHandler handler;
    handler.formulas = formulas;
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return {};
    }
    const std::string text =
        "GET /services/user/values.xml HTTP/1.1\r\nHost: x\r\n"
        "Authorization: Digest username=\"operator\", realm=\"Telvaro\", nonce=\"n\", uri=\"/\"\r\n"
        "\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    {
        // The response is built on serverEnd, so this scope ends its life before the socket is
        // closed.
        XCHttpResponse response(serverEnd);
        EXPECT_EQ(handler.prepare(head, response, XCString("values.xml"), &serverEnd), 200);
        handler.process();
    }
    // Closing this end first lets the read below reach the end of the stream instead of waiting
    // out its 2000.
    serverEnd.close();
    httptest::readUntilClosed(clientEnd.getHandle(), 2000);
    return handler.codes;
}

} // namespace

TEST(XCRequestFormulaAccess, FormulasReadOnlyWhatTheUserMaySee) {
    TestDriver granted{L"DEV-1", L"G-1"};
    TestDriver other{L"DEV-2", L"O-1"};
    // Both drivers are set up alike, so the user's right is what tells them apart.
    for (TestDriver* driver : {&granted, &other}) {
        driver->findVariableByCode(kCodeV1)->setFlagBits(2, -1);
        setValue(*driver, kCodeV1, 3.0);
        driver->registerName();
    }
    FormulaRightsHooks hooks;
    // 0 is a formula that was evaluated, 1 one that was refused. The third mixes a granted and an
    // ungranted variable, and the one ungranted is enough to refuse it; "1+1" reads no variable
    // and needs no right.
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}),
              evaluateForRequest({L"[DEV-1.V1]*2", L"[DEV-2.V1]", L"[DEV-1.V1]+[O-1.V1]", L"1+1"}));
    // With access control off every variable is read.
    hooks.securityOn = false;
    // The same two formulas gave 1 above, so those refusals came from the rights and not from a
    // device or name that could not be found.
    EXPECT_EQ((std::vector<int>{0, 0}), evaluateForRequest({L"[DEV-2.V1]", L"[DEV-1.V1]+[O-1.V1]"}));
}

// The user service's direct forcing and the values reset on test drivers:
// values are formulas read with the user's rights, the right is the one of
// the device a reference binds to, and a value that cannot be forced
// refuses the request before anything is forced. The devices service's
// forcing through its command bus: what its checks answer.
#include "http/edit/XCHttpCommandBusFactory.h"
#include "http/edit/XCProcessHttpRequestPutDevices.h"
#include "http/edit/XCProcessHttpRequestPutUser.h"
#include "http/edit/XCProcessHttpRequestPutValues.h"

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "http/server/HttpTestSupport.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace {

// The user may see and force "DEV-1" (id "G-1" names the same driver);
// "DEV-2" may only be seen.
class ForceRightsUser : public XCHttpRequestUser {
public:
    bool grants(int32_t kind, const wchar_t* id) const override {
        const bool one = std::wcscmp(id, L"DEV-1") == 0 || std::wcscmp(id, L"G-1") == 0;
        if (kind == XCSecurityResourceKinds::KindDevice)
            return one || std::wcscmp(id, L"DEV-2") == 0;
        if (kind == XCSecurityResourceKinds::KindDeviceForce)
            return one;
        return kind == XCSecurityResourceKinds::KindSystem;
    }
    const XCWString& getName() const override { return name; }
    const XCWString& getPassword() const override { return password; }

private:
    XCWString name = XCWString(L"ana");
    XCWString password = XCWString(L"secret");
};

class ForceRightsHooks : public XCHttpServiceHooks {
public:
    bool isEngineBusy() const override { return false; }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return XCWString(); }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader&,
                                                          const char*) const override {
        return std::make_shared<ForceRightsUser>();
    }
    bool isSecurityEnabled() const override { return true; }
    bool authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader&, XCHttpResponse& response,
                          const char*) const override {
        if (ForceRightsUser().grants(kind, id))
            return true;
        response.writeHeader(403, 0);
        return false;
    }
    bool checkResourceAccess(int, const wchar_t*, const XCHttpRequestHeader&, const char*) const override {
        return false;
    }
    bool loadImageAsBase64(XCString&, const XCWString&) const override { return false; }
};

// Sends the PUT with its body to the handler and gives the answer's status.
int forceRightsPut(XCProcessHttpRequest& handler, const std::string& target, const std::string& body) {
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return 0;
    }
    const std::string text = "PUT " + target +
                             " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    std::thread sender([&] { httptest::sendAll(clientEnd.getHandle(), body); });
    {
        XCHttpResponse response(serverEnd);
        XCString path;
        path.assignTail(head.getPath(), head.getPath().find("/", 10) + 1);
        if (handler.prepare(head, response, path, &serverEnd) == 200)
            handler.process();
    }
    sender.join();
    serverEnd.close();
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 2000));
    if (answers.empty())
        return 0;
    return std::atoi(answers[0].statusLine.c_str() + 9);
}

std::string forceBody(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& root = "forceVariables") {
    std::string out = "<" + root + ">";
    for (const auto& e : entries)
        out += "<forceVar><forceName>" + e.first + "</forceName><forceValue>" + e.second +
               "</forceValue></forceVar>";
    return out + "</" + root + ">";
}

// The forced value of the variable, or -1 when none is pending.
double forcedOf(XCDriver& driver, uint32_t code) {
    XCVSVariable* variable = driver.findVariableByCode(code);
    double out = -1;
    if (variable->hasForcedValue())
        variable->getForcedDouble(out);
    return out;
}

class UserValuesServices : public ::testing::Test {
protected:
    void SetUp() override {
        for (TestDriver* driver : {&one, &two, &three}) {
            driver->findVariableByCode(kCodeV1)->setFlagBits(2, -1);
            setValue(*driver, kCodeV1, 3.0);
            driver->registerName();
        }
    }
    TestDriver one{L"DEV-1", L"G-1"};
    TestDriver two{L"DEV-2", L"G-2"};
    TestDriver three{L"DEV-3", L"G-3"};
    ForceRightsHooks hooks;
};

} // namespace

TEST_F(UserValuesServices, ForcedValuesAreFormulasReadWithTheUsersRights) {
    struct Case {
        const char* target;
        std::string body;
        int status;
        double forcedOne;
        double forcedTwo;
    } const cases[] = {
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "2*3"}}), 204, 6, -1},
        {"?id=DEV-1", forceBody({{"[DEV-1.FORCEABLE]", "[DEV-1.V1]*2"}}), 204, 6, -1},
        // A formula reads the devices the user may see, and no other.
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "[DEV-2.V1]+1"}}), 204, 4, -1},
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "[DEV-3.V1]+1"}}), 400, -1, -1},
        // Nothing usable for a number: the request is refused, nothing is
        // forced, not even the entry before it.
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "7"}, {"DEV-1.FORCEABLE", "on"}}), 400, -1, -1},
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "1/0"}}), 400, -1, -1},
        // A name of another device or of another case refuses the request,
        // and nothing of it is forced; one without a value is passed over.
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "5"}, {"DEV-2.FORCEABLE", "5"}}), 400, -1, -1},
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "5"}, {"dev-1.FORCEABLE", "5"}}), 400, -1, -1},
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", ""}}), 204, -1, -1},
        // The right of the device the reference binds to: "G-2" is DEV-2,
        // which the user may not force.
        {"?id=G-2", forceBody({{"G-2.FORCEABLE", "5"}}), 403, -1, -1},
        {"?id=DEV-1", forceBody({{"DEV-1.FORCEABLE", "5"}}, "forceVariable"), 400, -1, -1},
        {"?id=DEV-1", "<forceVariables>", 400, -1, -1},
        {"?id=Nope", forceBody({{"Nope.FORCEABLE", "5"}}), 404, -1, -1},
        {"", forceBody({{"DEV-1.FORCEABLE", "5"}}), 404, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.body);
        for (TestDriver* driver : {&one, &two})
            driver->findVariableByCode(kCodeForceable)->clearForcedValue();
        XCProcessHttpRequestPutUser handler;
        EXPECT_EQ(
            c.status,
            forceRightsPut(handler, std::string("/services/user/forceVariables.xml") + c.target, c.body));
        EXPECT_EQ(c.forcedOne, forcedOf(one, kCodeForceable));
        EXPECT_EQ(c.forcedTwo, forcedOf(two, kCodeForceable));
    }
}

// A reset needs the right to force every device it names: one refused
// refuses the whole request and nothing is reset, not even the variables of
// a device the user may force. An id that names no variable the user sees
// refuses it as unknown, naming it, and nothing is reset either.
TEST_F(UserValuesServices, ResetNeedsTheForcingRightOfEveryDeviceItNames) {
    XCProcessHttpRequestPutValues handler;
    EXPECT_EQ(403, forceRightsPut(handler, "/services/values/resetValues.xml",
                                  "<resetValues><id>DEV-1.V1</id><id>DEV-2.V1</id></resetValues>"));
    EXPECT_NE(0, one.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_NE(0, two.findVariableByCode(kCodeV1)->getValueStatus());
    for (const char* unknown : {"Nope.V1", "DEV-3.V1", "DEV-1.NOPE"}) {
        SCOPED_TRACE(unknown);
        XCProcessHttpRequestPutValues refused;
        EXPECT_EQ(404, forceRightsPut(refused, "/services/values/resetValues.xml",
                                      std::string("<resetValues><id>DEV-1.V1</id><id>") + unknown +
                                          "</id></resetValues>"));
        EXPECT_NE(0, one.findVariableByCode(kCodeV1)->getValueStatus());
    }
    XCProcessHttpRequestPutValues allowed;
    EXPECT_EQ(204, forceRightsPut(allowed, "/services/values/resetValues.xml",
                                  "<resetValues><id>DEV-1.V1</id></resetValues>"));
    EXPECT_EQ(0, one.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_NE(0, two.findVariableByCode(kCodeV1)->getValueStatus());
    for (const char* bad : {"", "<resetValue><id>DEV-2.V1</id></resetValue>", "<resetValues>"}) {
        SCOPED_TRACE(bad);
        XCProcessHttpRequestPutValues refused;
        EXPECT_EQ(400, forceRightsPut(refused, "/services/values/resetValues.xml", bad));
    }
    EXPECT_NE(0, two.findVariableByCode(kCodeV1)->getValueStatus());
}

namespace {

// A command bus that answers every check as told and records the forcings
// it is given.
class ScriptedBus : public XCHttpCommandBus {
public:
    enum Check { Passes, Busy, RefusedWithReason, Fails };
    ScriptedBus(Check check, std::vector<std::wstring>& forced) : m_check(check), m_forced(forced) {}
    void dispatch(const XCHttpEngineCommand& command) override {
        if (!command.type.equals(L"CheckEngineDeviceVariableValue")) {
            m_forced.push_back(command.variableExpressionUUID.data());
            return;
        }
        switch (m_check) {
        case Passes:
            return;
        case Busy:
            throw XCHttpCommandBusBusy();
        case RefusedWithReason:
            throw Domain::CoreExceptionNS::CoreException(1,
                                                         "The value 9 cannot be forced into DEV-1.FORCEABLE");
        case Fails:
            throw Domain::CoreExceptionNS::CoreException(
                3, "Can't find devicePtr related to received deviceUUID!");
        }
    }

private:
    Check m_check;
    std::vector<std::wstring>& m_forced;
};

} // namespace

// A bus held by another command during the checks is answered 503 (the
// request may be sent again), a refused check 400 naming the variable, and
// in neither case is anything forced.
TEST_F(UserValuesServices, DevicesForcingAnswersABusyBus503AndARefusedCheck400) {
    const struct {
        ScriptedBus::Check check;
        int status;
        bool forces;
    } cases[] = {
        {ScriptedBus::Passes, 204, true},
        {ScriptedBus::Busy, 503, false},
        {ScriptedBus::RefusedWithReason, 400, false},
        {ScriptedBus::Fails, 400, false},
    };
    const std::string body = forceBody({{"[DEV-1.FORCEABLE]", "5"}, {"[DEV-1.V1]", "6"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        std::vector<std::wstring> forced;
        XCProcessHttpRequestPutDevices handler(new ScriptedBus(c.check, forced));
        EXPECT_EQ(c.status, forceRightsPut(handler, "/services/devices/forceVariables.xml?id=DEV-1", body));
        EXPECT_EQ(c.forces ? 2u : 0u, forced.size());
    }
}

// Loop-back calls of the services into the engine's own HTTP server, and the
// JSON writer's output, with curl as the outside client and jq as the JSON
// reader.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "engine/EngineRootFixture.h"
#include "engine/SecurityFiles.h"
#include "engine/XCEngineSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
#include "http/webtools/XCWebToolsLoopback.h"
#include "http/wire/XCHttpResponse.h"
#include "support/RunProgram.h"

namespace {

std::atomic<int> g_innerCalls{0};

// The inner service: answers the name of its user, who must be granted the
// device DEV-1.
class LoopbackInnerHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new LoopbackInnerHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        ++g_innerCalls;
        if (!requireRight(2, L"DEV-1"))
            return finish();
        getResponse()->writeHeader(200, 3);
        writeElementWide("who", getUser() ? getUser()->getName().data() : L"-");
        return finish();
    }
};

// The outer service: calls the inner one over the loop-back interface as
// its own request's user and answers the status it got.
class LoopbackOuterHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new LoopbackOuterHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        if (!requireRight(2, L"DEV-1"))
            return finish();
        XmlDocument answer;
        XCWebToolsLoopback loopback;
        const int status = loopback.getXml(L"/services/inner/who.xml", answer, getUser());
        getResponse()->writeHeader(200, 3);
        writeRaw(("<status>" + std::to_string(status) + "</status>").c_str());
        if (status == 200 && answer.hasRoot())
            writeXmlNode(answer.getRoot(), false);
        return finish();
    }
};

// Free text through the JSON writer, XML-escaped first as the formatters do.
class LoopbackJsonHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new LoopbackJsonHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        XCWebToolsJsonWriter writer(this);
        writer.beginAnswer();
        writer.writeRaw("{");
        writer.writeMember("id", "a", 0, 0);
        writer.writeIntMember("activated", 2);
        writer.writeDoubleMember("ratio", 0.125);
        writer.writeStringMember("name", "Tom &quot;big&quot; &lt;1&gt;");
        writer.writeStringMember("path", "C:\\data\\new\tline\x01");
        writer.writeWideMember("unit", L"\u00b0C");
        writer.writeRaw("}");
        return writer.finish();
    }
};

int dispatchLoopbackServices(XCSocket& socket, XCHttpRequestHeader& head) {
    static const XCHttpServiceMap services = [] {
        XCHttpServiceMap map;
        map.add(XCHttpServiceMap::Get, "inner", &LoopbackInnerHandler::create);
        map.add(XCHttpServiceMap::Get, "outer", &LoopbackOuterHandler::create);
        map.add(XCHttpServiceMap::Get, "json", &LoopbackJsonHandler::create);
        return map;
    }();
    return dispatchHttpRequestTo(socket, head, services);
}

const int kLoopbackWorkers = 2;

class LoopbackCallsTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        writeSecurityFiles(root(), "T");
        m_engine.reset(new XCEngineSupport());
        ASSERT_TRUE(m_engine->loadEngineCfg());
        m_engine->loadApplication();
        m_engine->setHttpCallback(dispatchLoopbackServices);
        ASSERT_TRUE(startHttpServer(*m_engine, kLoopbackWorkers));
        m_base = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort());
        XCWebToolsLoopback::setTimeouts(5000, 10000);
    }
    void TearDown() override {
        XCWebToolsLoopback::setTimeouts(0, 0);
        m_engine->stopHttpServer();
        m_engine.reset();
        EngineRootFixture::TearDown();
    }
    std::string body(const std::string& path, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/curl", "-s", "--compressed", "--max-time", "60"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(m_base + path);
        return runProgram(argv, std::string(), 90000).output;
    }

    std::unique_ptr<XCEngineSupport> m_engine;
    std::string m_base;
};

} // namespace

TEST_F(LoopbackCallsTest, CallsCarryTheRequestingUserAndNeverRunAsSystem) {
    EXPECT_EQ("<status>200</status><who>ana</who>",
              body("/services/outer/call.xml", {"--digest", "-u", "ana:pw"}));
    EXPECT_EQ(0, XCHttpServerWorkerLoan::activeCount());
    // Without a verified user the call is refused before it is made, never
    // sent as the built-in SYSTEM user.
    g_innerCalls = 0;
    XmlDocument answer;
    XCWebToolsLoopback loopback;
    EXPECT_EQ(401, loopback.getXml(L"/services/inner/who.xml", answer, nullptr));
    EXPECT_EQ(0, g_innerCalls.load());
    EXPECT_FALSE(answer.hasRoot());
    EXPECT_EQ(-1, loopback.getXml(L"/html5/index.html", answer, nullptr));
}

TEST_F(LoopbackCallsTest, AsManyLoopbackRequestsAsWorkersAllComplete) {
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 2 * kLoopbackWorkers; ++i)
        answers.push_back(std::async(std::launch::async, [this] {
            return body("/services/outer/call.xml", {"--digest", "-u", "ana:pw"});
        }));
    for (auto& answer : answers)
        EXPECT_EQ("<status>200</status><who>ana</who>", answer.get());
}

TEST_F(LoopbackCallsTest, WriterOutputIsValidJsonKeepingTheXmlEscapes) {
    const std::string json = body("/services/json/out", {});
    EXPECT_EQ("{\"id\":\"a\",\"activated\":2,\"ratio\":0.125000,\"name\":\"Tom &quot;big&quot; &lt;1&gt;\","
              "\"path\":\"C:\\\\data\\\\new\\tline\\u0001\",\"unit\":\"\xc2\xb0"
              "C\"}",
              json);
    const ProgramResult jq = runProgram({"/usr/bin/jq", "-e", "-r", ".name, .path, .activated"}, json);
    EXPECT_EQ(0, jq.exitCode);
    EXPECT_EQ("Tom &quot;big&quot; &lt;1&gt;\nC:\\data\\new\tline\x01\n2\n", jq.output);
}

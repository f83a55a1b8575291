// The pieces of the editor's read services that need no daemon: the reload
// under the engine's busy flag, the progress of the styles answer, the
// pruning of the reports tree and the remote engines' trees, the parking
// counts and the tests that keep request names in their folder.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cwchar>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/query/XCProcessHttpRequestGetCommsystem.h"
#include "http/query/XCProcessHttpRequestGetFiles.h"
#include "http/query/XCProcessHttpRequestGetParking.h"
#include "http/query/XCProcessHttpRequestGetReports.h"
#include "http/query/XCProcessHttpRequestGetStyle.h"
#include "http/query/XCProcessHttpRequestGetSystem.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "http/wire/XCSocket.h"
#include "model/tables/XCDriverVars.h"
#include "support/ScratchFolder.h"

#include "../server/HttpTestSupport.h"

namespace {

// A user granted the reports and engines of its list.
class EditorTestUser : public XCHttpRequestUser {
public:
    explicit EditorTestUser(std::set<std::wstring> reports) : m_reports(std::move(reports)) {}
    // Any kind other than KindReport is refused. The remote engine test puts engine ids into the
    // same list as report ids.
    bool grants(int32_t kind, const wchar_t* id) const override {
        return kind == XCSecurityResourceKinds::KindReport && m_reports.count(id) != 0;
    }
    const XCWString& getName() const override { return m_name; }
    const XCWString& getPassword() const override { return m_password; }

private:
    std::set<std::wstring> m_reports;
    // The name and password are members because the getters return references. They stay the same
    // whatever user name the request carried.
    XCWString m_name{L"viewer"};
    XCWString m_password{L"pw"};
};

// An engine with access control on, a configuration folder of the test,
// every picture found, and a busy flag and reload the tests steer.
class EditorHooks : public XCHttpServiceHooks {
public:
    XCWString cfgPath;
    std::set<std::wstring> grantedReports;
    // Atomic because the thread running the reset and the test's own thread both use it, without
    // taking the mutex.
    std::atomic<bool> busy{false};
    std::atomic<int> reloads{0};
    bool reloadThrows = false;
    // While set, a reload waits until it is cleared.
    bool holdReload = false;
    // Guards holdReload and reloadRunning. Whoever changes one of them holds this mutex, and
    // changed is notified when the reload begins and when the test lets it go on.
    std::mutex mutex;
    std::condition_variable changed;
    bool reloadRunning = false;

    bool isEngineBusy() const override { return busy.load(); }
    bool isEngineLocked() const override { return false; }
    bool isEngineLockId(const char*, size_t) const override { return false; }
    XCWString getStartWebClientPath() const override { return XCWString(); }
    bool isRssActive() const override { return false; }
    XCWString getRssUrl() const override { return XCWString(); }
    int getHttpPort() const override { return 80; }
    std::shared_ptr<const XCHttpRequestUser> authenticate(const XCHttpRequestHeader& head,
                                                          const char*) const override {
        // A user name in the header is enough and the password is not compared. Without one the
        // request stays anonymous.
        if (head.getAuthorization().getUsername().isEmpty())
            return nullptr;
        // The user takes a copy of the list, so a test must set grantedReports before it runs the
        // request. Later changes reach only users made afterwards.
        return std::make_shared<EditorTestUser>(grantedReports);
    }
    bool isSecurityEnabled() const override { return true; }
    bool authorizeRequest(int, const wchar_t*, const XCHttpRequestHeader&, XCHttpResponse&,
                          const char*) const override {
        return true;
    }
    // Access checks made through the hooks pass, so what is missing from an answer in these tests
    // was held back by the user's grants.
    bool checkResourceAccess(int, const wchar_t*, const XCHttpRequestHeader&, const char*) const override {
        return true;
    }
    bool loadImageAsBase64(XCString& out, const XCWString& fileName) const override {
        // The file name itself stands in for the picture data, so no image files are needed.
        wideToUtf8(out, fileName);
        return true;
    }
    XCWString getCfgPath() const override { return cfgPath; }
    // The calls of setEngineConfig, "port;user;password" each, and whether
    // they succeed.
    mutable std::vector<std::string> configured;
    bool configureSucceeds = true;
    bool setEngineConfig(int port, const XCWString& user, const XCWString& password) const override {
        XCString u, p;
        wideToUtf8(u, user);
        wideToUtf8(p, password);
        configured.push_back(std::to_string(port) + ";" + u.data() + ";" + p.data());
        return configureSucceeds;
    }
    bool setEngineBusy(bool value, int) const override {
        auto* self = const_cast<EditorHooks*>(this);
        // exchange sets the flag and returns its former value in one step, so of two requests
        // wanting it at once just one succeeds. If it was already set, the call fails and the flag
        // stays as it was.
        if (value && self->busy.exchange(true))
            return false;
        // Clearing succeeds even when the flag was not set.
        if (!value)
            self->busy.store(false);
        return true;
    }
    bool reloadEngineWhileBusy(XCString*) const override {
        auto* self = const_cast<EditorHooks*>(this);
        // Counted before the wait and before a possible throw, so a failing reload is included in
        // the count.
        ++self->reloads;
        std::unique_lock<std::mutex> lock(self->mutex);
        self->reloadRunning = true;
        self->changed.notify_all();
        // The wait releases the mutex, which lets the test take it and clear holdReload. If
        // holdReload is false from the start, it returns at once. The limit of 30 seconds keeps a
        // forgotten release from hanging the run, as the reload then goes on anyway.
        self->changed.wait_for(lock, std::chrono::seconds(30), [self] { return !self->holdReload; });
        self->reloadRunning = false;
        // Thrown while the lock is held; unwinding releases it, so the next reload can lock again.
        if (reloadThrows)
            throw std::runtime_error("reload failed");
        return true;
    }
};

// Prepares the handler on a GET of the path (with a Digest user name when
// user is not empty) and lets it process; the bytes the client received.
std::string editorRun(XCProcessHttpRequest& handler, const std::string& servicePath,
                      const std::string& user = "", int* result = nullptr) {
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return std::string();
    }
    std::string text = "GET /services/" + servicePath + " HTTP/1.1\r\nHost: x\r\n";
    // The header carries no response digest, since the test hooks look at the user name alone.
    if (!user.empty())
        text +=
            "Authorization: Digest username=\"" + user + "\", realm=\"Telvaro\", nonce=\"n\", uri=\"/\"\r\n";
    text += "\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(text.c_str(), static_cast<int32_t>(text.size())));
    // Drops the service name but keeps any query: "system/configureHttpServer.xml?port=0" becomes
    // "configureHttpServer.xml?port=0". Without a slash, npos + 1 wraps to 0 and the whole path is
    // kept.
    const std::string handlerPath = servicePath.substr(servicePath.find('/') + 1);
    {
        // The response must be gone before the socket is closed below. If process throws, the
        // exception passes through to the caller, which the reset test relies on.
        XCHttpResponse response(serverEnd);
        EXPECT_EQ(200, handler.prepare(head, response, XCString(handlerPath.c_str()), &serverEnd));
        const int r = handler.process();
        if (result != nullptr)
            *result = r;
    }
    serverEnd.close();
    return httptest::readUntilClosed(clientEnd.getHandle(), 2000);
}

// The status line of a GET dispatched while the hooks are installed.
std::string editorDispatchStatus(const std::string& target) {
    XCSocket serverEnd, clientEnd;
    if (!httptest::openPair(serverEnd, clientEnd))
        return std::string();
    const std::string text = "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
    XCHttpRequestHeader head;
    head.parse(text.c_str(), static_cast<int32_t>(text.size()));
    const XCHttpServiceMap services;
    // Goes through the dispatcher instead of calling a handler directly, because turning requests
    // away while the engine is busy happens before a handler processes them.
    dispatchHttpRequestTo(serverEnd, head, services);
    serverEnd.close();
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 2000));
    // An empty string means that no connection or no answer came about, so a search for a status
    // code in it fails.
    return answers.empty() ? std::string() : answers[0].statusLine;
}

XCWString editorWide(const std::string& text) {
    XCWString out;
    utf8ToWide(out, XCString(text.c_str()));
    return out;
}

// A publisher that notes every percentage it is given.
class RecordingProgress : public XCHttpTaskProgress {
public:
    // The sink is not owned and must outlive this object.
    explicit RecordingProgress(std::vector<double>* sink)
        : XCHttpTaskProgress(nullptr, L"styles"), m_sink(sink) {}
    void setPercentDone(double percent) override {
        m_sink->push_back(percent);
        // The base class still gets the value, so recording does not replace the normal
        // publishing.
        XCHttpTaskProgress::setPercentDone(percent);
    }

private:
    std::vector<double>* m_sink;
};

class RecordingStyles : public XCProcessHttpRequestGetStyle {
public:
    // Kept in the handler and not in the progress object, so the percentages can still be read
    // once the request is over.
    std::vector<double> percents;

protected:
    std::unique_ptr<XCHttpTaskProgress> makeProgress() override {
        return std::unique_ptr<XCHttpTaskProgress>(new RecordingProgress(&percents));
    }
};

// A remote engine whose reports tree the test gives.
class RemoteTreeDriver : public XCDriver {
public:
    RemoteTreeDriver(const wchar_t* id, const wchar_t* name, std::string tree)
        : XCDriver(new XCDriverVars(), KIND_ORDINARY), m_tree(std::move(tree)) {
        setId(id);
        setName(name);
    }
    const wchar_t* getType() const override { return L"ENGINE"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
    void writeTreeXml(XmlDocument& document) override {
        // An empty tree leaves the document untouched, which is how a driver without a reports
        // tree is played.
        if (!m_tree.empty())
            document.parse(m_tree.c_str());
    }

private:
    std::string m_tree;
};

class EditorQueryServices : public ::testing::Test {
protected:
    // The trailing slash is part of the path the hooks hand out. The folder is new for each test.
    void SetUp() override { hooks.cfgPath = editorWide(folder.path() + "/"); }
    ScratchFolder folder;
    EditorHooks hooks;
};

} // namespace

TEST_F(EditorQueryServices, ResetEngineHoldsTheBusyFlagAndAlwaysGivesItBack) {
    // Set before the thread starts, so no lock is needed yet.
    hooks.holdReload = true;
    std::string answer;
    // The reset runs on its own thread because it blocks in the held reload, while this thread
    // needs to send another request.
    std::thread reset([&] {
        XCProcessHttpRequestGetSystem handler;
        answer = editorRun(handler, "system/resetEngine.xml");
    });
    bool running = false;
    {
        std::unique_lock<std::mutex> lock(hooks.mutex);
        // The predicate also covers a reload that began before this wait, when the notification
        // has already gone by.
        running =
            hooks.changed.wait_for(lock, std::chrono::seconds(120), [&] { return hooks.reloadRunning; });
    }
    // FAIL returns from the test, and destroying a std::thread that is still joinable ends the
    // whole program. So the reload is released and the thread joined first.
    if (!running) {
        // Never leave the request's thread running behind a failed test.
        {
            std::lock_guard<std::mutex> lock(hooks.mutex);
            hooks.holdReload = false;
        }
        hooks.changed.notify_all();
        reset.join();
        FAIL() << "the reload never started";
    }
    // While the engine reloads every other request is turned away.
    EXPECT_NE(std::string::npos, editorDispatchStatus("/services/system/status.xml").find("503"));
    {
        // Changing the flag under the mutex prevents a lost wake-up: the reload cannot test the
        // old value and then fall asleep after the notification.
        std::lock_guard<std::mutex> lock(hooks.mutex);
        hooks.holdReload = false;
    }
    hooks.changed.notify_all();
    // The thread writes answer, so it may be read only after the join.
    reset.join();
    EXPECT_NE(std::string::npos, answer.find("<engine><errorCode>NO_ERROR</errorCode></engine>"));
    EXPECT_FALSE(hooks.busy.load());

    // A reload that throws still gives the flag back.
    hooks.reloadThrows = true;
    XCProcessHttpRequestGetSystem failing;
    EXPECT_THROW(editorRun(failing, "system/resetEngine.xml"), std::runtime_error);
    EXPECT_FALSE(hooks.busy.load());
    // Two reloads so far: the held one and the one that threw.
    EXPECT_EQ(2, hooks.reloads.load());

    // A reload already running is not run again on top of it.
    hooks.busy.store(true);
    XCProcessHttpRequestGetSystem second;
    EXPECT_NE(std::string::npos, editorRun(second, "system/resetEngine.xml").find("HTTP/1.1 503"));
    EXPECT_EQ(2, hooks.reloads.load());
    // The refused request must leave the flag set, since it belongs to the reload already running
    // and not to the request.
    EXPECT_TRUE(hooks.busy.load());
}

TEST_F(EditorQueryServices, HttpSettingsKeepThePortUnlessANumberIsGiven) {
    const struct {
        const char* query;
        bool succeeds;
        // The expected setEngineConfig call as "port;user;password", or null when the engine must
        // not be called at all. A missing, empty or non-numeric port such as 8o81 falls back to
        // the current port 80. 70000 and the twenty-digit number are refused before any call,
        // while 0 is passed on and fails only because the engine says so.
        const char* call;
        const char* code;
    } cases[] = {
        {"", true, nullptr, "NO_CHANGE_NEEDED"},
        {"?port=&user=ana", true, "80;ana;", "NO_ERROR"},
        {"?user=ana&password=cHc%3D", true, "80;ana;cHc=", "NO_ERROR"},
        {"?port=8081&user=ana", true, "8081;ana;", "NO_ERROR"},
        {"?port=8o81", true, "80;;", "NO_ERROR"},
        {"?port=0", false, "0;;", "PORT_UNAVAILABLE"},
        {"?port=8081", false, "8081;;", "PORT_UNAVAILABLE"},
        {"?port=70000", true, nullptr, "PORT_UNAVAILABLE"},
        {"?port=99999999999999999999", true, nullptr, "PORT_UNAVAILABLE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The hooks are shared by all the cases, so the calls of the previous one have to be
        // removed.
        hooks.configured.clear();
        hooks.configureSucceeds = c.succeeds;
        XCProcessHttpRequestGetSystem handler;
        const std::string answer =
            editorRun(handler, std::string("system/configureHttpServer.xml") + c.query);
        EXPECT_NE(std::string::npos,
                  answer.find(std::string("<http><errorCode>") + c.code + "</errorCode></http>"))
            << answer;
        if (c.call == nullptr) {
            EXPECT_TRUE(hooks.configured.empty());
        } else {
            // ASSERT rather than EXPECT, because the next line indexes the first call.
            ASSERT_EQ(1u, hooks.configured.size());
            EXPECT_EQ(c.call, hooks.configured[0]);
        }
    }
}

TEST_F(EditorQueryServices, SystemHelpListsTheRequestsInTableOrder) {
    XCProcessHttpRequestGetSystem handler;
    const std::string answer = editorRun(handler, "system/help");
    std::vector<std::string> names;
    for (size_t at = answer.find("<request>"); at != std::string::npos;
         at = answer.find("<request>", at + 1)) {
        const size_t end = answer.find("</request>", at);
        ASSERT_NE(std::string::npos, end) << answer;
        // 9 is the length of "<request>", so the name starts at at + 9 and runs for end - at - 9
        // characters.
        names.push_back(answer.substr(at + 9, end - at - 9));
    }
    // Comparing the whole vectors catches a missing, extra, repeated or moved request, so a new
    // entry in the service's table has to be added here at the same place.
    const std::vector<std::string> table = {"status.xml",
                                            "information.xml",
                                            "eventsActions.xml",
                                            "languageStrings.xml",
                                            "languageStrings.json",
                                            "configureHttpServer.xml",
                                            "resetEngine.xml",
                                            "getPreferences.xml",
                                            "getAuthoritation.xml",
                                            "getGuids.xml",
                                            "guids.xml",
                                            "dateTime.xml",
                                            "system.conf",
                                            "info.html",
                                            "timeZones.xml",
                                            "selectVarsDialog.xml",
                                            "busyPlaces.xml",
                                            "getToolbars.xml",
                                            "getUsersDataBase.xml",
                                            "setup.json"};
    EXPECT_EQ(table, names) << answer;
}

TEST_F(EditorQueryServices, StylesAdvanceOneStepPerFile) {
    const struct {
        int files;
        // One entry per file, each a further 100 / files: four files give 25, 50, 75 and 100. No
        // files give no progress call, and so no division by zero.
        std::vector<double> percents;
    } cases[] = {{4, {25, 50, 75, 100}}, {3, {100.0 / 3, 200.0 / 3, 100}}, {0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        ScratchFolder cfg;
        // Each case gets its own folder, so files of the case before are not counted.
        hooks.cfgPath = editorWide(cfg.path() + "/");
        // The second file is not XML, yet it still counts as a step. Otherwise the progress would
        // end below 100 when a style cannot be read.
        for (int i = 0; i < c.files; ++i)
            cfg.write("S" + std::to_string(i) + ".s.xsty", i == 1 ? "not xml" : "<style><id>S</id></style>");
        // This name lacks the ".s" part and the file must not add a step, as the case without
        // files shows.
        cfg.write("plain.xsty", "<style/>");
        RecordingStyles handler;
        const std::string answer = editorRun(handler, "styles/get.xml");
        // The sizes must agree before the loop below indexes both lists.
        ASSERT_EQ(c.percents.size(), handler.percents.size());
        for (size_t i = 0; i < c.percents.size(); ++i)
            EXPECT_NEAR(c.percents[i], handler.percents[i], 1e-9) << i;
        // Without a change stamp the null GUID is written.
        EXPECT_NE(std::string::npos, answer.find("<styles><id>00000000-0000-0000-0000-000000000000</id>"))
            << answer;
        EXPECT_NE(std::string::npos, answer.find("</styles>\r\n--simple boundary--"));
    }
}

TEST_F(EditorQueryServices, DebugStepsCountDevicesAndTheirChildren) {
    const struct {
        const char* document;
        // The first document has two devices and three children, which makes 5. In the second,
        // three elements lie below commSystem besides the childDevices wrapper, but the result is
        // 2, so not every element is a step.
        int steps;
    } cases[] = {
        {"<m><commSystem><device><childDevices><a/><b/><c/></childDevices></device><device/></commSystem></"
         "m>",
         5},
        {"<m><commSystem><device/><line><childDevices><a/></childDevices></line></commSystem></m>", 2},
        {"<m><other/></m>", 0},
        {"<m><commSystem/></m>", 0},
    };
    for (const auto& c : cases) {
        XmlDocument document;
        ASSERT_TRUE(document.parse(c.document));
        EXPECT_EQ(c.steps, XCProcessHttpRequestGetCommsystem::countDebugSteps(document.getRoot()))
            << c.document;
    }
    // A missing root counts as nothing to do and must not be dereferenced.
    EXPECT_EQ(0, XCProcessHttpRequestGetCommsystem::countDebugSteps(nullptr));
}

TEST_F(EditorQueryServices, RequestNamesStayInTheirFolderAndOutOfPatterns) {
    // Two dots are refused only as a complete path part: "..a/b" passes while "a/../b" and "a/.."
    // do not. Absolute paths and control characters are refused too. The empty path, "./a" and a
    // doubled slash stay within the folder and pass.
    const struct {
        const char* path;
        bool inside;
    } paths[] = {{"a/b.xcfg", true}, {"..a/b", true},  {"a/../b", false}, {"..", false}, {"a/..", false},
                 {"/etc", false},    {"a\x01", false}, {"", true},        {"./a", true}, {"a//b", true}};
    for (const auto& p : paths)
        EXPECT_EQ(p.inside, XCProcessHttpRequestGetFiles::isInsidePath(p.path)) << p.path;
    // A single name is judged more strictly than a path: the wildcards, a slash, a tab and the
    // empty name are refused. A backslash and a space are allowed.
    const struct {
        const wchar_t* name;
        bool plain;
    } names[] = {{L"Tariffs", true}, {L"Peak hours\\x", true}, {L"*", false},    {L"T?", false},
                 {L"[a]", false},    {L"a/b", false},          {L"a\tb", false}, {L"", false}};
    for (const auto& n : names)
        EXPECT_EQ(n.plain, isPlainNamePart(XCWString(n.name))) << std::wstring(n.name);
}

TEST_F(EditorQueryServices, ReportsTreeKeepsOnlyGrantedReportsAndTheirNodes) {
    hooks.grantedReports = {L"R1", L"R4"};
    XmlDocument tree;
    ASSERT_TRUE(
        tree.parse("<r><nodes><node><id>N1</id><resources><report><id>R1</id></report><report><id>R2</id>"
                   "</report></resources></node><node><id>N2</id><resources><report><id>R3</id></report>"
                   "</resources><nodes><node><id>N3</id><resources><report><id>R4</id></report></resources>"
                   "</node></nodes></node><node><id>N4</id><resources/></node></nodes><resources><report>"
                   "<id>R5</id></report></resources></r>"));
    XCProcessHttpRequestGetReports handler;
    // The help request matters only for its side effect: it prepares the handler with an
    // authenticated user, whose grants the direct call to pruneReportsTree then needs.
    editorRun(handler, "reports/help", "viewer");
    EXPECT_TRUE(handler.pruneReportsTree(tree.getRoot()));
    XCString text;
    tree.getRoot()->writeTo(text);
    // N2 loses its own report R3 but stays, because N3 below it still holds R4. N4 holds no report
    // anywhere and goes. A resources element that has been emptied remains, also at the root,
    // where R5 is dropped.
    EXPECT_STREQ(
        "<r><nodes><node><id>N1</id><resources><report><id>R1</id></report></resources></node><node><id>N2"
        "</id><resources></resources><nodes><node><id>N3</id><resources><report><id>R4</id></report>"
        "</resources></node></nodes></node></nodes><resources></resources></r>",
        text.data());

    hooks.grantedReports = {};
    // A new handler is needed because the user of the first one carries its own copy of the
    // earlier grants.
    XCProcessHttpRequestGetReports refused;
    editorRun(refused, "reports/help", "viewer");
    XmlDocument none;
    ASSERT_TRUE(
        none.parse("<r><nodes><node><resources><report><id>R1</id></report></resources></node></nodes></r>"));
    // False tells the caller that no granted report is left, and the nodes element is then removed
    // as well.
    EXPECT_FALSE(refused.pruneReportsTree(none.getRoot()));
    EXPECT_EQ(nullptr, none.getRoot()->findNode(L"nodes"));
}

TEST_F(EditorQueryServices, RemoteEnginesShowTheirTreesOnlyWithTheirRight) {
    XCDriverTypeTable table;
    const std::string remoteTree =
        "<tree><image><imageId>NODE</imageId><image64>x</image64></image><image><imageId>"
        "REMOTE_PIC</imageId><image64>y</image64></image><leaf><id>RR1</id></leaf></tree>";
    RemoteTreeDriver granted(L"E1", L"North", remoteTree);
    // Has the same tree as the granted engine, so the missing right is the sole reason for it not
    // to appear.
    RemoteTreeDriver refused(L"E2", L"South", remoteTree);
    // Granted and of the same type as the others, but without a tree, so it must leave no trace.
    RemoteTreeDriver plain(L"E3", L"Meter", "");
    // Repeats a picture of the first engine and has no leaves, which tests both the picture set
    // and the rule about empty trees.
    RemoteTreeDriver bare(L"E4", L"Bare", "<tree><image><imageId>REMOTE_PIC</imageId></image></tree>");
    hooks.grantedReports = {L"E1", L"E3", L"E4"};

    // The handler writes its answer through the test's own response.
    class TreeOnly : public XCProcessHttpRequestGetReports {
    public:
        std::vector<XCDriver*> drivers;
        int process() override {
            getResponse()->writeHeader(200, XCHttpResponse::FlagChunked);
            // The pictures already sent. NODE is in it from the start, so the remote copy of NODE
            // must be skipped.
            std::set<std::string> images = {"NODE"};
            writeRemoteTrees(drivers.begin(), drivers.end(), images);
            return finish();
        }
    } handler;
    // The order matters: E1 sends REMOTE_PIC first, which makes the one in E4 a repeat.
    handler.drivers = {&granted, &refused, &plain, &bare};
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(editorRun(handler, "reports/information.xml", "viewer"));
    ASSERT_EQ(1u, answers.size());
    const std::string& body = answers[0].body;
    EXPECT_EQ(std::string::npos, body.find("South"));
    EXPECT_EQ(std::string::npos, body.find("<id>E3</id>"));
    // The engine's picture, the remote pictures not yet sent, then the
    // engine's leaf holding the remote leaves; a tree without leaves gives
    // its pictures only.
    const size_t north =
        body.find("<leaf><id>E1</id><image><imageId>NODE_ENGINE</imageId></image><text><textStr>"
                  "North</textStr></text><isVisible>T</isVisible><canBeSelected>T</canBeSelected>"
                  "<isEnabled>T</isEnabled><leaf><id>RR1</id></leaf></leaf>");
    EXPECT_NE(std::string::npos, north) << body;
    // Position 0 means that the engine's own picture comes before any leaf that refers to it.
    EXPECT_EQ(0u, body.find("<image><imageId>NODE_ENGINE</imageId><image64>")) << body;
    // The name occurs in three of the trees but may be written once: E2 is refused, and by the
    // time E4 is reached E1 has already sent it.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = body.find("REMOTE_PIC"); at != std::string::npos;
             at = body.find("REMOTE_PIC", at + 1))
            ++n;
        return n;
    }());
    EXPECT_EQ(std::string::npos, body.find("<imageId>NODE</imageId><image64>x"));
    EXPECT_EQ(std::string::npos, body.find("<id>E4</id>"));
}

TEST_F(EditorQueryServices, ParkingCountsClampOutOfRangeValues) {
    XCProcessHttpRequestGetParking::StatusCounts counts;
    counts.add(1, 0, 2); // a handicapped place, normally configured, busy
    counts.add(7, 0, 1); // an unknown type counts as normal
    // Both values are out of range and fall back to index 0: configuration 5 and status -1 are
    // counted in cells[0][0][0].
    counts.add(0, 5, -1);
    // The indexes are type, configuration and status, in the order of the arguments of add.
    EXPECT_EQ(1, counts.cells[1][0][2]);
    EXPECT_EQ(1, counts.cells[0][0][1]);
    EXPECT_EQ(1, counts.cells[0][0][0]);

    // Calls writeStatus with counts the test has filled, so no parking data is needed.
    class StatusOnly : public XCProcessHttpRequestGetParking {
    public:
        StatusCounts counts;
        int process() override {
            getResponse()->writeHeader(200, XCHttpResponse::FlagChunked);
            writeStatus(counts);
            return finish();
        }
    } handler;
    // One busy place of type 1 is enough to tell the rows apart: it has to show up under
    // handicapped and in the totals, while normal stays at zero.
    handler.counts.add(1, 0, 2);
    const std::vector<httptest::Answer> answers =
        httptest::parseAnswers(editorRun(handler, "parking/status.xml"));
    ASSERT_EQ(1u, answers.size());
    const std::string& body = answers[0].body;
    // The overall total comes first and sums over all the types, so it already shows the busy
    // place although the normal block after it is empty.
    EXPECT_NE(
        std::string::npos,
        body.find(
            "<parkingStatus><total><error>0</error><empty>0</empty><busy>1</busy><total>1</total></total>"
            "<normal><normal><error>0</error><empty>0</empty><busy>0</busy><total>0</total></normal>"))
        << body;
    EXPECT_NE(std::string::npos,
              body.find("<handicapped><normal><error>0</error><empty>0</empty><busy>1</busy><total>1</total>"
                        "</normal>"));
    // Each type closes with its own total over its configurations, after the forbidden row. Here
    // that is the single busy place again.
    EXPECT_NE(
        std::string::npos,
        body.find(
            "<forbidden><error>0</error><empty>0</empty><busy>0</busy><total>0</total></forbidden><total>"
            "<error>0</error><empty>0</empty><busy>1</busy><total>1</total></total></handicapped>"));
    EXPECT_NE(std::string::npos, body.find("</family></parkingStatus>"));
}

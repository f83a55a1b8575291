// The engine's request callback behind a real server, with curl as the
// client: redirects, the files of the shared folder and their confinement,
// the routing to service handlers, the answers without a handler and the
// state of the connection after each.

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <shared_mutex>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DefaultXCFG.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineLock.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlNode.h"
#include "foundation/time/XCTimeSpan.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

const char* const kShare = "usr/share/telvaro/";

// A service that answers "info" requests with a small document made of the
// query and the body, and "help" through the base.
class InfoHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new InfoHandler(); }
    int process() override {
        if (!isBound())
            return 0;
        if (matchesRequest(getPath(), "info")) {
            getResponse()->writeHeader(200, 3);
            writeXmlDeclaration();
            writeTag("device");
            XCWString id;
            getUriParams().getChildText(id, L"id", L"");
            writeElement(L"id", id.data());
            writeElement("name", "N");
            writeRaw("<driver></driver>");
            writeElement("path", getPath());
            writeIntElement("bodyLength", getBodyLength());
            writeTag("/device");
            return finish();
        }
        return XCProcessHttpRequest::process();
    }
};

// A service whose request stays in progress until the test lets it end.
std::atomic<bool> g_slowEntered{false};
std::atomic<bool> g_slowMayEnd{false};

class SlowHandler : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create() { return new SlowHandler(); }
    int process() override {
        g_slowEntered = true;
        while (!g_slowMayEnd.load())
            std::this_thread::yield();
        getResponse()->writeHeader(200, 3);
        writeTag("slow/");
        return finish();
    }
};

// A request of the slow service, asked with curl on a thread of its own;
// the constructor returns once its handler runs.
class SlowRequest {
public:
    explicit SlowRequest(const std::function<std::string()>& ask) {
        g_slowEntered = false;
        g_slowMayEnd = false;
        m_thread = std::thread([this, ask]() { m_answer = ask(); });
        while (!g_slowEntered.load())
            std::this_thread::yield();
    }
    ~SlowRequest() { finish(); }
    // Lets the handler answer; the answer as curl showed it.
    std::string finish() {
        g_slowMayEnd = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_answer;
    }

private:
    std::thread m_thread;
    std::string m_answer;
};

const XCHttpServiceMap& testServices() {
    static const XCHttpServiceMap map = [] {
        XCHttpServiceMap m;
        m.add(XCHttpServiceMap::Get, "devices", &InfoHandler::create);
        m.add(XCHttpServiceMap::Put, "devices", &InfoHandler::create);
        m.add(XCHttpServiceMap::PutUnlocked, "html5Api", &InfoHandler::create);
        m.add(XCHttpServiceMap::PutLocked, "devices", &InfoHandler::create);
        m.add(XCHttpServiceMap::Post, "events", &InfoHandler::create);
        m.add(XCHttpServiceMap::Get, "slow", &SlowHandler::create);
        return m;
    }();
    return map;
}

int dispatchToTestServices(XCSocket& socket, XCHttpRequestHeader& head) {
    return dispatchHttpRequestTo(socket, head, testServices());
}

class DispatchTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        m_engine.reset(new XCEngineSupport());
        ASSERT_TRUE(m_engine->loadEngineCfg());
        m_engine->loadApplication();
        m_engine->setHttpCallback(dispatchToTestServices);
        ASSERT_TRUE(startHttpServer(*m_engine, 4));
        m_base = "http://127.0.0.1:" + std::to_string(m_engine->getHttpServer().getPort());
    }
    void TearDown() override {
        m_engine->stopHttpServer();
        m_engine.reset();
        EngineRootFixture::TearDown();
    }

    // curl with the arguments before the URL; the head and body it shows.
    std::string curl(const std::string& path, const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{"/usr/bin/curl", "-s", "-i", "--max-time", "60", "--path-as-is"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(m_base + path);
        return runProgram(argv, "", 90000).output;
    }
    std::string status(const std::string& path, const std::vector<std::string>& options = {}) {
        const std::string answer = curl(path, options);
        return answer.size() >= 12 ? answer.substr(9, 3) : answer;
    }
    // Two requests on one curl run: the status of each and whether the
    // second needed a new connection (the first closed its own).
    std::string twoRequests(const std::vector<std::string>& first, const std::string& firstPath) {
        std::vector<std::string> argv{"/usr/bin/curl", "-s",         "-o",
                                      "/dev/null",     "--max-time", "60",
                                      "--path-as-is",  "-w",         "%{http_code} %{num_connects};"};
        argv.insert(argv.end(), first.begin(), first.end());
        argv.push_back(m_base + firstPath);
        for (const char* a : {"--next", "-s", "-o", "/dev/null", "-w", "%{http_code} %{num_connects};"})
            argv.push_back(a);
        argv.push_back(m_base + "/services/none");
        return runProgram(argv, "", 90000).output;
    }
    static std::string header(const std::string& answer, const std::string& name) {
        const std::string key = "\r\n" + name + ":";
        const size_t at = answer.find(key);
        if (at == std::string::npos)
            return std::string();
        size_t begin = at + key.size();
        if (begin < answer.size() && answer[begin] == ' ')
            ++begin;
        return answer.substr(begin, answer.find("\r\n", begin) - begin);
    }
    static std::string body(const std::string& answer) {
        const size_t at = answer.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : answer.substr(at + 4);
    }
    // Sets a child text below "preferences" as the engine's writers do,
    // with the application tree held against the request threads.
    void setPreference(const wchar_t* path, const wchar_t* child, const wchar_t* value) {
        DefaultXCFG& application = *DefaultXCFG::getInstance();
        std::unique_lock<std::shared_mutex> tree(application.treeMutex());
        application.findNode(path)->setChildText(child, value);
    }

    std::unique_ptr<XCEngineSupport> m_engine;
    std::string m_base;
};

} // namespace

TEST_F(DispatchTest, StartAndOlderClientPagesRedirectToTheBrowserClient) {
    const struct {
        const char* path;
        const char* location;
    } cases[] = {
        {"/", "/html5/index.html"},           {"/html", "/html5/index.html"},
        {"/html/", "/html5/index.html"},      {"/html/index.html", "/html5/index.html"},
        {"/html5?lang=es", "html5/?lang=es"},
    };
    for (const auto& c : cases) {
        const std::string answer = curl(c.path);
        EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 307"), 0) << c.path << "\n" << answer;
        EXPECT_EQ(header(answer, "Location"), c.location) << c.path;
    }
    // The start page preference, the older client's page being replaced.
    setPreference(L"preferences", L"startWebClient", L"");
    setPreference(L"preferences/startWebClient", L"path", L"html/index.html");
    EXPECT_EQ(header(curl("/"), "Location"), "/html5/index.html");
    setPreference(L"preferences/startWebClient", L"path", L"custom/start.html");
    EXPECT_EQ(header(curl("/"), "Location"), "/custom/start.html");
}

TEST_F(DispatchTest, OlderClientFilesCarryLengthAndDateAndAnswerNotModified) {
    root().write(std::string(kShare) + "html/style.css", "body { color: red; }\n");
    const std::string answer = curl("/html/style.css");
    ASSERT_EQ(answer.compare(0, 15, "HTTP/1.1 200 OK"), 0) << answer;
    EXPECT_EQ(header(answer, "Content-Length"), "21");
    EXPECT_EQ(header(answer, "Content-type"), "text/css");
    EXPECT_EQ(body(answer), "body { color: red; }\n");
    const std::string modified = header(answer, "Last-Modified");
    ASSERT_FALSE(modified.empty()) << answer;
    EXPECT_FALSE(header(answer, "Expires").empty());

    EXPECT_EQ(status("/html/style.css", {"-H", "If-Modified-Since: " + modified}), "304");
    EXPECT_EQ(status("/html/style.css", {"-H", "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT"}), "200");
    // The favicon of any path is the browser client's.
    root().write(std::string(kShare) + "html5/favicon.ico", "ICON");
    EXPECT_EQ(body(curl("/some/where/favicon.ico")), "ICON");
    EXPECT_EQ(status("/html/missing.css"), "404");
}

TEST_F(DispatchTest, BrowserClientFilesAreChunkedOrDeflated) {
    root().write(std::string(kShare) + "html5/app.manifest", "CACHE MANIFEST\n");
    const std::string index = curl("/html5/");
    ASSERT_EQ(index.compare(0, 15, "HTTP/1.1 200 OK"), 0) << index;
    EXPECT_EQ(header(index, "Transfer-Encoding"), "chunked");
    EXPECT_EQ(header(index, "Content-type"), "text/html");
    EXPECT_NE(body(index).find("js/app.js"), std::string::npos) << "the demo's client page";

    const std::string deflated = curl("/html5/index.html", {"--compressed"});
    EXPECT_EQ(header(deflated, "Content-Encoding"), "deflate");
    EXPECT_SAME_TEXT(body(deflated), body(index));

    const std::string manifest = curl("/html5/app.manifest");
    EXPECT_NE(manifest.find("no-cache"), std::string::npos) << manifest;
    EXPECT_EQ(body(manifest), "CACHE MANIFEST\n");
}

// The client's own pages, scripts and style sheets carry a tag and their
// date and no expiry, so that a browser asks again and a changed file
// reaches it after an upgrade; other files of the client keep their year.
TEST_F(DispatchTest, ClientPagesAndScriptsAreRevalidatedOtherFilesKeepTheirYear) {
    const std::string script = std::string(kShare) + "html5/js/page.js";
    root().write(script, "let a = 1;\n");
    root().write(std::string(kShare) + "html5/img/logo.png", "PNG");
    const std::string first = curl("/html5/js/page.js");
    ASSERT_EQ(first.compare(0, 15, "HTTP/1.1 200 OK"), 0) << first;
    EXPECT_EQ(body(first), "let a = 1;\n");
    EXPECT_EQ(header(first, "Content-type"), "application/javascript");
    const std::string tag = header(first, "ETag");
    const std::string modified = header(first, "Last-Modified");
    ASSERT_FALSE(tag.empty()) << first;
    ASSERT_FALSE(modified.empty()) << first;
    EXPECT_EQ(header(first, "Cache-control"), "no-cache");
    EXPECT_TRUE(header(first, "Expires").empty()) << first;

    // What a browser sends when it revalidates its copy.
    const struct {
        std::vector<std::string> headers;
        const char* status;
    } cases[] = {
        {{"If-None-Match: " + tag}, "304"},
        {{"If-None-Match: \"other\", " + tag}, "304"},
        {{"If-None-Match: " + tag.substr(2)}, "304"}, // the same tag without its weakness mark
        {{"If-None-Match: *"}, "304"},
        {{"If-Modified-Since: " + modified}, "304"},
        {{"If-None-Match: \"other\""}, "200"},
        // The tag decides when both are sent.
        {{"If-None-Match: \"other\"", "If-Modified-Since: " + modified}, "200"},
        {{"If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT"}, "200"},
        {{}, "200"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options;
        for (const std::string& h : c.headers) {
            options.push_back("-H");
            options.push_back(h);
        }
        const std::string answer = curl("/html5/js/page.js", options);
        EXPECT_EQ(answer.substr(9, 3), c.status) << (c.headers.empty() ? "" : c.headers[0]);
        EXPECT_EQ(header(answer, "ETag"), tag) << answer;
    }
    // The deflated form has a tag of its own and revalidates with it.
    const std::string deflatedTag = header(curl("/html5/js/page.js", {"--compressed"}), "ETag");
    EXPECT_NE(deflatedTag, tag);
    EXPECT_EQ(deflatedTag.compare(0, 2, "W/"), 0) << deflatedTag;
    EXPECT_EQ(status("/html5/js/page.js", {"--compressed", "-H", "If-None-Match: " + deflatedTag}), "304");
    EXPECT_EQ(status("/html5/js/page.js", {"-H", "If-None-Match: " + deflatedTag}), "200");
    EXPECT_EQ(status("/html5/js/page.js", {"--compressed", "-H", "If-None-Match: " + tag}), "200");

    // The file replaced by one of the same length within the same second:
    // the browser's tag no longer holds and it gets the new file.
    struct stat before;
    ASSERT_EQ(::stat(root().at(script).c_str(), &before), 0);
    root().write(script, "let b = 2;\n");
    struct timespec times[2] = {before.st_mtim, before.st_mtim};
    times[1].tv_nsec = (before.st_mtim.tv_nsec + 1) % 1000000000L;
    ASSERT_EQ(::utimensat(AT_FDCWD, root().at(script).c_str(), times, 0), 0);
    const std::string changed = curl("/html5/js/page.js", {"-H", "If-None-Match: " + tag});
    EXPECT_EQ(changed.substr(9, 3), "200") << changed;
    EXPECT_EQ(body(changed), "let b = 2;\n");
    EXPECT_NE(header(changed, "ETag"), tag);

    // The index page as well; an image keeps its expiry a year ahead.
    EXPECT_FALSE(header(curl("/html5/"), "ETag").empty());
    const std::string image = curl("/html5/img/logo.png");
    EXPECT_TRUE(header(image, "ETag").empty()) << image;
    XCDateTime date, expires;
    ASSERT_TRUE(parseHttpDate(header(image, "Date").c_str(), date)) << image;
    ASSERT_TRUE(parseHttpDate(header(image, "Expires").c_str(), expires)) << image;
    EXPECT_GT(expires, date + XCTimeSpan(360, 0, 0, 0, 0, 0));
}

// What a shared cache reads in the heads: a 304 carries no length of its
// own (a cache would take "Content-Length: 0" for the length of the file it
// holds), and every answer that is deflated for one client and plain for
// another says that it varies with Accept-Encoding, its 304 included.
TEST_F(DispatchTest, AnswersTellACacheWhatTheyVaryByAndA304HasNoLength) {
    root().write(std::string(kShare) + "html5/js/page.js", "let a = 1;\n");
    root().write(std::string(kShare) + "html5/img/logo.png", "PNG");
    root().write(std::string(kShare) + "html/style.css", "body {}\n");
    // The image's answer carries no date of its own: it is given the
    // script's, which the script's answer tells.
    struct stat script;
    ASSERT_EQ(::stat(root().at(std::string(kShare) + "html5/js/page.js").c_str(), &script), 0);
    const struct timespec times[2] = {script.st_mtim, script.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, root().at(std::string(kShare) + "html5/img/logo.png").c_str(), times, 0),
              0);
    const std::string modified = header(curl("/html5/js/page.js"), "Last-Modified");
    ASSERT_FALSE(modified.empty());
    const std::string since = "If-Modified-Since: " + modified;
    const std::string tag = header(curl("/html5/js/page.js"), "ETag");
    const std::string deflatedTag = header(curl("/html5/js/page.js", {"--compressed"}), "ETag");
    const std::string olderModified = header(curl("/html/style.css"), "Last-Modified");

    const struct {
        const char* path;
        std::vector<std::string> options;
        const char* status;
        bool varies;
    } cases[] = {
        {"/html5/js/page.js", {}, "200", true},
        {"/html5/js/page.js", {"--compressed"}, "200", true},
        {"/html5/js/page.js", {"-H", "If-None-Match: " + tag}, "304", true},
        {"/html5/js/page.js", {"--compressed", "-H", "If-None-Match: " + deflatedTag}, "304", true},
        {"/html5/img/logo.png", {}, "200", true},
        {"/html5/img/logo.png", {"--compressed"}, "200", true},
        {"/html5/img/logo.png", {"-H", since}, "304", true},
        {"/html5/img/logo.png", {"--compressed", "-H", since}, "304", true},
        {"/services/devices/info.xml", {"--compressed"}, "200", true},
        {"/services/devices/info.xml", {}, "200", true},
        // The older client's files go as they are, with their length.
        {"/html/style.css", {"--compressed"}, "200", false},
        {"/html/style.css", {"-H", "If-Modified-Since: " + olderModified}, "304", false},
    };
    for (const auto& c : cases) {
        const std::string answer = curl(c.path, c.options);
        const std::string what = std::string(c.path) + " " + (c.options.empty() ? "" : c.options.back());
        ASSERT_GE(answer.size(), 12u) << what;
        EXPECT_EQ(answer.substr(9, 3), c.status) << what << "\n" << answer;
        EXPECT_EQ(header(answer, "Vary"), c.varies ? "Accept-Encoding" : "") << what << "\n" << answer;
        if (std::string(c.status) == "304") {
            EXPECT_EQ(answer.find("Content-Length"), std::string::npos) << what << "\n" << answer;
            EXPECT_EQ(body(answer), "") << what;
        }
    }
    // curl takes a 304 without a length as the end of that answer: the
    // connection carries the next request.
    EXPECT_EQ(twoRequests({"-H", since}, "/html5/img/logo.png"), "304 1;404 0;");
}

TEST_F(DispatchTest, FilesNeverComeFromOutsideTheirFolder) {
    root().write(std::string(kShare) + "secret.txt", "SECRET");
    root().write(std::string(kShare) + "html5/.hidden", "HIDDEN");
    root().write(std::string(kShare) + "html5/inside.txt", "INSIDE");
    root().write(std::string(kShare) + "html5/api/requests/devices.json", "{\"a\":1}");
    ASSERT_EQ(::symlink(root().at(std::string(kShare) + "secret.txt").c_str(),
                        root().at(std::string(kShare) + "html5/out.txt").c_str()),
              0);
    ASSERT_EQ(::symlink("/etc", root().at(std::string(kShare) + "html5/etc").c_str()), 0);
    ASSERT_EQ(::symlink("inside.txt", root().at(std::string(kShare) + "html5/alias.txt").c_str()), 0);
    // Links that leave the folder only to come back, or name it by its
    // absolute path, still end inside it.
    ASSERT_EQ(::symlink("../html5/inside.txt", root().at(std::string(kShare) + "html5/back.txt").c_str()), 0);
    ASSERT_EQ(::symlink(root().at(std::string(kShare) + "html5/inside.txt").c_str(),
                        root().at(std::string(kShare) + "html5/absolute.txt").c_str()),
              0);
    ASSERT_EQ(
        ::symlink("../../secret.json", root().at(std::string(kShare) + "html5/api/requests/up.json").c_str()),
        0);
    root().write(std::string(kShare) + "html5/secret.json", "{}");

    for (const char* path : {"/html5/../secret.txt", "/html5/%2e%2e/secret.txt", "/html5/%2E%2E%2Fsecret.txt",
                             "/html/../secret.txt", "/html5/.hidden", "/html5/out.txt", "/html5/etc/hostname",
                             "/html5/img/..%2f..%2fsecret.txt", "/services/api/../secret", "/services/api/up",
                             "/services/api/%2e%2e/%2e%2e/secret", "/html5/api"}) {
        const std::string answer = curl(path);
        EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 404"), 0) << path << "\n" << answer;
        EXPECT_EQ(answer.find("SECRET"), std::string::npos) << path;
    }
    for (const char* path : {"/html5/alias.txt", "/html5/back.txt", "/html5/absolute.txt"})
        EXPECT_EQ(body(curl(path)), "INSIDE") << path;

    const std::string description = curl("/services/api/devices?x=1");
    EXPECT_EQ(header(description, "Content-type"), "application/json");
    EXPECT_EQ(header(description, "Content-Length"), "7");
    EXPECT_EQ(body(description), "{\"a\":1}");
    EXPECT_EQ(
        status("/services/api/devices", {"-H", "If-Modified-Since: " + header(description, "Last-Modified")}),
        "304");
    EXPECT_EQ(status("/services/api/none"), "404");
}

TEST_F(DispatchTest, IndexPagesLinkThePublishedFeed) {
    // The link's title is a text of the language table, which is the
    // process's own: the test loads the demo's English table itself rather
    // than take whichever an earlier test of the program left (the
    // fixture empties it again).
    ASSERT_TRUE(loadLanguageTable("/usr/share/telvaro/lng/telvaro.en.stc", nullptr));
    root().write(std::string(kShare) + "html/index.html", "<html><HEAD><title>t</title></HEAD></html>");
    setPreference(L"preferences", L"rss", L"");
    setPreference(L"preferences/rss", L"url", L"feeds.example.org\"x");
    XmlNode* rss = DefaultXCFG::getInstance()->findNode(L"preferences/rss");
    XCTelvaroSetup::getInstance()->loadRssSettings(rss);
    // Not published: the page as it is.
    EXPECT_EQ(body(curl("/html/./index.html")), "<html><HEAD><title>t</title></HEAD></html>");
    setPreference(L"preferences/rss", L"active", L"T");
    XCTelvaroSetup::getInstance()->loadRssSettings(rss);
    const std::string answer = curl("/html/./index.html");
    const std::string port = m_base.substr(m_base.rfind(':') + 1);
    const std::string expected =
        "<html><HEAD><link rel=\"alternate\" type=\"application/rss+xml\" title=\"Events\" "
        "href=\"http://feeds.example.org&quot;x:" +
        port + "/html/events.rss\" /><title>t</title></HEAD></html>";
    EXPECT_SAME_TEXT(body(answer), expected);
    EXPECT_EQ(header(answer, "Content-Length"), std::to_string(expected.size()));
    setPreference(L"preferences/rss", L"url", L"https://feeds.example.org:8443");
    XCTelvaroSetup::getInstance()->loadRssSettings(rss);
    EXPECT_NE(
        body(curl("/html/./index.html")).find("href=\"https://feeds.example.org:8443/html/events.rss\""),
        std::string::npos);
}

TEST_F(DispatchTest, ServicesReachTheirHandlers) {
    // A ".json" request gets the JSON form of the XML answer.
    const std::string json = body(curl("/services/devices/info.json?id=a%26b%3Cc"));
    const ProgramResult parsed = runProgram({"/usr/bin/jq", "-c", "."}, json);
    ASSERT_EQ(parsed.exitCode, 0) << json;
    EXPECT_EQ(parsed.output,
              "{\"device\":{\"bodyLength\":\"0\",\"driver\":\"\",\"id\":\"a&b<c\",\"name\":\"N\","
              "\"path\":\"info.json?id=a&b<c\"}}\n");
    // The XML form escapes what came from the request.
    const std::string xml = body(curl("/services/devices/info.xml?id=%3Cx%3E"));
    EXPECT_NE(xml.find("<id>&lt;x&gt;</id>"), std::string::npos) << xml;
    EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode, 0) << xml;

    const std::string help = curl("/services/devices/help");
    EXPECT_NE(body(help).find("<request>info</request>"), std::string::npos) << help;
    // An unknown request of a known service is not found, and the answer
    // says so.
    EXPECT_EQ(status("/services/devices/other.xml"), "404");
    EXPECT_EQ(body(curl("/services/devices/other.xml")), "This service has no request 'other.xml'\n");
    // A mapped name without a "/" after it reaches the handler too.
    EXPECT_EQ(status("/services/devices"), "404");
    EXPECT_NE(body(curl("/services/devices/info.xml", {"-X", "PUT", "--data-binary", "0123456789"}))
                  .find("<bodyLength>10</bodyLength>"),
              std::string::npos);
    EXPECT_EQ(status("/services/html5Api/info.xml", {"-X", "PUT", "--data-binary", "x"}), "200");
    EXPECT_EQ(status("/services/events/info.xml", {"-X", "POST", "--data-binary", "x"}), "200");
    // A POST without a body is not run.
    EXPECT_EQ(status("/services/events/info.xml", {"-X", "POST"}), "400");
    // Services of one method are not reached with another.
    EXPECT_EQ(status("/services/events/info.xml"), "404");
    EXPECT_EQ(status("/services/html5Api/info.xml", {"-X", "POST", "--data-binary", "x"}), "404");
}

TEST_F(DispatchTest, RequestsWithoutHandlerAndTheirConnections) {
    EXPECT_EQ(status("/services/unknown/x.xml"), "404");
    EXPECT_EQ(status("/services/scadas/x.xml"), "404");
    EXPECT_EQ(status("/elsewhere"), "404");
    EXPECT_EQ(status("/services/devices/info.xml", {"-X", "DELETE"}), "501");
    EXPECT_EQ(status("/services/devices/info.xml", {"-I"}), "501");

    // A body no handler takes is read, and the connection goes on.
    EXPECT_EQ(twoRequests({"-X", "PUT", "--data-binary", "0123456789"}, "/services/unknown/x.xml"),
              "404 1;404 0;");
    EXPECT_EQ(twoRequests({}, "/services/unknown/x.xml"), "404 1;404 0;");

    // A body over 16 MiB is refused unread and the connection closed, with a
    // handler and without one.
    const std::string big = root().at("big.bin");
    {
        FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(fileno(f), XCProcessHttpRequest::kMaxBodyLength + 1), 0);
        std::fclose(f);
    }
    EXPECT_EQ(twoRequests({"-X", "PUT", "--data-binary", "@" + big}, "/services/devices/info.xml"),
              "413 1;404 1;");
    EXPECT_EQ(twoRequests({"-X", "PUT", "--data-binary", "@" + big}, "/services/unknown/x.xml"),
              "413 1;404 1;");

    // While the engine is busy everything is answered 503 but the browser
    // client's own files, which read nothing a reload frees.
    ASSERT_TRUE(XCEngineLock::getInstance()->setBusy(true, 1000));
    for (const char* path : {"/", "/html/index.html", "/services/devices/info.xml", "/services/api/devices"})
        EXPECT_EQ(status(path), "503") << path;
    EXPECT_EQ(status("/html5/index.html"), "200");
    EXPECT_EQ(status("/services/devices/info.xml", {"-X", "DELETE"}), "503");
    // In the words the browser client tells the operator by.
    const std::string busy = curl("/services/devices/info.xml");
    EXPECT_NE(busy.find("\r\n\r\nThe engine is busy; ask again later"), std::string::npos) << busy;
    ASSERT_TRUE(XCEngineLock::getInstance()->setBusy(false, 1000));
    EXPECT_EQ(status("/services/devices/info.xml"), "200");
}

// A reload may free what a request in progress uses: taking the busy flag
// waits until that request is answered, refusing the new ones meanwhile.
TEST_F(DispatchTest, TheBusyFlagWaitsForTheRequestInProgress) {
    SlowRequest slow([this]() { return curl("/services/slow/x.xml"); });
    XCEngineLock& lock = *XCEngineLock::getInstance();
    std::atomic<bool> taken{false};
    std::thread reload([&]() { taken = lock.setBusy(true, 60000); });
    while (!lock.isBusy())
        std::this_thread::yield();
    EXPECT_EQ(status("/services/devices/info.xml"), "503");
    EXPECT_FALSE(taken.load()) << "the flag came while a request was in progress";

    const std::string slowAnswer = slow.finish();
    reload.join();
    EXPECT_EQ(slowAnswer.substr(0, 12), "HTTP/1.1 200") << slowAnswer;
    EXPECT_TRUE(taken.load());
    ASSERT_TRUE(lock.setBusy(false, 0));
    EXPECT_EQ(status("/services/devices/info.xml"), "200");
}

// A request that runs long keeps the other clients out for one held wait of
// the busy flag only: they are answered while the taking waits for it, and
// the taking gets the flag when it ends.
TEST_F(DispatchTest, ALongRequestKeepsOtherClientsOutForOneHeldWaitOnly) {
    SlowRequest slow([this]() { return curl("/services/slow/x.xml"); });
    XCEngineLock& lock = *XCEngineLock::getInstance();
    lock.setHeldWaitMs(50);
    struct Watch : XCEngineLock::TakingWatch {
        void requestsKeptItOut(int) override { ++keptOut; }
        std::atomic<int> keptOut{0};
    } watch;
    std::atomic<bool> taken{false};
    std::thread reload([&]() { taken = lock.takeBusy(600000, &watch) == XCEngineLock::Taking::Taken; });
    EXPECT_TRUE(waitUntil([&] { return watch.keptOut.load() > 0; }, 60000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status("/services/devices/info.xml"), "200") << i;
    EXPECT_FALSE(taken.load()) << "the flag came while a request was in progress";

    const std::string slowAnswer = slow.finish();
    reload.join();
    EXPECT_EQ(slowAnswer.substr(0, 12), "HTTP/1.1 200") << slowAnswer;
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(watch.keptOut.load(), 1);
    EXPECT_EQ(status("/services/devices/info.xml"), "503");
    ASSERT_TRUE(lock.setBusy(false, 0));
    EXPECT_EQ(status("/services/devices/info.xml"), "200");
}

TEST_F(DispatchTest, EditingServicesAreReachedOnlyUnderTheHeldLocksId) {
    const std::vector<std::string> put{"-X", "PUT", "--data-binary", "<x/>"};
    const std::string someId = "01234567-89AB-CDEF-0123-456789ABCDEF";
    EXPECT_EQ(status("/services/" + someId + "/devices/info.xml", put), "404");
    EXPECT_EQ(status("/services/html5Api/info.xml", put), "200");

    XCEngineLock& lock = *XCEngineLock::getInstance();
    ASSERT_TRUE(lock.lock());
    const std::string id = lock.getLockId().data();
    ASSERT_FALSE(id.empty());
    const std::string answer = body(curl("/services/" + id + "/devices/info.xml?id=7", put));
    EXPECT_NE(answer.find("<path>info.xml?id=7</path>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<bodyLength>4</bodyLength>"), std::string::npos) << answer;

    std::string lower = id;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& path :
         {"/services/" + someId + "/devices/info.xml", "/services/" + lower + "/devices/info.xml",
          "/services/" + id + "devices/info.xml", "/services/" + id.substr(0, 10) + "/devices/info.xml",
          "/services/" + id + "/engine/info.xml", std::string("/services/html5Api/info.xml")})
        EXPECT_EQ(status(path, put), "404") << path;
    // The first table still comes first.
    EXPECT_EQ(status("/services/devices/info.xml", put), "200");

    lock.unlock();
    EXPECT_EQ(status("/services/" + id + "/devices/info.xml", put), "404");
    EXPECT_EQ(status("/services/html5Api/info.xml", put), "200");
}

// The heads whose answer is as long as the request asks, as the dispatch
// routes them: records, tables, graphs, stored events, files and status
// trees and tables, whatever their format or query; not the light answers
// of the same services, other methods, or paths that only look like them.
TEST(LongAnswerHeads, AreTheRecordsTablesGraphsFilesAndStatusTreesAsRouted) {
    const struct {
        const char* head;
        bool longAnswer;
    } cases[] = {
        {"GET /services/user/records.xml?var=M.VI1&begin=01012026000000 HTTP/1.1", true},
        {"GET /services/user/records.json HTTP/1.1", true},
        {"GET /services/user/recordsEve.xml HTTP/1.1", true},
        {"GET /services/user/recordsLog.json HTTP/1.1", true},
        {"GET /services/logger/table.json?period=10 HTTP/1.1", true},
        {"GET /services/logger/table.xml HTTP/1.1", true},
        {"GET /services/logger/graph.xml HTTP/1.1", true},
        {"GET /services/bd/records.xml HTTP/1.1", true},
        {"GET /services/bd/events.xml HTTP/1.1", true},
        {"GET /services/events/logger.xml HTTP/1.1", true},
        {"GET /services/events/table.xml HTTP/1.1", true},
        {"GET /services/files/data/Meter/202611.dat HTTP/1.1", true},
        {"GET /services/html5Api/records.json HTTP/1.1", true},
        {"GET /services/html5Api/eventsRecords.json HTTP/1.1", true},
        {"GET /services/bd/recordsEve.xml HTTP/1.1", true},
        {"GET /services/user/recordsEve.json HTTP/1.1", true},
        {"GET /services/user/recordsLog.xml HTTP/1.1", true},
        {"GET /services/html5Api/recordsEve.json HTTP/1.1", true},
        {"GET /services/html5Api/recordsLog.json HTTP/1.1", true},
        {"GET /services/files/cfg/default.xeve HTTP/1.1", true},
        {"GET /services/user/events.xml?begin=01112026000000 HTTP/1.1", true},
        {"GET /services/user/events.json HTTP/1.1", true},
        {"GET /services/user/eventsExtended.xml HTTP/1.1", true},
        {"GET /services/user/eventsExtended.json HTTP/1.1", true},
        {"GET /services/devices/deviceFile?id=M&type=STD HTTP/1.1", true},
        {"GET /services/devices/deviceFileDates?id=M&type=STD HTTP/1.1", false},
        {"GET /services/devices/deviceInfo.xml HTTP/1.1", false},
        {"GET /services/devices/statusTree.xml HTTP/1.1", true},
        {"GET /services/devices/statusTree.json?id=L HTTP/1.1", true},
        {"GET /services/devices/statusTable.xml HTTP/1.1", true},
        {"GET /services/devices/statusTable.json HTTP/1.1", true},
        {"GET /services/user/eventsInfo.xml HTTP/1.1", false},
        {"GET //services/user/records.xml HTTP/1.1", false},
        {"GET /services/user/values.xml?var=M.VI1 HTTP/1.1", false},
        {"GET /services/user/devices.xml HTTP/1.1", false},
        {"GET /services/html5Api/status.json HTTP/1.1", false},
        {"GET /services/html5Api/devicesStatus.json HTTP/1.1", false},
        {"GET /services/events/actived.xml HTTP/1.1", false},
        {"GET /services/files/ HTTP/1.1", false},
        {"GET /services/api/user/records.xml HTTP/1.1", false},
        {"GET /html5/index.html HTTP/1.1", false},
        {"GET /user/records.xml HTTP/1.1", false},
        {"PUT /services/user/records.xml HTTP/1.1", false},
        {"POST /services/logger/table.json HTTP/1.1", false},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.head) + "\r\nHost: x\r\n\r\n";
        XCHttpRequestHeader head;
        ASSERT_TRUE(head.parse(text.data(), static_cast<int32_t>(text.size()))) << c.head;
        EXPECT_EQ(c.longAnswer, answerMayBeLong(head)) << c.head;
    }
}

// The pieces of the system services that can be checked without a daemon:
// the form-upload reader over every way of cutting the body, the device
// status walk, the set-up fields, the memory share and the folder removals
// that must never follow a link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/json/JsonDocument.h"
#include "foundation/sys/SystemConfRecord.h"
#include "http/edit/XCMultipartUploadWriter.h"
#include "http/edit/XCProcessHttpRequestPutSystem.h"
#include "http/query/XCHostSetupDocument.h"
#include "http/query/XCProcessHttpRequestGetSystem.h"
#include "support/ScratchFolder.h"

namespace {

// Appends by length, so NUL bytes in the content survive and the pieces join up however the writer
// hands them over. It never reports a failure.
class UploadCollector : public XCMultipartUploadWriter::Sink {
public:
    bool write(const char* bytes, size_t length) override {
        data.append(bytes, length);
        return true;
    }
    std::string data;
};

// The line break before the closing delimiter belongs to the delimiter and not to the content, so
// the reader has to hold it back until it knows what follows.
std::string uploadBody(const std::string& content) {
    return "--XyZ12\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.tar\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           content + "\r\n--XyZ12--\r\n";
}

} // namespace

// The content holds "--XyZ1", one character short of the delimiter, and ends in a line break and a
// dash, which is how a delimiter starts. A reader that drops or releases held bytes too early
// loses or adds some of them. The NUL is added as a single char because a string literal would end
// there.
TEST(SystemUploadWriter, KeepsExactlyTheFirstPartWhereverTheBodyIsCut) {
    // Content that holds near-delimiters and blank lines of its own.
    const std::string content = std::string("\r\n\r\nhead\r\n--XyZ1\r\n--XyZ") + '\0' + "tail\r\n-";
    const std::string body = uploadBody(content);
    // The first cut takes every position, both ends included, so empty pieces are fed as well. The
    // second moves in steps of 7 to keep the number of pairs down, and starts at the first, which
    // makes the middle piece empty.
    for (size_t cut = 0; cut <= body.size(); ++cut) {
        for (size_t second = cut; second <= body.size(); second += 7) {
            SCOPED_TRACE(std::to_string(cut) + "/" + std::to_string(second));
            UploadCollector sink;
            XCMultipartUploadWriter writer(sink);
            writer.feed(body.data(), cut);
            writer.feed(body.data() + cut, second - cut);
            writer.feed(body.data() + second, body.size() - second);
            // ASSERT ends the test at the first bad pair of cuts, which the trace names, instead
            // of repeating the failure for the others.
            ASSERT_TRUE(writer.isComplete());
            ASSERT_EQ(content, sink.data);
        }
    }
}

TEST(SystemUploadWriter, RefusesBodiesThatAreNoFormUpload) {
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"no blank line", "--XyZ12\r\nContent-Disposition: form-data\r\nabc"},
        {"no delimiter line", "plain archive bytes\r\n\r\nmore"},
        {"no closing delimiter", "--XyZ12\r\nA: b\r\n\r\ncontent without its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadCollector sink;
        XCMultipartUploadWriter writer(sink);
        writer.feed(c.body.data(), c.body.size());
        EXPECT_FALSE(writer.isComplete());
    }
    // An empty file is still a complete upload: the closing delimiter follows the blank line at
    // once and the length is 0.
    UploadCollector sink;
    XCMultipartUploadWriter writer(sink);
    const std::string empty = uploadBody("");
    writer.feed(empty.data(), empty.size());
    EXPECT_TRUE(writer.isComplete());
    EXPECT_EQ(0u, writer.getContentLength());
}

// In these rows 34 or 6 beside a 4 gives 2, and the order of 34 and 4 makes no difference. A 4
// beside 1, 3, 7 or 130 gives 4. With no devices at all the result is 1.
TEST(SystemStatus, DeviceStatusFollowsTheWalkRules) {
    const struct {
        std::vector<int> statuses;
        int expected;
    } cases[] = {
        {{}, 1},        {{34, 4}, 2},   {{4, 34}, 2}, {{1, 130, 257}, 1},
        {{4, 1, 3}, 4}, {{1, 4, 7}, 4}, {{6, 4}, 2},  {{130, 4, 130}, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, XCProcessHttpRequestGetSystem::combineDeviceStatus(c.statuses));
}

// A quote, a blank or a shell substitution in the host name refuses the set-up, while a value that
// is no string is passed over and the old name stays. The refused rows don't check the record. The
// row with $(reboot) needs the j delimiter, as its text contains the characters that would end a
// plain raw string.
TEST(SystemSetup, SetupFieldsAreCutAndCheckedBeforeAnythingIsWritten) {
    const struct {
        const char* json;
        bool valid;
        const char* hostName;
    } cases[] = {
        {R"({"network":{"hostname":"box-2"}})", true, "box-2"},
        {R"({"network":{"hostname":"a\"b"}})", false, nullptr},
        {R"j({"network":{"hostname":"$(reboot)"}})j", false, nullptr},
        {R"({"network":{"hostname":"a b"}})", false, nullptr},
        {R"({"network":{"hostname":7}})", true, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        JsonDocument json;
        // The JSON itself must be readable, so that a refusal can only come from the check of the
        // fields.
        ASSERT_TRUE(json.parse(c.json));
        SystemConfRecord record;
        record.hostName = "old";
        EXPECT_EQ(c.valid, XCProcessHttpRequestPutSystem::applySetupToSystemConf(*json.getRoot(), record));
        if (c.hostName != nullptr) {
            EXPECT_EQ(c.hostName, record.hostName);
        }
    }
    // A name that is too long is shortened and accepted, not refused: 100 characters become 79.
    JsonDocument longName;
    ASSERT_TRUE(longName.parse(("{\"network\":{\"hostname\":\"" + std::string(100, 'h') + "\"}}").c_str()));
    SystemConfRecord record;
    EXPECT_TRUE(XCProcessHttpRequestPutSystem::applySetupToSystemConf(*longName.getRoot(), record));
    EXPECT_EQ(std::string(79, 'h'), record.hostName);
}

TEST(SystemSetup, MemoryShareIsUnknownWithoutATotal) {
    EXPECT_EQ("?", hostMemoryUsedText("MemTotal: 0 kB\nMemFree: 0 kB\n"));
    EXPECT_EQ("?", hostMemoryUsedText(""));
    // Free memory, buffers and cache all count as unused: 1000 - 200 - 20 - 30 leaves 750 of 1000,
    // or 75.0%.
    EXPECT_EQ("75.0%",
              hostMemoryUsedText("MemTotal: 1000 kB\nMemFree: 200 kB\nBuffers: 20 kB\nCached: 30 kB\n"));
}

TEST(SystemFolders, RemovalsNeverFollowLinksOutOfTheirFolder) {
    ScratchFolder root;
    root.write("outside/keep.txt", "keep");
    root.write("outside/2024/01/keep.i1", "keep");
    root.write("data/2024/01/a.std", "data");
    root.write("data/2024/01/a.i1", "index");
    root.write("data/2024/02/b.idx", "index");
    // Three links lead outside: one to a folder inside a year, one in the place of a year folder,
    // and one to a file under an index file's name. They are asserted because without them the
    // test would prove nothing.
    ASSERT_EQ(0, ::symlink(root.at("outside").c_str(), root.at("data/2024/link").c_str()));
    ASSERT_EQ(0, ::symlink(root.at("outside/2024").c_str(), root.at("data/2025").c_str()));
    ASSERT_EQ(0, ::symlink(root.at("outside/keep.txt").c_str(), root.at("data/2024/01/z.i9").c_str()));

    // The three are a.i1, b.idx and the link z.i9, which is removed as a link while the file it
    // points to stays. The keep.i1 behind the folder links is neither deleted nor counted.
    EXPECT_EQ(3, XCProcessHttpRequestPutSystem::deleteIndexFiles(root.at("data")));
    EXPECT_EQ("data", root.read("data/2024/01/a.std"));
    EXPECT_NE(0, ::access(root.at("data/2024/01/a.i1").c_str(), F_OK));
    EXPECT_EQ("keep", root.read("outside/2024/01/keep.i1"));
    EXPECT_EQ("keep", root.read("outside/keep.txt"));

    // The path is given with a slash at its end, and the folder itself has to go too, not just
    // what it holds.
    EXPECT_TRUE(XCProcessHttpRequestPutSystem::removeFolderTreeNoFollow(root.at("data") + "/"));
    struct stat st;
    // lstat looks at the entry itself, so even a dangling link left under this name would be
    // noticed.
    EXPECT_NE(0, ::lstat(root.at("data").c_str(), &st));
    EXPECT_EQ("keep", root.read("outside/keep.txt"));
    EXPECT_EQ("keep", root.read("outside/2024/01/keep.i1"));
}

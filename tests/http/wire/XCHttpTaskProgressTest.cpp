/*
 * Runs a progress publisher on one end of a connected socket pair and reads the other end, so the
 * checks are made on the bytes a client receives. A publishing test writes a multipart header
 * first, starts the publisher and waits for its part count to rise. The server end is closed
 * before the client reads up to the close. The last test needs no socket.
 */
#include <gtest/gtest.h>

#include <string>

#include "../server/HttpTestSupport.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "http/wire/XCSocket.h"
#include "support/WaitUntil.h"

namespace {

// The search restarts one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t progressCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(XCHttpTaskProgress, PublishesPartsUntilStoppedThenTheResult) {
    XCSocket serverEnd, clientEnd;
    ASSERT_TRUE(httptest::openPair(serverEnd, clientEnd));
    XCHttpResponse response(serverEnd);
    ASSERT_TRUE(response.writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart));
    {
        XCHttpTaskProgress progress(&response, L"commSystem");
        ASSERT_EQ(0, progress.start());
        progress.setTitle("IDS_34935");
        progress.setDescriptions("a <b>", "<textId>IDS_00001</textId>");
        // The period must be short enough for both descriptions to get their turn within the six
        // parts awaited below.
        progress.setAlternationPeriod(100);
        progress.setPercentDone(100.0);
        // Parts follow each other about every 50 ms.
        ASSERT_TRUE(waitUntil([&] { return progress.getPartCount() >= 6; }, 10000));
        // The result has to be filled in before finish(), which sends it as the last part. Its
        // root element carries the name given to the constructor, commSystem.
        progress.resultDocument.getRoot()->addChild(L"version")->setText(L"4.29.0");
        EXPECT_TRUE(progress.finish());
        EXPECT_EQ(XCHttpTaskProgress::STOPPED, progress.getState());
    }
    serverEnd.close();
    const std::string bytes = httptest::readUntilClosed(clientEnd.getHandle(), 5000);
    EXPECT_GE(progressCount(bytes, "<taskBlock>"), 6u);
    EXPECT_NE(std::string::npos,
              bytes.find("<percentDone>100.00</percentDone><estimatedTimeToFinish></estimatedTimeToFinish>"
                         "<title><text><textId>IDS_34935</textId></text></title>"));
    // Both descriptions were shown: the escaped text and the inner XML.
    EXPECT_NE(std::string::npos, bytes.find("<description><text><textStr>a &lt;b&gt;</textStr></text>"));
    EXPECT_NE(std::string::npos, bytes.find("<description><text><textId>IDS_00001</textId></text>"));
    const std::string tail = "<commSystem><version>4.29.0</version></commSystem>\r\n--simple boundary--";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(tail, bytes.substr(bytes.size() - tail.size()));
}

TEST(XCHttpTaskProgress, AClientThatLeavesStopsThePublisher) {
    XCSocket serverEnd, clientEnd;
    ASSERT_TRUE(httptest::openPair(serverEnd, clientEnd));
    serverEnd.setSendTimeout(1000);
    XCHttpResponse response(serverEnd);
    ASSERT_TRUE(response.writeHeader(200, XCHttpResponse::FlagMultipart));
    XCHttpTaskProgress progress(&response, L"r");
    progress.start();
    ASSERT_TRUE(waitUntil([&] { return progress.getPartCount() >= 1; }, 10000));
    clientEnd.shutdownBoth();
    clientEnd.close();
    EXPECT_TRUE(waitUntil([&] { return progress.clientGone(); }, 10000));
    // Taken once the client is known to be gone; the same count after stop() shows that no further
    // part was published in between.
    const int parts = progress.getPartCount();
    progress.stop();
    EXPECT_EQ(parts, progress.getPartCount());
}

TEST(XCHttpTaskProgress, InnerXmlAndIdleStops) {
    const struct {
        const char* text;
        const char* inner;
    } cases[] = {
        {"IDS_00796", "<textId>IDS_00796</textId>"},
        {"<textId>IDS_1</textId><textStr>x</textStr>", "<textId>IDS_1</textId><textStr>x</textStr>"},
        {"a<b & \"c\"", "<textStr>a&lt;b &amp; &quot;c&quot;</textStr>"},
        {"", "<textStr></textStr>"},
    };
    // A lone identifier is wrapped in textId, ready inner XML passes unchanged, and other text,
    // the empty one included, is escaped into textStr.
    for (const auto& c : cases) {
        std::string out;
        XCHttpTaskProgress::makeInnerXml(out, c.text);
        EXPECT_EQ(c.inner, out) << c.text;
    }
    // No response and no start(): stop() must still return, twice in a row, and leave the state
    // STOPPED.
    XCHttpTaskProgress idle;
    idle.stop();
    idle.stop();
    EXPECT_EQ(XCHttpTaskProgress::STOPPED, idle.getState());
}

} // namespace

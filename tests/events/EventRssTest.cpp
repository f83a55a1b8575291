/*
 * Drives an event above and below its limit on the fake wall clock and checks the RSS feed that
 * the event system writes into the scratch folder. The fixture sets the site's address first,
 * configure() then switches the feed on or off through a preferences text, and each test loads its
 * events after that. setX() only changes the input; step() makes the event look at it, so the two
 * go in pairs. The feed itself is read back from disk, by xmllint and by XmlDocument.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/sys/ProgramDirectories.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "EventTestSupport.h"

namespace {

class EventRssTest : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        scratch.makeDirs("usr/share/telvaro/html5");
        XCEventSystem::RssSite site;
        site.url = XCWString(L"box.example");
        site.httpPort = 8080;
        site.languageCode = XCWString(L"en");
        site.programName = XCWString(L"Telvaro");
        system->setRssSite(site);
    }
    void configure(const std::string& preferences) {
        XmlDocument document;
        ASSERT_TRUE(document.parse(preferences.c_str()));
        system->loadRssConfig(document.getRoot());
    }
    // xmllint is a program of its own, so it needs the path as the host knows it, not the one the
    // event system uses.
    std::string feedHostPath() {
        XCString path;
        wideToUtf8(path, XCEventSystem::rssFeedPath());
        return XCHostPath::map(path.data());
    }
};

TEST_F(EventRssTest, FeedIsValidNewestFirstBoundedAndEscapedOnce) {
    configure("<rss><active>T</active><items>3</items></rss>");
    // The feed lies in the html folder the static-file handler serves.
    EXPECT_EQ(w(getShareDirectory()) + L"html/events.rss", w(XCEventSystem::rssFeedPath()));
    loadEvents(
        eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96701</id><name>Feed</name>"
                       "<description>Pump &lt;2&gt; &amp; tank</description><rssActivate>T</rssActivate>"
                       "<rssDeactivate>T</rssDeactivate><condition>[D.X]&gt;3</condition>"
                       "<annotation>level &lt;%a1&gt; &amp;</annotation>"
                       "<arguments><argument><value>[D.X]</value><format>1.0</format></argument>"
                       "</arguments></event>"));
    XCEventDriver* feed = event(L"Feed");
    ASSERT_NE(nullptr, feed);
    // X goes 4, 1, 5, 1, 6, 1 and the clock moves 60 s, in microseconds, after each step. The
    // changes fall on 10:00 to 10:05, one a minute, and no two share a pubDate.
    for (int i = 0; i < 3; ++i) {
        setX(4.0 + i);
        step(feed);
        EventTestClocks::wall() += 60LL * 1000000;
        setX(1.0);
        step(feed);
        EventTestClocks::wall() += 60LL * 1000000;
    }
    const ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", feedHostPath()});
    EXPECT_EQ(0, lint.exitCode);

    XmlDocument document;
    ASSERT_TRUE(document.parse(scratch.read("usr/share/telvaro/html/events.rss").c_str()));
    const XmlNode* channel = document.getRoot()->findNode(L"channel");
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(L"http://box.example:8080", childText(channel, L"link"));
    std::vector<const XmlNode*> items;
    for (auto it = channel->childrenBegin(); it != channel->childrenEnd(); ++it) {
        if ((*it)->getName() == XCWString(L"item"))
            items.push_back(*it);
    }
    ASSERT_EQ(3u, items.size());
    // Six changes, three kept, the newest (the last OFF at 10:05) first.
    EXPECT_EQ(L"Fri, 15 Mar 2024 10:05:00 GMT", childText(items[0], L"pubDate"));
    EXPECT_EQ(L"Fri, 15 Mar 2024 10:04:00 GMT", childText(items[1], L"pubDate"));
    EXPECT_EQ(L"Fri, 15 Mar 2024 10:03:00 GMT", childText(items[2], L"pubDate"));
    // The newest item is an OFF at X = 1, yet the text has 6, the value at its activation.
    // childText gives parsed text, so the entities left belong to the HTML inside the description.
    EXPECT_EQ(L"<p><b>Pump &lt;2&gt; &amp; tank</b></p><p>level &lt;6&gt; &amp;</p>",
              childText(items[0], L"description"));
    EXPECT_EQ(0u, childText(items[0], L"title").find(L"Feed ("));
    // No temporary file is left beside the feed.
    EXPECT_EQ((std::set<std::string>{"channelevents.rss", "events.rss"}),
              folderEntries(scratch.at("usr/share/telvaro/html")));

    // The channel is read back at the next preferences load; the port moves
    // its link.
    XCEventSystem::RssSite site;
    site.url = XCWString(L"box.example");
    site.httpPort = 9090;
    system->setRssSite(site);
    // This text has no items element, and the limit is still expected to be 3.
    configure("<rss><active>T</active></rss>");
    EXPECT_EQ(3, system->maximumItems());
    // X ended at 1.0, so 5.0 is a new activation, which has the feed written with the new port.
    setX(5.0);
    step(feed);
    ASSERT_TRUE(document.parse(scratch.read("usr/share/telvaro/html/events.rss").c_str()));
    EXPECT_EQ(L"http://box.example:9090", childText(document.getRoot()->findNode(L"channel"), L"link"));
}

TEST_F(EventRssTest, NothingIsWrittenWhileRssIsOff) {
    configure("<rss><active>F</active></rss>");
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96702</id><name>Quiet</name>"
                              "<rssActivate>T</rssActivate><condition>[D.X]&gt;3</condition></event>"));
    setX(4.0);
    step(event(L"Quiet"));
    // Shows that the event did change, so the missing feed comes from the switch and not from an
    // idle event.
    EXPECT_TRUE(event(L"Quiet")->isActive());
    EXPECT_FALSE(scratch.exists("usr/share/telvaro/html/events.rss"));
}

} // namespace

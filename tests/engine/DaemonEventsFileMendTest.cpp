// The events file "default.xeve" broken by a hand edit and mended while the
// daemon runs: the device events a listener could not take while the file
// did not read are kept in memory and written beside the file's own list
// once it reads again (a reload used to take the file's list alone, and
// the events held meanwhile were gone), and the editor's events list over
// the broken file is refused naming it (it used to answer 200 with no
// event while the events stayed in force).

#include <gtest/gtest.h>

#include <string>

#include "engine/BrokenConfigFiles.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

const int kMendCeilingMs = 90000;
const char* const kEvents = "mnt/f1/Cfg/default.xeve";
const char* const kApplication = "mnt/f1/Cfg/default.xcfg";

// The application with one device listener on a port nothing listens on.
void writeListenerApplication(const DaemonFixture& d, int closedPort) {
    d.root().write(
        kApplication,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information><program>"
        "Telvaro</program><version>4.29.0</version></information><commSystem/><deviceGroups/>"
        "<viewSetups/><unitSetups/><preferences><deviceListeners><deviceListener><id>LST</id>"
        "<ip>127.0.0.1</ip><socket>" +
            std::to_string(closedPort) +
            "</socket><uri>/events.xml</uri></deviceListener></deviceListeners></preferences></main>");
    d.root().write(kEvents,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><eventsGroups/>"
                   "<events><event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Never</name>"
                   "<condition>[R$SYS.NEVE]&lt;0</condition></event></events></main>\n");
}

std::string deviceEvent(const std::string& text) {
    return "<event><type>1</type><text>" + text + "</text></event>";
}

} // namespace

TEST(DaemonEventsFileMend, DeviceEventsHeldWhileTheFileDidNotReadAreSavedOnceItIsMended) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "F");
    daemonWriteEngineWithUser(d);
    writeListenerApplication(d, DaemonFixture::freePort());
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    int status = 0;

    // Not taken by the listener: kept in the file.
    daemonDigestPut(d, "/services/devicesEvents/event.xml", deviceEvent("first"), status);
    ASSERT_EQ(200, status);
    ASSERT_TRUE(
        waitUntil([&] { return d.root().read(kEvents).find("<text>first</text>") != std::string::npos; },
                  kMendCeilingMs))
        << d.root().read(kEvents) << d.stderrText();
    const std::string saved = d.root().read(kEvents);

    // Half typed: the reload is refused, the next event waits in memory
    // and the file is left as it is.
    const std::string broken = breakFile(d, kEvents, false);
    EXPECT_NE(std::string::npos, daemonReload(d, pid).find("Reload refused")) << d.stderrText();
    daemonDigestPut(d, "/services/devicesEvents/event.xml", deviceEvent("second"), status);
    ASSERT_EQ(200, status);
    ASSERT_TRUE(
        waitUntil([&] { return d.stderrText().find("Lost device events not saved, ") != std::string::npos; },
                  kMendCeilingMs))
        << d.stderrText();
    EXPECT_EQ(broken, d.root().read(kEvents));

    // Mended to the bytes it had: the held event is written by the reload,
    // after the file's own, and the next one after both.
    d.root().write(kEvents, saved);
    const std::string said = daemonReload(d, pid);
    EXPECT_NE(std::string::npos, said.find("Configuration reloaded: ")) << said << d.stderrText();
    std::string stored = d.root().read(kEvents);
    EXPECT_NE(std::string::npos, stored.find("<text>second</text>")) << stored;
    daemonDigestPut(d, "/services/devicesEvents/event.xml", deviceEvent("third"), status);
    ASSERT_EQ(200, status);
    ASSERT_TRUE(waitUntil(
        [&] {
            stored = d.root().read(kEvents);
            return stored.find("<text>third</text>") != std::string::npos;
        },
        kMendCeilingMs))
        << stored << d.stderrText();
    const size_t first = stored.find("<text>first</text>");
    const size_t second = stored.find("<text>second</text>");
    const size_t third = stored.find("<text>third</text>");
    EXPECT_TRUE(first < second && second < third) << stored;
    for (const char* text : {"<text>first</text>", "<text>second</text>", "<text>third</text>"})
        EXPECT_EQ(1u, occurrences(stored, text)) << stored;
    // The events and their groups are written back as they were.
    EXPECT_NE(std::string::npos, stored.find("<name>Never</name>")) << stored;
    EXPECT_EQ(1u, occurrences(d.stderrText(), "Lost device events saved again in /mnt/f1/Cfg/default.xeve"))
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// The editor's events list and time tables over their file as it stands:
// the events in force listed, a broken file refused naming it and where it
// breaks, an absent one answered as holding nothing.
TEST(DaemonEventsFileMend, TheEditorsListsOverABrokenFileAreRefusedNamingIt) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "F");
    daemonWriteEngineWithUser(d);
    writeListenerApplication(d, DaemonFixture::freePort());
    const char* const timeTables = "mnt/f1/Cfg/default.xtmt";
    d.root().write(timeTables, "<main><days><day><id>D1</id><name>Workday</name></day></days><weeks/>"
                               "<calendars/></main>\n");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const struct {
        const char* file;
        const char* request;
        const char* held; // what the list holds of the file
        const char* reason;
    } cases[] = {
        {kEvents, "/services/events/get.xml", "<name>Never</name>",
         "not a well-formed XML document at line 2, column 55: no element found"},
        {kEvents, "/services/events/get.xml?info=EVENTS", "<name>Never</name>",
         "not a well-formed XML document at line 2, column 55: no element found"},
        {timeTables, "/services/events/getCalendars.xml", "<name>Workday</name>",
         "not a well-formed XML document at line 1, column 42: unclosed token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        int status = 0;
        std::string body = daemonDigestGet(d, c.request, status);
        EXPECT_EQ(200, status) << body;
        EXPECT_NE(std::string::npos, body.find(c.held)) << body;

        const std::string whole = d.root().read(c.file);
        const std::string broken = breakFile(d, c.file, false);
        body = daemonDigestGet(d, c.request, status);
        EXPECT_EQ(500, status) << body;
        EXPECT_EQ(std::string("Cannot use the configuration file /") + c.file + ": " + c.reason + "\n", body);
        EXPECT_EQ(broken, d.root().read(c.file));

        ASSERT_EQ(0, ::unlink(d.at(c.file).c_str()));
        body = daemonDigestGet(d, c.request, status);
        EXPECT_EQ(200, status) << body;
        EXPECT_EQ(std::string::npos, body.find(c.held)) << body;
        d.root().write(c.file, whole);
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

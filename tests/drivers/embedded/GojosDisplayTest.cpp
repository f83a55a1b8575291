/*
 * Checks how the box turns its configured list of variables into tmp/display.xml and tells a
 * display process about it with SIGUSR1. The fixture starts a real child process, points the host
 * paths at a scratch folder and stores the child's pid in var/run/uid.pid. The tests change
 * variables, call writeDisplayFile and then look at the file, at the child's answer from
 * signalled(), or at both. The display program name is static in the box class, so a change would
 * reach later tests if TearDown did not set it to "uid". The last test needs no fixture and checks
 * the fitting of single texts.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "GojosTestSupport.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "platform/XCHostPath.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// The display file of the host box, checked with xmllint, and the display
// process played by tests/peers/display_process.py.

namespace {

// GONE.C1 names a device that does not exist when the box is loaded, so its item shows question
// marks. The accents are UTF-8 bytes; a hex escape takes in every hex digit behind it, so a letter
// from a to f must not follow one directly.
const char* const kDisplayApplication =
    "<devices><device><id>B1</id><name>BOX</name><driver>GOJOSEMBEDDED</driver><revision>R7</revision>"
    "<displayVars><enableDateTime>F</enableDateTime><vars>"
    "<var><num>1</num><name>BOX.C1</name><description>Ca\xc3\xb1o\xc3\xb3\tx "
    "1234567890123456</description></var>"
    "<var><num>2</num><name>BOX.DI1</name><description>Door</description></var>"
    "<var><num>3</num><name>GONE.C1</name><description>Gone</description></var>"
    "</vars></displayVars></device></devices>";

class GojosDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        root.makeDirs("tmp");
        root.makeDirs("var/run");
        XCHostPath::setRoot(root.path());
        display.reset(new PeerProcess({"/usr/bin/python3", TELVARO_PEERS_DIR "/display_process.py"}));
        // Waiting for READY keeps signals away from a child that is still starting: SIGUSR1 and
        // SIGUSR2 end a process by default.
        ASSERT_EQ(0u, display->readLine(30000).rfind("READY", 0)) << display->errorOutput();
        root.write("var/run/uid.pid", std::to_string(display->pid()) + "\n");
        XCDriverEmbeddedDeviceGOJOS::setDisplayProgramName("display_process.py");
        settings.reset(new GojosSettings(kDisplayApplication));
        box = loadGojosBox(settings->document());
        box->registerName();
    }
    void TearDown() override {
        XCDriverEmbeddedDeviceGOJOS::setDisplayProgramName("uid");
        box.reset();
        settings.reset();
        display.reset();
        XCHostPath::resetRoot();
        events.reset();
    }
    void set(const wchar_t* name, double value) { box->findVariable(name)->setValueDouble(value); }
    // "USR1" when the display process was signalled since the last call.
    std::string signalled() {
        ::kill(display->pid(), SIGUSR2);
        // The SIGUSR2 sent above is an end mark: without it, a missing USR1 would show only after
        // the 30 second timeout. When USR1 comes first, the USR2 line is still waiting and must be
        // read too, or the next call would take it for its own answer.
        std::string line = display->readLine(30000);
        if (line == "USR1") {
            EXPECT_EQ("USR2", display->readLine(30000));
        }
        return line;
    }
    bool valid(const std::string& relative) {
        return runProgram({"/usr/bin/xmllint", "--noout", root.at(relative)}).exitCode == 0;
    }

    ScratchFolder root;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<PeerProcess> display;
    std::unique_ptr<GojosSettings> settings;
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOS> box;
};

TEST_F(GojosDisplay, TheFileShowsTheItemsAndIsRewrittenOnlyOnChange) {
    // The count is three although GONE.C1 cannot be found: a missing variable keeps its place in
    // the list.
    EXPECT_EQ(3, box->buildDisplayItems());
    set(L"C1", 12);
    set(L"DI1", 1);
    set(L"DI3", 1);
    set(L"DO2", 1);
    box->writeDisplayFile();
    ASSERT_TRUE(root.exists("tmp/display.xml"));
    EXPECT_TRUE(valid("tmp/display.xml"));
    const std::string file = root.read("tmp/display.xml");
    EXPECT_NE(std::string::npos, file.find("<id>R7</id>"));
    EXPECT_EQ(std::string::npos, file.find("$DATETIME$"));
    // DI1 and DI3 of the eight inputs are set, giving 10100000; DO2 of the six outputs gives
    // 010000.
    EXPECT_NE(std::string::npos,
              file.find("<line>INPUTS       OUTPUTS</line><line>10100000      010000</line>"));
    // The label cut to 20 characters, accents dropped, the tab a space.
    EXPECT_NE(std::string::npos,
              file.find("<line>Ca oo x 123456789012</line><line>12                  </line>"))
        << file;
    EXPECT_NE(std::string::npos, file.find("<line>Door</line><line>1                   </line>")) << file;
    EXPECT_NE(std::string::npos, file.find("<line>?</line><line>?                  ?</line>")) << file;
    EXPECT_EQ("USR1", signalled());

    // Nothing changed: no new file, no signal.
    ASSERT_EQ(0, ::unlink(root.at("tmp/display.xml").c_str()));
    // The old file was removed first, so a file found after this call could only come from a new
    // write.
    box->writeDisplayFile();
    EXPECT_FALSE(root.exists("tmp/display.xml"));
    EXPECT_EQ("USR2", signalled());

    set(L"C1", 13);
    box->writeDisplayFile();
    EXPECT_TRUE(root.exists("tmp/display.xml"));
    EXPECT_EQ("USR1", signalled());
}

TEST_F(GojosDisplay, APlantedLinkIsReplacedNotFollowed) {
    box->buildDisplayItems();
    root.write("victim", "keep");
    ASSERT_EQ(0, ::symlink(root.at("victim").c_str(), root.at("tmp/display.xml").c_str()));
    set(L"C1", 5);
    box->writeDisplayFile();
    EXPECT_EQ("keep", root.read("victim"));
    struct stat st;
    // lstat looks at the name itself. With stat, a link left in place would lead to the victim, a
    // regular file, and the type check would pass.
    ASSERT_EQ(0, ::lstat(root.at("tmp/display.xml").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0644, st.st_mode & 0777);
    EXPECT_TRUE(valid("tmp/display.xml"));
}

TEST_F(GojosDisplay, AForeignOrStalePidGetsNoSignal) {
    box->buildDisplayItems();
    // The pid file still names the living child, but its program is not "uid": the file is written
    // and the signal held back.
    XCDriverEmbeddedDeviceGOJOS::setDisplayProgramName("uid");
    set(L"C1", 1);
    box->writeDisplayFile();
    EXPECT_TRUE(root.exists("tmp/display.xml"));
    EXPECT_EQ("USR2", signalled());

    XCDriverEmbeddedDeviceGOJOS::setDisplayProgramName("display_process.py");
    // kill() with pid 0 signals the caller's whole process group, which would include this test
    // program.
    root.write("var/run/uid.pid", "0\n");
    set(L"C1", 2);
    box->writeDisplayFile();
    EXPECT_EQ("USR2", signalled());
}

TEST_F(GojosDisplay, AVariableThatComesBackRebuildsTheList) {
    box->buildDisplayItems();
    set(L"C1", 1);
    box->writeDisplayFile();
    ASSERT_EQ(0, ::unlink(root.at("tmp/display.xml").c_str()));
    // "GONE" appears: the list is rebuilt and nothing is written this time.
    XCDriverEmbeddedDeviceGOJOS gone(0);
    gone.setName(L"GONE");
    gone.registerName();
    ASSERT_NE(nullptr, gone.findVariable(L"C1"));
    set(L"C1", 2);
    // C1 has changed as well, so the absent file comes from the rebuild and not from unchanged
    // contents. The next call writes with the new list.
    box->writeDisplayFile();
    EXPECT_FALSE(root.exists("tmp/display.xml"));
    box->writeDisplayFile();
    EXPECT_TRUE(root.exists("tmp/display.xml"));
    EXPECT_EQ(std::string::npos, root.read("tmp/display.xml").find("?                  ?"));
}

TEST(GojosDisplayText, LinesAreFittedToTheDisplay) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"abcdefghijklmnopqrstuvwxy", L"abcdefghijklmnopqrst"},
                 {L"a\u00f1b\u00f3c", L"a boc"},
                 {L"\u00c0\u00c9\u00cd\u00d6\u00dc\u00e4\u00e8\u00ef\u00f2\u00f9", L"AEIOUaeiou"},
                 {L"x\ny\tz\u007f~}", L"x y z  }"},
                 {L"\u20ac1", L" 1"},
                 {L"", L""}};
    for (const auto& c : cases) {
        XCWString text(c.in);
        XCDriverEmbeddedDeviceGOJOS::fitDisplayText(text);
        EXPECT_EQ(XCWString(c.out), text) << static_cast<const void*>(c.in);
    }
}

} // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/XCEventAction.h"
#include "events/XCEventActionShellExecute.h"
#include "platform/XCClock.h"
#include "EventTestSupport.h"
#include "support/WaitUntil.h"

namespace {

class EventActionTest : public EventFixture {
protected:
    // A stub program under the host root that appends each of its arguments,
    // ended by a zero byte, to args.log in the scratch folder.
    void writeRecordingStub() {
        scratch.write("usr/bin/record-args",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                          scratch.at("args.log") + "'\n",
                      0755);
    }
    std::vector<std::string> recordedArguments() {
        std::vector<std::string> out;
        const std::string log = scratch.read("args.log");
        size_t start = 0;
        for (size_t at = log.find('\0'); at != std::string::npos; at = log.find('\0', start)) {
            out.push_back(log.substr(start, at - start));
            start = at + 1;
        }
        return out;
    }
};

TEST_F(EventActionTest, ShellActionPassesEachExpandedWordAsOneArgumentWithoutAShell) {
    writeRecordingStub();
    // U+013B, U+0124 and U+0160 would become ";", "$" and "`" if cut to 8 bits.
    const wchar_t* label = L"a;b $(touch pwned) 'q\" `id` \u013B\u0124\u0160";
    device.findVariableByCode(kEventCodeLabel)->setValueWChars(label);
    loadEvents(eventsDocument(
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96501</id><name>Shell</name>"
        "<condition>[D.X]&gt;3</condition><arguments><argument><value>[D.LABEL]</value></argument></"
        "arguments>"
        "<actions><activate><shellExecute><command>/usr/bin/record-args fixed</command>"
        "<parameter>%a1  %n x;y $(id)</parameter></shellExecute></activate></actions></event>"));
    XCEventDriver* shell = event(L"Shell");
    ASSERT_NE(nullptr, shell);
    setX(4.0);
    step(shell);
    ASSERT_TRUE(shell->isActive());

    const std::vector<std::string> expected = {
        "fixed", "a;b $(touch pwned) 'q\" `id` \xC4\xBB\xC4\xA4\xC5\xA0", "Shell", "x;y", "$(id)"};
    EXPECT_EQ(expected, recordedArguments());
    EXPECT_FALSE(scratch.exists("pwned"));

    // The description for clients keeps the command line form, escaped.
    XCString xml;
    ASSERT_TRUE(shell->actions(0, 0).at(0)->writeXml(xml));
    EXPECT_EQ(0, std::string(xml.data()).find("<id>"));
    EXPECT_NE(std::string::npos,
              std::string(xml.data())
                  .find("<what>LAUNCH</what><how>/usr/bin/record-args fixed a;b $(touch pwned) "
                        "&apos;q&quot; `id`"));
}

TEST_F(EventActionTest, ACommandThatDoesNotEndIsStoppedWithinTheBound) {
    scratch.write("usr/bin/hang", "#!/bin/sh\nexec sleep 60\n", 0755);
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96502</id><name>Hang</name>"
                              "<condition>[D.X]&gt;3</condition><actions><while><shellExecute>"
                              "<command>/usr/bin/hang</command></shellExecute></while></actions></event>"));
    XCEventDriver* hang = event(L"Hang");
    ASSERT_NE(nullptr, hang);
    // The bound grows where programs start slowly (under an emulator the
    // child takes longer than 300 ms to reach its exec).
    const int bound = ceilingMs(300);
    XCEventActionShellExecute::setTimeoutMs(bound);
    setX(4.0);
    step(hang);
    const uint64_t before = XCClock::monotonicMs();
    startCapture();
    step(hang); // WHILE_ACTIVE runs the command
    const std::string log = captured();
    const uint64_t took = XCClock::monotonicMs() - before;
    XCEventActionShellExecute::setTimeoutMs(XCEventActionShellExecute::kDefaultTimeoutMs);
    EXPECT_LT(took, static_cast<uint64_t>(ceilingMs(20000)));
    EXPECT_GE(took, static_cast<uint64_t>(bound));
    EXPECT_EQ(1, countOf(log, "did not end within " + std::to_string(bound) + " ms"));
}

// A program the action cannot start (none under the host root at the path
// its command names) is named on the standard error once, with the file
// looked for, however often the action runs; once it starts again, that is
// said once too.
TEST_F(EventActionTest, AProgramThatCannotBeStartedIsNamedOnceOnStandardError) {
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96503</id><name>Missing</name>"
                              "<condition>[D.X]&gt;3</condition><actions><while><shellExecute>"
                              "<command>/usr/bin/record-args one</command></shellExecute></while></actions>"
                              "</event>"));
    XCEventDriver* missing = event(L"Missing");
    ASSERT_NE(nullptr, missing);
    setX(4.0);
    step(missing);
    startCapture();
    step(missing);
    step(missing);
    const std::string before = captured();
    const std::string named =
        "Event 'Missing': its program '/usr/bin/record-args' cannot be started (there is no "
        "executable file " +
        scratch.at("usr/bin/record-args") + " (programs are looked for under the host root ";
    EXPECT_EQ(1, countOf(before, named)) << before;
    writeRecordingStub();
    startCapture();
    step(missing);
    step(missing);
    const std::string after = captured();
    EXPECT_EQ(1, countOf(after, "Event 'Missing': its program '/usr/bin/record-args' is started again"))
        << after;
    EXPECT_EQ(0, countOf(after, "cannot be started (")) << after;
    EXPECT_EQ((std::vector<std::string>{"one", "one"}), recordedArguments());
}

TEST_F(EventActionTest, ForceActionsAreRefusedOrAcceptedByTheirTarget) {
    struct ForceCase {
        const char* variable;
        const char* value;
        bool accepted;
    } cases[] = {
        {"[D.FORCEABLE]", "[D.X]+1", true},
        {"[D.V1]", "1", false}, // not forceable
        {"[D.NOPE]", "1", false},
        {"X", "1", false}, // too short
        {"[R@q:D.FORCEABLE]", "1", false},
        {"[D.FORCEABLE]", "1+", false}, // numeric, no formula
        {"[D.NOTE]", "not a formula (", true},
    };
    int n = 0;
    for (const ForceCase& c : cases) {
        const std::string name = "Force" + std::to_string(n);
        loadEvents(eventsDocument(
            "<event><id>6F9619FF-8B86-D011-B42D-00C04FC965B" + std::to_string(n) + "</id><name>" + name +
            "</name><condition>[D.X]&gt;3</condition><actions>"
            "<activate><force><variable>" +
            c.variable + "</variable><value>" + c.value + "</value></force></activate></actions></event>"));
        ++n;
        XCEventDriver* e = event(wide(name).c_str());
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.accepted ? 1u : 0u, e->actions(0, 0).size()) << c.variable << " " << c.value;
    }
    // The text variable receives the value text as it is.
    setX(4.0);
    step(event(L"Force6"));
    XCWString forced;
    device.findVariableByCode(kEventCodeNote)->getForcedWText(forced);
    EXPECT_EQ(L"not a formula (", w(forced));
}

TEST_F(EventActionTest, ABooleanValueIsForcedAsOneOrZero) {
    loadEvents(
        eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96503</id><name>Bool</name>"
                       "<condition>[D.X]&gt;3</condition><actions><activate><force>"
                       "<variable>[D.FORCEABLE]</variable><value>[D.X]&gt;3.5</value></force></activate>"
                       "<deactivate><force><variable>[D.FORCEABLE]</variable><value>[D.X]&gt;3.5</value>"
                       "</force></deactivate></actions></event>"));
    XCEventDriver* e = event(L"Bool");
    ASSERT_NE(nullptr, e);
    double forced = -1;
    setX(4.0);
    step(e);
    device.findVariableByCode(kCodeForceable)->getForcedDouble(forced);
    EXPECT_EQ(1.0, forced);
    setX(2.0);
    step(e);
    device.findVariableByCode(kCodeForceable)->getForcedDouble(forced);
    EXPECT_EQ(0.0, forced);
}

TEST_F(EventActionTest, ClientActionsAreDescribedAndServerOnesAreNot) {
    loadEvents(eventsDocument(
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96504</id><name>Client</name><condition>[D.X]&gt;3</"
        "condition>"
        "<clientActions><activate><beep><id>B1</id></beep><launchWeb><url>http://x/?a=1&amp;b=2</url>"
        "<window>TAB</window></launchWeb><launchWeb><url>u</url><window>tab</window></launchWeb>"
        "<launchWeb><url>u</url></launchWeb><force><variable>[D.FORCEABLE]</variable><value>1</value></force>"
        "</activate><deactivate><screen><name>Main</name></screen><device><name></name></device></deactivate>"
        "<acknowledge><report><name>R</name></report></acknowledge></clientActions></event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96505</id><name>ServerOnly</name>"
        "<condition>[D.X]&gt;3</condition><actions><activate><beep/></activate></actions></event>"));
    XCEventDriver* client = event(L"Client");
    ASSERT_NE(nullptr, client);
    EXPECT_TRUE(client->hasClientActions());
    XCString xml;
    EXPECT_TRUE(client->writeActionsXml(xml));
    const std::string text(xml.data());
    EXPECT_EQ(0, text.find("<action><when>ON_ACTIVATE</when><id>B1</id><what>BEEP</what></action>"
                           "<action><when>ON_ACTIVATE</when><id>"));
    EXPECT_NE(std::string::npos, text.find("<what>LAUNCHWEB</what><how>#http://x/?a=1&amp;b=2</how>"));
    EXPECT_NE(std::string::npos, text.find("<what>LAUNCHWEB</what><how>u</how>"));
    EXPECT_NE(std::string::npos, text.find("<when>ON_DEACTIVATE</when><id>"));
    EXPECT_NE(std::string::npos, text.find("<what>SCREEN</what><how>Main</how>"));
    EXPECT_EQ(std::string::npos, text.find("DEVICE")); // empty name refused
    EXPECT_EQ(std::string::npos, text.find("REPORT")); // acknowledge without notify
    // The force is kept in the list but never described.
    EXPECT_EQ(4u, client->actions(1, 0).size());
    XCString none;
    EXPECT_FALSE(event(L"ServerOnly")->writeActionsXml(none));
    EXPECT_TRUE(none.isEmpty());

    // Generated ids are GUID texts and differ between actions.
    XCString beep;
    event(L"ServerOnly")->actions(0, 0).at(0)->writeXml(beep);
    EXPECT_EQ(4u + 36 + 5 + 17, std::string(beep.data()).size());
    EXPECT_NE(std::string(client->actions(1, 0).at(1)->getId().data()),
              std::string(client->actions(1, 0).at(2)->getId().data()));
}

} // namespace

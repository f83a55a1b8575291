#include <gtest/gtest.h>

#include <string>

#include "events/XCEventInstance.h"
#include "model/values/XCValue.h"
#include "events/XCTimeTable.h"
#include "foundation/xml/XmlDocument.h"
#include "EventTestSupport.h"

namespace {

const char* const kOverloadEvent =
    "<event><id>6F9619FF-8B86-D011-B42D-00C04FC964FF</id><name>Overload</name>"
    "<description>Load over 3</description><record>T</record>"
    "<condition>[D.X]&gt;3</condition><delayToActivate>5</delayToActivate>"
    "<annotation>on %n</annotation><deaAnnotation>X fell to %a1</deaAnnotation>"
    "<arguments><argument><value>[D.X]</value><format>2.1</format></argument></arguments>"
    "<actions><activate><force><variable>[D.FORCEABLE]</variable><value>[D.X]*10</value></force>"
    "</activate></actions></event>";

double forcedValue(TestDriver& driver) {
    double forced = 0;
    driver.findVariableByCode(kCodeForceable)->getForcedDouble(forced);
    return forced;
}

class EventCheckTest : public EventFixture {};

TEST_F(EventCheckTest, ActivatesAfterItsDelayForcesAndRecordsOnAndOff) {
    loadEvents(eventsDocument(kOverloadEvent));
    XCEventDriver* overload = event(L"Overload");
    ASSERT_NE(nullptr, overload);

    setX(4.0);
    step(overload); // the delay starts
    advanceMs(4999);
    step(overload);
    EXPECT_FALSE(overload->isActive());
    EXPECT_FALSE(device.isWritePending());

    advanceMs(1);
    step(overload);
    ASSERT_TRUE(overload->isActive());
    EXPECT_TRUE(device.isWritePending());
    EXPECT_EQ(40.0, forcedValue(device));
    EXPECT_EQ(L"on Overload", w(overload->annotationText()));

    setX(2.5);
    step(overload);
    EXPECT_FALSE(overload->isActive());
    EXPECT_EQ(L"X fell to 2.5", w(overload->deaAnnotationText()));
    EXPECT_FALSE(overload->hasInstances()); // notify off: complete at once
    EXPECT_EQ(0u, overload->pendingRecordCount());

    const std::string dump = dumpRecords("Overload");
    // One ON and one OFF record of the same instance, with their texts.
    const size_t on = dump.find("record True 2024-03-15 10:00:00 ");
    ASSERT_NE(std::string::npos, on) << dump;
    const std::string instance = dump.substr(on + 32, 32);
    EXPECT_NE(std::string::npos, dump.find(instance + " 1 16 \"on Overload\"")) << dump;
    EXPECT_NE(std::string::npos, dump.find(instance + " 2 ")) << dump;
    EXPECT_NE(std::string::npos, dump.find("\"X fell to 2.5\"")) << dump;
}

TEST_F(EventCheckTest, LeavingTheDaySlotDeactivatesAtOnceWithAnEmptyDeactivationText) {
    // Local time is UTC here; the slot covers 10:00 to 11:00.
    loadTimeTables("<main><days><day><id>d1</id><name>Service</name><slot><from>10:00</from><to>11:00</to>"
                   "</slot></day></days></main>");
    loadEvents(
        eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F1</id><name>Slot</name>"
                       "<record>T</record><timeTable>Service</timeTable><condition>[D.X]&gt;3</condition>"
                       "<delayToDeactivate>30</delayToDeactivate><deaAnnotation>was %a1</deaAnnotation>"
                       "<arguments><argument><value>[D.X]</value></argument></arguments></event>"));
    XCEventDriver* slot = event(L"Slot");
    ASSERT_NE(nullptr, slot);
    setX(5.0);
    EventTestClocks::wall().store((1710496800LL - 60) * 1000000); // 09:59, outside the slot
    step(slot);
    ASSERT_TRUE(slot->isActive());

    EventTestClocks::wall().store(1710496800LL * 1000000); // 10:00, inside: not checked
    step(slot);
    EXPECT_FALSE(slot->isActive()); // the deactivation delay of 30 s is not waited for
    EXPECT_FALSE(slot->hasInstances());
    EXPECT_EQ(0u, slot->pendingRecordCount());
    step(slot); // still inside the slot: the true condition activates nothing
    EXPECT_FALSE(slot->isActive());

    const std::string dump = dumpRecords("Slot");
    EXPECT_NE(std::string::npos, dump.find(" 1 0 null")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 2 0 null")) << dump; // OFF without annotation
    EXPECT_EQ(std::string::npos, dump.find("was")) << dump;
}

TEST_F(EventCheckTest, DelaysOfSixtyDaysRunOnTheMonotonicClockOnly) {
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F2</id><name>Long</name>"
                              "<condition>[D.X]&gt;3</condition><delayToActivate>60*86400</delayToActivate>"
                              "</event>"));
    XCEventDriver* longEvent = event(L"Long");
    ASSERT_NE(nullptr, longEvent);
    setX(4.0);
    step(longEvent);
    EXPECT_EQ(60ull * 86400 * 1000, longEvent->activationDelayMs());

    // The wall clock set back a year, then forward two: no delay ends.
    EventTestClocks::wall().store((1710496800LL - 365LL * 86400) * 1000000);
    advanceMs(30ull * 86400 * 1000);
    step(longEvent);
    EventTestClocks::wall().store((1710496800LL + 730LL * 86400) * 1000000);
    advanceMs(30ull * 86400 * 1000 - 1);
    step(longEvent);
    EXPECT_FALSE(longEvent->isActive());
    advanceMs(1);
    step(longEvent);
    EXPECT_TRUE(longEvent->isActive());
}

// The transitions of the check step, quirks included.
TEST_F(EventCheckTest, PendingActivationKeepsItsComputedDelayAndRestartsItsTimer) {
    loadEvents(
        eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F3</id><name>Pending</name>"
                       "<condition>[D.X]&gt;3</condition><delayToActivate>[D.SECONDS]+5</delayToActivate>"
                       "<annotation>after %b s</annotation></event>"));
    XCEventDriver* pending = event(L"Pending");
    ASSERT_NE(nullptr, pending);
    setValue(device, kEventCodeSeconds, 0.0);
    setX(4.0);
    step(pending);
    advanceMs(3000);
    step(pending);
    setX(1.0);
    step(pending); // back to idle: the timer stops, the delay stays
    EXPECT_EQ(5000u, pending->activationDelayMs());

    setValue(device, kEventCodeSeconds, 100.0); // not read again while the delay is kept
    setX(4.0);
    step(pending); // the timer starts anew
    advanceMs(4999);
    step(pending);
    EXPECT_FALSE(pending->isActive());
    advanceMs(1);
    step(pending);
    EXPECT_TRUE(pending->isActive());
    EXPECT_EQ(L"after 5 s", w(pending->annotationText()));
    EXPECT_EQ(0u, pending->activationDelayMs());
}

TEST_F(EventCheckTest, DelayFormulasGiveWholeSeconds) {
    struct DelayCase {
        const char* formula;
        uint64_t ms;
    } cases[] = {{"0.9", 0}, {"2.9", 2000}, {"-3", 0}, {"[D.X]&gt;1", 0}, {"[D.EMPTYX]", 0}, {"5", 5000}};
    int n = 0;
    for (const DelayCase& c : cases) {
        const std::string name = "Delay" + std::to_string(n);
        loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964A" + std::to_string(n) +
                                  "</id><name>" + name +
                                  "</name><condition>[D.X]&gt;3</condition>"
                                  "<delayToActivate>" +
                                  c.formula + "</delayToActivate></event>"));
        ++n;
        XCEventDriver* e = event(wide(name).c_str());
        ASSERT_NE(nullptr, e) << c.formula;
        setX(4.0);
        step(e);
        EXPECT_EQ(c.ms == 0, e->isActive()) << c.formula;
        EXPECT_EQ(c.ms, e->isActive() ? 0u : e->activationDelayMs()) << c.formula;
    }
}

TEST_F(EventCheckTest, DeactivationPendingReturnsToActiveAndStopRuleOverridesTheCondition) {
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F4</id><name>Hold</"
                              "name><condition>[D.X]&gt;3</condition>"
                              "<delayToDeactivate>10</delayToDeactivate></event>"
                              "<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F5</id><name>Stop</"
                              "name><condition>[D.X]&gt;3</condition>"
                              "<conditionStop>[D.SECONDS]&gt;0</conditionStop></event>"));
    XCEventDriver* hold = event(L"Hold");
    XCEventDriver* stop = event(L"Stop");
    ASSERT_NE(nullptr, hold);
    ASSERT_NE(nullptr, stop);
    setValue(device, kEventCodeSeconds, 0.0);
    setX(4.0);
    step(hold);
    step(stop);
    ASSERT_TRUE(hold->isActive());
    ASSERT_TRUE(stop->isActive());

    setX(1.0);
    step(hold); // deactivation pending
    advanceMs(9000);
    step(hold);
    EXPECT_TRUE(hold->isActive());
    setX(4.0);
    step(hold); // back to active: the deactivation timer is reset
    setX(1.0);
    step(hold);
    advanceMs(9999);
    step(hold);
    EXPECT_TRUE(hold->isActive());
    advanceMs(1);
    step(hold);
    EXPECT_FALSE(hold->isActive());

    // While active only the stop rule counts: X below 3 keeps it on.
    step(stop);
    EXPECT_TRUE(stop->isActive());
    setValue(device, kEventCodeSeconds, 1.0);
    setX(4.0);
    step(stop);
    EXPECT_FALSE(stop->isActive());
}

TEST_F(EventCheckTest, AcknowledgementWhileActiveWritesAckAndDeactivationCompletesTheInstance) {
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F6</id><name>Ack</name>"
                              "<notify>T</notify><record>T</record><condition>[D.X]&gt;3</condition>"
                              "<ackAnnotation>seen at %a1</ackAnnotation>"
                              "<arguments><argument><value>[D.X]</value><format>1.0</format></argument>"
                              "</arguments></event>"));
    XCEventDriver* ack = event(L"Ack");
    ASSERT_NE(nullptr, ack);
    setX(4.0);
    step(ack);
    ASSERT_TRUE(ack->isNotified());
    EXPECT_EQ(1, ack->instancesSnapshot().at(0).flags);
    EXPECT_TRUE(ack->acknowledgeInstance(ack->id())); // by the event's own GUID
    EXPECT_EQ(5, ack->instancesSnapshot().at(0).flags);
    EXPECT_EQ(L"seen at 4", w(ack->ackAnnotationText()));
    setX(1.0);
    step(ack);
    EXPECT_FALSE(ack->hasInstances());
    const std::string dump = dumpRecords("Ack");
    EXPECT_NE(std::string::npos, dump.find(" 4 16 \"seen at 4\"")) << dump;
    EXPECT_NE(std::string::npos, dump.find(" 2 0 null")) << dump;

    // A second activation drops an instance still waiting for its
    // acknowledgement, without an ACK record.
    setX(4.0);
    step(ack);
    setX(1.0);
    step(ack);
    EXPECT_EQ(3, ack->instancesSnapshot().at(0).flags);
    setX(4.0);
    step(ack);
    ASSERT_EQ(1u, ack->instancesSnapshot().size());
    EXPECT_EQ(1, ack->instancesSnapshot().at(0).flags);
}

TEST_F(EventCheckTest, RecordsThatCannotBeWrittenWaitInOrderAndSurviveAReload) {
    // A plain file where the month folder belongs keeps the records out.
    scratch.write("data/2024", "not a folder");
    const std::string config = eventsDocument(
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F7</id><name>Queue</name><record>T</record>"
        "<condition>[D.X]&gt;3</condition><annotation>a%%</annotation></event>");
    loadEvents(config);
    XCEventDriver* queue = event(L"Queue");
    ASSERT_NE(nullptr, queue);
    setX(4.0);
    step(queue);
    setX(1.0);
    step(queue);
    EXPECT_EQ(2u, queue->pendingRecordCount());

    system->clear(); // a reload: the event goes with its records unwritten
    loadEvents(config);
    queue = event(L"Queue");
    ASSERT_NE(nullptr, queue);
    ::unlink(scratch.at("data/2024").c_str());
    step(queue); // the next step writes them, oldest first
    const std::string dump = dumpRecords("Queue");
    const size_t on = dump.find(" 1 16 \"a%\"");
    const size_t off = dump.find(" 2 0 null");
    ASSERT_NE(std::string::npos, on) << dump;
    ASSERT_NE(std::string::npos, off) << dump;
    EXPECT_LT(on, off);
}

// A condition that cannot work is named in one line with the events file,
// the event, the formula and why: at the load for one that does not compile
// or is no condition (the event is not loaded), at its first check for one
// that reads a variable no device has, once however often it is checked,
// and once more when it works.
TEST_F(EventCheckTest, AConditionThatCannotWorkIsNamedOnce) {
    const std::string id = "<id>6F9619FF-8B86-D011-B42D-00C04FC964F";
    documents.emplace_back(new XmlDocument());
    ASSERT_TRUE(documents.back()->parse(
        eventsDocument("<event>" + id +
                       "1</id><name>Broken</name><condition>[D.X]&gt;&gt;3</condition></event>"
                       "<event>" +
                       id +
                       "2</id><name>Number</name><condition>[D.X]+1</condition></event>"
                       "<event>" +
                       id +
                       "3</id><name>Stop</name><condition>[D.X]&gt;3</condition>"
                       "<conditionStop>[D.X]&lt;</conditionStop></event>"
                       "<event>" +
                       id + "4</id><name>Typo</name><condition>[LATE.X]&gt;3</condition></event>")
            .c_str()));
    documents.back()->setPath(L"/cfg/default.xeve");
    startCapture();
    system->loadGroupsAndEvents(*documents.back());
    EXPECT_EQ(nullptr, event(L"Broken"));
    EXPECT_EQ(nullptr, event(L"Number"));
    ASSERT_NE(nullptr, event(L"Stop"));
    EXPECT_FALSE(event(L"Stop")->hasConditionStop());
    XCEventDriver* typo = event(L"Typo");
    ASSERT_NE(nullptr, typo);
    for (int i = 0; i < 3; ++i)
        step(typo);
    EXPECT_FALSE(typo->isActive());
    TestDriver late{GivenTable{new EventTestVars()}};
    late.setName(L"LATE");
    late.setId(L"LATE-1");
    late.registerName();
    setValue(late, kEventCodeX, 5.0);
    for (int i = 0; i < 3; ++i)
        step(typo);
    EXPECT_TRUE(typo->isActive());
    const std::string log = captured();
    const struct {
        const char* line;
    } lines[] = {
        {"/cfg/default.xeve: event 'Broken', condition: formula '[D.X]>>3' cannot work: its syntax breaks at "
         "character 7, at '>3'; the event is not loaded\n"},
        {"/cfg/default.xeve: event 'Number', condition: formula '[D.X]+1' cannot work: it gives a number or "
         "a "
         "text, not true or false; the event is not loaded\n"},
        {"/cfg/default.xeve: event 'Stop', stop condition: formula '[D.X]<' cannot work: its syntax breaks "
         "at "
         "its end; the event ends when its condition does\n"},
        {"/cfg/default.xeve: event 'Typo', condition: formula '[LATE.X]>3' cannot work: no device has the "
         "variable 'LATE.X'; the event does not fire\n"},
        {"/cfg/default.xeve: event 'Typo', condition: formula '[LATE.X]>3' works now\n"},
    };
    for (const auto& l : lines)
        EXPECT_EQ(1, countOf(log, l.line)) << l.line << "\n" << log;
    EXPECT_EQ(5, countOf(log, "/cfg/default.xeve: ")) << log;
}

TEST_F(EventCheckTest, EventsVariablesFollowTheState) {
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC964F8</id><name>Vars</name>"
                              "<condition>[D.X]&gt;3</condition></event>"));
    XCEventDriver* vars = event(L"Vars");
    ASSERT_NE(nullptr, vars);
    vars->attachEventsVariables(&device, XCDriver::makeHandle(kEventCodeActive),
                                XCDriver::makeHandle(kEventCodeSeconds));
    auto read = [this](uint32_t code) {
        XCValue value;
        device.getVariableValueByHandle(XCDriver::makeHandle(code), value);
        return value.getDouble();
    };
    EXPECT_EQ(0.0, read(kEventCodeActive));
    setX(4.0);
    step(vars);
    EXPECT_EQ(1.0, read(kEventCodeActive));
    EventTestClocks::wall() += 7LL * 1000000;
    step(vars);
    EXPECT_EQ(7.0, read(kEventCodeSeconds));
    setX(1.0);
    step(vars);
    EXPECT_EQ(0.0, read(kEventCodeActive));
    EXPECT_EQ(0.0, read(kEventCodeSeconds));
}

} // namespace

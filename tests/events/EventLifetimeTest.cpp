// An event's occurrence outlives what is not a change of its condition: a
// condition that reads a variable without a value neither begins nor ends
// the event (and keeps its timers), and a start takes up the occurrence its
// records leave open, written here by the independent writer.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "events/XCEventInstance.h"
#include "events/XCEventServer.h"
#include "EventTestSupport.h"
#include "support/StoredRecords.h"

namespace {

const char* const kGuidA = "AAAAAAAA-0000-0000-0000-000000000001";
const char* const kGuidB = "BBBBBBBB-0000-0000-0000-000000000002";

class EventLifetimeTest : public EventFixture {
protected:
    void noValue() { device.findVariableByCode(kEventCodeX)->invalidateValue(); }

    // Writes the event's record file of March 2024 from records
    // {"date", "GUID", value, "annotation"} given as JSON arrays.
    void writeRecords(const std::string& eventName, const std::string& records) {
        const std::string path = scratch.at("data/2024/03/" + eventName + " 03-2024.suc");
        scratch.write("data/2024/03/.keep", "");
        const ProgramResult result =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "suc", path},
                       "{\"base\": 2000, \"records\": [" + records + "]}");
        ASSERT_EQ(0, result.exitCode) << result.output;
    }
    // The state values of the valid records, in file order.
    std::string recordStates(const std::string& eventName) { return eventDumpStates(dumpRecords(eventName)); }
};

std::string record(const char* date, const char* guid, int value, const char* annotation) {
    return std::string("[\"") + date + "\", \"" + guid + "\", " + std::to_string(value) + ", \"" +
           annotation + "\"]";
}

std::string guidOf(const XCGuid& id) {
    char text[40];
    id.toText(text);
    return text;
}

TEST_F(EventLifetimeTest, AConditionWithoutAValueNeitherBeginsNorEndsAndKeepsTheTimers) {
    loadEvents(eventsDocument(
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96401</id><name>Over</name><record>T</record>"
        "<condition>[D.X]&gt;3</condition><delayToActivate>5</delayToActivate>"
        "<actions><activate><force><variable>[D.FORCEABLE]</variable><value>7</value></force></activate>"
        "<deactivate><force><variable>[D.FORCEABLE]</variable><value>8</value></force></deactivate>"
        "</actions></event>"
        "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96402</id><name>Stop</name><record>T</record>"
        "<condition>1&gt;0</condition><conditionStop>[D.X]&lt;1</conditionStop></event>"));
    XCEventDriver* over = event(L"Over");
    XCEventDriver* stop = event(L"Stop");
    ASSERT_NE(nullptr, over);
    ASSERT_NE(nullptr, stop);

    // The activation delay runs on while the value is missing.
    setX(4.0);
    step(over);
    advanceMs(3000);
    noValue();
    step(over);
    EXPECT_FALSE(over->isActive());
    advanceMs(2000);
    setX(4.0);
    step(over);
    ASSERT_TRUE(over->isActive());
    device.setPendingWrites(false);

    // Active: a missing value ends nothing and runs nothing; a value below
    // the threshold ends it once.
    for (int i = 0; i < 3; ++i) {
        noValue();
        step(over);
    }
    EXPECT_TRUE(over->isActive());
    EXPECT_FALSE(device.isWritePending());
    EXPECT_EQ("1", recordStates("Over"));
    setX(2.0);
    step(over);
    EXPECT_FALSE(over->isActive());
    EXPECT_EQ("12", recordStates("Over"));

    // The stop condition reading a missing value keeps the event too.
    setX(5.0);
    step(stop);
    ASSERT_TRUE(stop->isActive());
    noValue();
    step(stop);
    EXPECT_TRUE(stop->isActive());
    setX(0.5);
    step(stop);
    EXPECT_FALSE(stop->isActive());
    EXPECT_EQ("12", recordStates("Stop"));
}

TEST_F(EventLifetimeTest, AStartTakesUpTheOccurrenceTheRecordsLeaveOpen) {
    const std::string onA = record("2024-03-15 08:00:00", kGuidA, 1, "on A");
    const std::string ackA = record("2024-03-15 08:30:00", kGuidA, 4, "seen");
    const std::string offA = record("2024-03-15 09:00:00", kGuidA, 2, "");
    const std::string onB = record("2024-03-15 09:30:00", kGuidB, 1, "on B");
    const struct Case {
        const char* what;
        bool notify;
        std::string records;
        bool active;
        const char* id; // null: nothing taken up
        int flags;
        int beginMinute; // of the day
    } cases[] = {
        {"open", true, onA, true, kGuidA, XCEventInstance::On, 480},
        {"open and acknowledged", true, onA + "," + ackA, true, kGuidA,
         XCEventInstance::On | XCEventInstance::Ack, 480},
        {"ended, waiting for its acknowledgement", true, onA + "," + offA, false, kGuidA,
         XCEventInstance::On | XCEventInstance::Off, 480},
        {"complete", true, onA + "," + ackA + "," + offA, false, nullptr, 0, 0},
        {"a later occurrence open", true, onA + "," + ackA + "," + offA + "," + onB, true, kGuidB,
         XCEventInstance::On, 570},
        {"open, without acknowledgement", false, onA, true, kGuidA,
         XCEventInstance::On | XCEventInstance::Ack, 480},
        {"ended, without acknowledgement", false, onA + "," + offA, false, nullptr, 0, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Resume" + std::to_string(index);
        writeRecords(name, c.records);
        loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC965" +
                                  std::to_string(10 + index) + "</id><name>" + name +
                                  "</name><record>T</record>" + "<notify>" + (c.notify ? "T" : "F") +
                                  "</notify><condition>[D.X]&gt;3</condition><actions><activate><force>"
                                  "<variable>[D.FORCEABLE]</variable><value>7</value></force></activate>"
                                  "<deactivate><force><variable>[D.FORCEABLE]</variable><value>8</value>"
                                  "</force></deactivate></actions></event>"));
        ++index;
        const std::wstring wide(name.begin(), name.end());
        XCEventDriver* e = event(wide.c_str());
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.id != nullptr, e->resumeFromRecords());
        EXPECT_EQ(c.active, e->isActive());
        const std::vector<XCEventInstance> instances = e->instancesSnapshot();
        if (c.id == nullptr) {
            EXPECT_TRUE(instances.empty());
            continue;
        }
        ASSERT_EQ(1u, instances.size());
        EXPECT_EQ(c.id, guidOf(instances[0].id));
        EXPECT_EQ(c.flags, instances[0].flags);
        EXPECT_EQ(c.beginMinute, instances[0].onDate.getHour() * 60 + instances[0].onDate.getMinute());
        if (c.active) {
            EXPECT_EQ(c.id == kGuidB ? L"on B" : L"on A", w(e->annotationText()));
            EXPECT_TRUE(e->activationDate().isValid());
        }
    }

    // The first checks keep the occurrence taken up while the condition
    // cannot be evaluated or holds, without an action or a record; once it
    // does not hold, the occurrence ends with its id and its deactivation
    // actions.
    XCEventDriver* open = event(L"Resume0");
    device.setPendingWrites(false);
    noValue();
    step(open);
    setX(4.0);
    step(open);
    EXPECT_TRUE(open->isActive());
    EXPECT_FALSE(device.isWritePending());
    EXPECT_EQ("1", recordStates("Resume0"));
    setX(1.0);
    step(open);
    EXPECT_FALSE(open->isActive());
    EXPECT_TRUE(device.isWritePending());
    double forced = -1;
    device.findVariableByCode(kCodeForceable)->getForcedDouble(forced);
    EXPECT_EQ(8.0, forced);
    EXPECT_EQ("12", recordStates("Resume0"));
    const std::string dump = dumpRecords("Resume0");
    EXPECT_NE(std::string::npos,
              dump.find("record True 2024-03-15 10:00:00 AAAAAAAA000000000000000000000001 2 "))
        << dump;
}

// The event server's stop and load hand each event's state to the same
// event after the reload: what makes it the same is its id, name,
// conditions, actions and acknowledgement setting; any other element may
// change. A changed or removed event's occurrence ends at the reload.
TEST_F(EventLifetimeTest, AReloadKeepsTheSameEventsOccurrenceAndEndsAChangedOrRemovedOnes) {
    system.reset(); // the server builds its own event system
    const auto document = [](bool edited) {
        const auto one = [](const std::string& number, const std::string& name, const std::string& rest) {
            return "<event><id>6F9619FF-8B86-D011-B42D-00C04FC966" + number + "</id><name>" + name +
                   "</name><record>T</record>" + rest + "</event>";
        };
        const std::string force =
            "<actions><activate><force><variable>[D.FORCEABLE]</variable><value>7</value>"
            "</force></activate></actions>";
        std::string events =
            one("01", "Same", "<notify>T</notify><condition>[D.X]&gt;3</condition>" + force) +
            one("02", "Described",
                std::string("<notify>T</notify><condition>[D.X]&gt;3</condition>") +
                    (edited ? "<description>new</description><annotation>new text</annotation>"
                            : "<description>old</description>") +
                    force) +
            one("03", "Condition",
                std::string("<condition>[D.X]&gt;") + (edited ? "2" : "3") + "</condition>" + force) +
            one("07", "StopCondition",
                std::string("<condition>[D.X]&gt;3</condition><conditionStop>[D.X]&lt;") +
                    (edited ? "2" : "1") + "</conditionStop>" + force) +
            one("04", "Actions",
                "<condition>[D.X]&gt;3</condition>" +
                    (edited ? std::string("<actions><activate><force><variable>[D.FORCEABLE]</variable>"
                                          "<value>8</value></force></activate></actions>")
                            : force)) +
            one("05", "Notify",
                std::string("<notify>") + (edited ? "F" : "T") +
                    "</notify><condition>[D.X]&gt;3</condition>" + force);
        if (!edited)
            events += one("06", "Gone", "<condition>[D.X]&gt;3</condition>" + force);
        return eventsDocument(events);
    };
    scratch.write("cfg/default.xeve", document(false));
    XCEventServer server;
    ASSERT_TRUE(server.load());
    setX(4.0);
    std::map<std::string, std::string> ids;
    for (XCEventDriver* e : server.eventSystem().events()) {
        step(e);
        ASSERT_TRUE(e->isActive());
        const std::wstring name = w(e->name());
        ids[std::string(name.begin(), name.end())] = guidOf(e->instancesSnapshot().at(0).id);
    }
    XCEventDriver* same = server.eventSystem().findEventByName(XCWString(L"Same"));
    ASSERT_NE(nullptr, same);
    ASSERT_TRUE(same->acknowledgeInstance(same->id()));
    device.setPendingWrites(false);

    server.stop();
    scratch.write("cfg/default.xeve", document(true));
    ASSERT_TRUE(server.load());
    const struct {
        const char* name;
        bool kept;
        const char* records;
    } cases[] = {{"Same", true, "14"},           {"Described", true, "1"}, {"Condition", false, "12"},
                 {"StopCondition", false, "12"}, {"Actions", false, "12"}, {"Notify", false, "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring wide(c.name, c.name + std::strlen(c.name));
        XCEventDriver* e = server.eventSystem().findEventByName(XCWString(wide.c_str()));
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.kept, e->isActive());
        const std::vector<XCEventInstance> instances = e->instancesSnapshot();
        if (c.kept) {
            ASSERT_EQ(1u, instances.size());
            EXPECT_EQ(ids[c.name], guidOf(instances[0].id));
        } else {
            EXPECT_TRUE(instances.empty());
        }
        EXPECT_EQ(c.records, recordStates(c.name));
    }
    same = server.eventSystem().findEventByName(XCWString(L"Same"));
    EXPECT_EQ(XCEventInstance::On | XCEventInstance::Ack, same->instancesSnapshot().at(0).flags);
    EXPECT_EQ(L"new", w(server.eventSystem().findEventByName(XCWString(L"Described"))->description()));
    EXPECT_EQ("12", recordStates("Gone"));
    // Nothing ran for the reload; the changed events begin anew at their
    // first check, each once.
    EXPECT_FALSE(device.isWritePending());
    for (XCEventDriver* e : server.eventSystem().events())
        step(e);
    EXPECT_TRUE(device.isWritePending());
    for (const char* changed : {"Condition", "StopCondition", "Actions", "Notify"})
        EXPECT_EQ("121", recordStates(changed)) << changed;
    EXPECT_EQ("14", recordStates("Same"));
    EXPECT_EQ("1", recordStates("Described"));
    server.stop();
}

} // namespace

// An event's occurrence lives as long as its condition, not as long as the
// daemon: over a pymodbus slave that logs the writes of a forcing action and
// a program action that appends to a file, a reload (SIGUSR1), a restart
// (SIGTERM and a start on the same data) and a meter that stops answering
// neither run an action again nor lose the occurrence or its
// acknowledgement; a real change of the condition still does, once.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

const int kLifetimeCeilingMs = 90000;

const char* const kPresentId = "0F0F0F0F-0000-0000-0000-000000000001";

std::string lifetimeGet(const DaemonFixture& d, const std::string& path) {
    const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "-g", "--max-time", "60", "-o", "-",
                                        "http://127.0.0.1:" + std::to_string(d.port()) + path},
                                       std::string(), 90000);
    return r.output;
}

int lifetimePut(const DaemonFixture& d, const std::string& path, const std::string& body) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "-g", "--max-time", "60", "-X", "PUT", "--data-binary", "@-", "-H",
                    "Content-Type: text/xml", "-o", "/dev/null", "-w", "%{http_code}",
                    "http://127.0.0.1:" + std::to_string(d.port()) + path},
                   body, 90000);
    return std::atoi(r.output.c_str());
}

size_t lifetimeCount(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The state values of the event's stored records, in date order.
std::string recordStates(const DaemonFixture& d, const std::string& event) {
    return storedEventStates(d.root().path(), event);
}

std::string lifetimeElement(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t at = xml.find(open);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + open.size();
    return xml.substr(from, xml.find("</" + name + ">", from) - from);
}

// The device "Meter" on a Modbus/TCP slave steered through its control
// port: V (registers 10 and 11) is read, DO (40) and DO2 (41) are forced
// by the events; the slave logs every request to slave.log.
class EventsLifetimeSite {
public:
    explicit EventsLifetimeSite(DaemonFixture& d) : m_d(d) {
        m_slave.reset(new PeerProcess({"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--control", "--log",
                                       d.at("slave.log"), "--registers", "10=0,30"}));
        const std::string portLine = m_slave->readLine(60000);
        const std::string controlLine = m_slave->readLine(60000);
        if (portLine.rfind("PORT ", 0) != 0 || controlLine.rfind("CONTROL ", 0) != 0) {
            ADD_FAILURE() << "the Modbus slave did not start: " << m_slave->errorOutput();
            return;
        }
        m_port = std::stoi(portLine.substr(5));
        m_control.reset(new SlaveControl(std::stoi(controlLine.substr(8))));
        d.root().write("record-run", "#!/bin/sh\necho \"$1\" >> " + d.at("runs.txt") + "\n");
        ::chmod(d.at("record-run").c_str(), 0755);
        d.root().write(
            "mnt/f1/Cfg/default.xcfg",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
            "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
            "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
            "<address>127.0.0.1</address><socket>" +
                std::to_string(m_port) +
                "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                "<variable><id>V</id><type>NUMERIC</type><registers>2</registers>"
                "<initAddress>10</initAddress><functionCode>3</functionCode></variable>"
                "<variable><id>DO</id><type>NUMERIC</type><registers>1</registers><initAddress>40</"
                "initAddress>"
                "<functionCode>3</functionCode><functionWriteCode>6</functionWriteCode><wr>READ_WRITE</wr>"
                "</variable>"
                "<variable><id>DO2</id><type>NUMERIC</type><registers>1</registers><initAddress>41</"
                "initAddress>"
                "<functionCode>3</functionCode><functionWriteCode>6</functionWriteCode><wr>READ_WRITE</wr>"
                "</variable>"
                "</variables></childDevice></childDevices></device>"
                "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
        d.root().write("mnt/f1/Cfg/default.xtmt", "<main><days/><weeks/><calendars/></main>");
    }

    bool ready() const { return m_control != nullptr; }
    SlaveControl& control() { return *m_control; }

    std::string run(const std::string& word) const {
        return "<shellExecute><command>" + m_d.at("record-run") + "</command><parameter>" + word +
               "</parameter></shellExecute>";
    }
    static std::string force(const std::string& variable, const std::string& value) {
        return "<force><variable>[Meter." + variable + "]</variable><value>" + value + "</value></force>";
    }

    // "Present" (needs acknowledgement) forces DO to 15 and runs a program
    // at each of its changes; "Removed" records its end; "Zedited" (its
    // threshold given) and "Zfresh" force DO2 and run a program when they
    // begin; "Zsilent" runs a program when the meter stops and starts
    // answering. Names sort so that Present is checked first in a pass.
    void writeEvents(bool removed, int editedThreshold, bool fresh) const {
        std::string events =
            event("01", "Present", "[Meter.V]&gt;20", true, true,
                  "<activate>" + force("DO", "15") + run("Present-on") + "</activate><deactivate>" +
                      run("Present-off") + "</deactivate><acknowledge>" + run("Present-ack") +
                      "</acknowledge>") +
            event("03", "Zedited", "[Meter.V]&gt;" + std::to_string(editedThreshold), false, true,
                  "<activate>" + force("DO2", "7") + run("Zedited-on") + "</activate>") +
            event("04", "Zsilent", "[Meter.STATUS]&gt;1", false, false,
                  "<activate>" + run("Zsilent-on") + "</activate><deactivate>" + run("Zsilent-off") +
                      "</deactivate>");
        if (removed)
            events += event("02", "Removed", "[Meter.V]&gt;20", false, true,
                            "<deactivate>" + run("Removed-off") + "</deactivate>");
        if (fresh)
            events += event("05", "Zfresh", "[Meter.V]&gt;20", false, true,
                            "<activate>" + force("DO2", "9") + run("Zfresh-on") + "</activate>");
        m_d.root().write("mnt/f1/Cfg/default.xeve",
                         "<main><eventsGroups/><events>" + events + "</events></main>");
    }

    std::string runs() const { return m_d.root().read("runs.txt"); }
    std::string slaveLog() const { return m_d.root().read("slave.log"); }
    size_t writesOf(int address, int value) const {
        return lifetimeCount(slaveLog(),
                             "addr " + std::to_string(address) + " values " + std::to_string(value) + "\n");
    }
    // Waits for the write to the register, then for two more readings of V
    // after it: the events' forcings queued before that write have then
    // gone out too.
    bool waitForWriteAndPolls(int address, int value) const {
        const std::string write =
            "addr " + std::to_string(address) + " values " + std::to_string(value) + "\n";
        return waitUntil(
            [&] {
                const std::string log = slaveLog();
                const size_t at = log.rfind(write);
                return at != std::string::npos && lifetimeCount(log.substr(at), "fc 3 addr 10 ") >= 2;
            },
            kLifetimeCeilingMs);
    }
    size_t runsOf(const std::string& word) const { return lifetimeCount(runs(), word + "\n"); }
    // Waits until the program ran with the word at least that many times.
    bool waitForRun(const std::string& word, size_t times = 1) const {
        return waitUntil([&] { return runsOf(word) >= times; }, kLifetimeCeilingMs);
    }
    // Two more readings of V from now on.
    bool waitForPolls() const {
        const size_t before = lifetimeCount(slaveLog(), "fc 3 addr 10 ");
        return waitUntil([&] { return lifetimeCount(slaveLog(), "fc 3 addr 10 ") >= before + 2; },
                         kLifetimeCeilingMs);
    }

private:
    static std::string event(const std::string& number, const std::string& name, const std::string& condition,
                             bool notify, bool record, const std::string& actions) {
        return "<event><id>0F0F0F0F-0000-0000-0000-0000000000" + number + "</id><name>" + name +
               "</name><condition>" + condition + "</condition><record>" + (record ? "T" : "F") +
               "</record><notify>" + (notify ? "T" : "F") + "</notify><actions>" + actions +
               "</actions></event>";
    }

    DaemonFixture& m_d;
    std::unique_ptr<PeerProcess> m_slave;
    std::unique_ptr<SlaveControl> m_control;
    int m_port = -1;
};

// The occurrence of Present in the notified list: its id, and whether it
// carries an acknowledgement date.
struct NotifiedOccurrence {
    std::string id;
    bool acknowledged = false;
    std::string xml;
};

NotifiedOccurrence presentOccurrence(const DaemonFixture& d) {
    NotifiedOccurrence out;
    out.xml = lifetimeGet(d, "/services/events/notified.xml");
    const size_t at = out.xml.find("<name>Present</name>");
    if (at == std::string::npos)
        return out;
    const size_t begin = out.xml.rfind("<event>", at);
    const std::string event = out.xml.substr(begin, out.xml.find("</event>", at) - begin);
    out.id = lifetimeElement(event, "id");
    out.acknowledged = !lifetimeElement(event, "ackDateTime").empty();
    return out;
}

TEST(DaemonEventsLifetime, AReloadARestartAndASilentMeterNeverFireAnEventAgain) {
    DaemonFixture d;
    EventsLifetimeSite site(d);
    ASSERT_TRUE(site.ready());
    site.writeEvents(true, 1000, false);
    pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Present begins, forces DO to 15 and runs its program; the operator
    // acknowledges it and then switches DO off (13) at the device.
    ASSERT_TRUE(site.waitForWriteAndPolls(40, 15)) << site.slaveLog() << d.stderrText();
    ASSERT_TRUE(site.waitForRun("Present-on")) << site.runs();
    EXPECT_TRUE(waitUntil([&] { return recordStates(d, "Removed") == "1"; }, kLifetimeCeilingMs));
    NotifiedOccurrence occurrence = presentOccurrence(d);
    ASSERT_FALSE(occurrence.id.empty()) << occurrence.xml;
    const std::string occurrenceId = occurrence.id;
    ASSERT_EQ(204, lifetimePut(d, "/services/events/acknowledge.xml",
                               "<eventsAck><id>" + occurrenceId + "</id></eventsAck>"));
    ASSERT_TRUE(site.waitForRun("Present-ack")) << site.runs();
    EXPECT_TRUE(waitUntil([&] { return recordStates(d, "Present") == "14"; }, kLifetimeCeilingMs))
        << recordStates(d, "Present");
    ASSERT_EQ("OK", site.control().send("set 1 40=13\n"));

    // A reload that removes Removed and lowers Zedited's threshold: Zedited
    // begins once (its forcing of DO2 is the mark that the events were
    // checked and their forcings written after the reload).
    site.writeEvents(false, 20, false);
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    ASSERT_TRUE(site.waitForWriteAndPolls(41, 7)) << site.slaveLog() << d.stderrText();
    ASSERT_TRUE(site.waitForRun("Zedited-on")) << site.runs();
    const auto expectPresentUntouched = [&](const char* when) {
        EXPECT_EQ(1u, site.writesOf(40, 15)) << when << "\n" << site.slaveLog();
        EXPECT_EQ(1u, lifetimeCount(site.runs(), "Present-on\n")) << when << "\n" << site.runs();
        EXPECT_EQ(1u, lifetimeCount(site.runs(), "Present-ack\n")) << when << "\n" << site.runs();
        EXPECT_EQ(0u, lifetimeCount(site.runs(), "Present-off\n")) << when << "\n" << site.runs();
        EXPECT_EQ("14", recordStates(d, "Present")) << when;
        const NotifiedOccurrence now = presentOccurrence(d);
        EXPECT_EQ(occurrenceId, now.id) << when << "\n" << now.xml;
        EXPECT_TRUE(now.acknowledged) << when << "\n" << now.xml;
        EXPECT_NE(std::string::npos, lifetimeGet(d, "/services/events/actived.xml").find(kPresentId)) << when;
    };
    expectPresentUntouched("after the reload");
    // The removed event's occurrence ended at the reload, without its action;
    // the edited one began once.
    EXPECT_EQ("12", recordStates(d, "Removed"));
    EXPECT_EQ(0u, lifetimeCount(site.runs(), "Removed-off\n")) << site.runs();
    EXPECT_EQ("1", recordStates(d, "Zedited"));
    EXPECT_EQ(1u, lifetimeCount(site.runs(), "Zedited-on\n")) << site.runs();

    // A restart on the same data (with a new event, whose first forcing is
    // the mark that the events were checked after the start).
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    site.writeEvents(false, 20, true);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(site.waitForWriteAndPolls(41, 9)) << site.slaveLog() << d.stderrText();
    ASSERT_TRUE(site.waitForRun("Zfresh-on")) << site.runs();
    expectPresentUntouched("after the restart");
    EXPECT_EQ("1", recordStates(d, "Zedited"));
    EXPECT_EQ(1u, site.writesOf(41, 7)) << site.slaveLog();
    EXPECT_EQ(1u, lifetimeCount(site.runs(), "Zedited-on\n")) << site.runs();

    // The meter stops answering until it is out of reach, then answers
    // again: Zsilent's begin and end mark the events' checks in both.
    const size_t silentBefore = site.runsOf("Zsilent-on");
    const size_t backBefore = site.runsOf("Zsilent-off");
    ASSERT_EQ("OK", site.control().send("silent 1\n"));
    ASSERT_TRUE(site.waitForRun("Zsilent-on", silentBefore + 1)) << site.runs() << d.stderrText();
    ASSERT_EQ("OK", site.control().send("answer 1\n"));
    ASSERT_TRUE(site.waitForRun("Zsilent-off", backBefore + 1)) << site.runs() << d.stderrText();
    ASSERT_TRUE(site.waitForPolls()) << site.slaveLog();
    expectPresentUntouched("after the meter was out of reach");

    // The voltage truly goes: Present ends once, with its program.
    ASSERT_EQ("OK", site.control().send("set 1 10=0,5\n"));
    ASSERT_TRUE(site.waitForRun("Present-off")) << site.runs();
    EXPECT_TRUE(waitUntil([&] { return recordStates(d, "Present") == "142"; }, kLifetimeCeilingMs))
        << recordStates(d, "Present");
    ASSERT_TRUE(site.waitForPolls()) << site.slaveLog();
    EXPECT_EQ(1u, lifetimeCount(site.runs(), "Present-off\n")) << site.runs();
    EXPECT_EQ(1u, lifetimeCount(site.runs(), "Present-on\n")) << site.runs();
    EXPECT_EQ(std::string::npos, lifetimeGet(d, "/services/events/actived.xml").find(kPresentId));
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

} // namespace

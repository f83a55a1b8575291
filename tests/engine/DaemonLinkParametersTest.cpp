// The link parameters of a device command, asked with curl of the daemon
// with test builders, whose type "DAZIDIVERURU" (a device behind a line)
// records the link values it was given in a file the test names, and
// answers with them (the access code masked by the daemon). The device's
// line is a "COM_UDP" line made for the command (nothing is sent on it).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"

namespace {

// The last "linkParameters" element of the text (an answer, or the
// meter's record); empty when there is none.
std::string linkValues(const std::string& body) {
    const size_t start = body.rfind("<linkParameters>");
    const size_t end = body.rfind("</linkParameters>");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return std::string();
    return body.substr(start, end + 17 - start);
}

std::string linkCommand(const DaemonFixture& d, const std::string& query) {
    const ProgramResult r = runProgram(
        {"/usr/bin/curl", "-s", "--max-time", "60", "-o", "-",
         "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/getCommand.xml?" + query},
        std::string(), 90000);
    return r.output;
}

} // namespace

TEST(DaemonLinkParameters, DeviceBehindALineTakesTheQueryValuesAndFirstLevelDriversAreLeftAlone) {
    DaemonFixture d;
    d.useTestDaemon("telvaroWithTestBuilders");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                   "<deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing({"TELVARO_TEST_LINK_RECORD=" + d.at("link-record.txt")});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const std::string device =
        "command=READ_CFG&driver=DAZIDIVERURU&stnum=1&parentDriver=COM_UDP&parentAddress=127.0.0.1"
        "&parentSocket=" +
        std::to_string(d.port());
    const struct {
        std::string query;
        std::string values;
    } cases[] = {
        // Base 10, a leading zero included; "downloadIEC" only for "T".
        {device + "&addressLink=0012&measure=3&access=-2&downloadIEC=T",
         "<linkParameters><calls>1</calls><addressLink>12</addressLink><measure>3</measure><access>-2</"
         "access>"
         "<downloadIEC>T</downloadIEC></linkParameters>"},
        {device + "&addressLink=x7&measure=08&downloadIEC=t",
         "<linkParameters><calls>1</calls><addressLink>0</addressLink><measure>8</measure><access>0</access>"
         "<downloadIEC>F</downloadIEC></linkParameters>"},
        // A first-level driver is its own target: the remote engine "TVS7000"
        // answers the command itself, with no link values.
        {"command=READ_CFG&driver=TVS7000&stnum=1&addressLink=5&measure=6&access=7&downloadIEC=T", ""},
    };
    for (const auto& c : cases) {
        const std::string recordBefore = d.root().read("link-record.txt");
        const std::string body = linkCommand(d, c.query);
        const std::string record = d.root().read("link-record.txt");
        EXPECT_EQ(c.values, linkValues(record.substr(recordBefore.size()))) << c.query << "\n"
                                                                            << record << d.stderrText();
        // The answer gives the same values, its access code only as set.
        std::string answered = c.values;
        const size_t access = answered.find("<access>");
        if (access != std::string::npos)
            answered.replace(access + 8, answered.find("</access>") - access - 8, "********");
        EXPECT_EQ(answered, linkValues(body)) << c.query << "\n" << body;
    }
    EXPECT_EQ(0, d.stop(pid));
}

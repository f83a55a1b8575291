// The device right over stored and current values in the running daemon:
// two users whose profiles grant one meter each ask every request that
// returns values or stored records (curl over Digest). Each sees its own
// meter's rows and points; the other meter's variable is answered as one
// nobody knows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"

namespace {

std::string rightsMeter(const std::string& id, const std::string& name) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name +
           "</name><stNum>1</stNum><savePeriod>600</savePeriod><variables><variable><id>VL1</id>"
           "<name>Voltage L1</name><type>NUMERIC</type><registers>1</registers><initAddress>0</initAddress>"
           "<functionCode>3</functionCode><units>#V</units><precision>2</precision><save>T</save>"
           "<varCode>1</varCode></variable></variables></childDevice>";
}

// Meters "DA" (name "A") and "DB" (name "B") on a line nobody answers: their
// records come from the month files. "ana" may see DA, "bob" DB.
void writeRightsConfiguration(const DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
                   "<profile><name>SeesA</name><resources><resource><id>DA</id><type>Device</type>"
                   "</resource></resources></profile>"
                   "<profile><name>SeesB</name><resources><resource><id>DB</id><type>Device</type>"
                   "</resource></resources></profile></profiles><users>"
                   "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>SeesA"
                   "</name></profile></profiles></user>"
                   "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>SeesB"
                   "</name></profile></profiles></user>"
                   "</users></security></root>");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices>" + rightsMeter("DA", "A") +
                       rightsMeter("DB", "B") +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication></preferences></main>");
}

// A day of 10-minute records (10 January 2025) for each meter: A's VL1 is
// always 123.25, B's 987.75.
const char* const kRightsRecords = R"(
import calendar, json, subprocess, sys, os
start = calendar.timegm((2025, 1, 10, 0, 0, 0))
folder = os.path.join(sys.argv[1], "2025", "01")
os.makedirs(folder, exist_ok=True)
for name, value in (("A", 123.25), ("B", 987.75)):
    records = [[float(start + 600 * k), [[1, value]]] for k in range(1, 145)]
    spec = {"format": "1.0", "period": 600, "name": name, "records": records}
    subprocess.run(["/usr/bin/python3", sys.argv[2], "write", os.path.join(folder, "%s 01-2025.std" % name)],
                   input=json.dumps(spec), text=True, check=True)
print("ok")
)";

HttpAnswer rightsGet(const DaemonFixture& d, const std::string& user, const std::string& request) {
    return curlAnswer({"--compressed", "--max-time", "60", "--digest", "-u", user},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request, 90000);
}

std::string rightsFill(std::string text, const std::string& device) {
    for (size_t at = text.find("{D}"); at != std::string::npos; at = text.find("{D}", at + device.size()))
        text.replace(at, 3, device);
    return text;
}

} // namespace

TEST(DaemonDeviceRights, StoredAndCurrentValuesFollowTheDeviceRight) {
    DaemonFixture d;
    writeRightsConfiguration(d);
    const ProgramResult written = runProgram({"/usr/bin/python3", "-c", kRightsRecords, d.at("mnt/f1/Data"),
                                              std::string(TELVARO_PEERS_DIR) + "/virtual_file.py"},
                                             "", 120000);
    ASSERT_EQ("ok\n", written.output) << written.output;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Every request that answers stored records of variables; {D} is the
    // device, Nobody the one no configuration knows.
    const std::string day = "begin=10012025&end=11012025";
    const std::vector<std::string> byVariable = {
        "logger/graph.xml?var={D}.VL1&period=FILE&" + day,
        "logger/table.xml?var={D}.VL1&" + day,
        "logger/table.json?var={D}.VL1&" + day,
        "user/records.xml?var={D}.VL1&period=FILE&" + day,
        "html5Api/records.json?var={D}.VL1&period=FILE&" + day,
        "bd/records.xml?var={D}.VL1&" + day,
        "user/nearestRecordDates.xml?var={D}.VL1&target=10012025120000",
        "html5Api/nearestRecordDates.json?var={D}.VL1&target=10012025120000",
    };
    struct Case {
        const char* user;
        const char* own;
        const char* ownValue;
        const char* other;
        const char* otherValue;
    };
    const Case cases[] = {{"ana:pw", "DA", "123.2", "DB", "987.7"},
                          {"bob:pw2", "DB", "987.7", "DA", "123.2"}};
    for (const Case& c : cases) {
        for (const std::string& request : byVariable) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer own = rightsGet(d, c.user, rightsFill(request, c.own));
            const HttpAnswer other = rightsGet(d, c.user, rightsFill(request, c.other));
            const HttpAnswer unknown = rightsGet(d, c.user, rightsFill(request, "Nobody"));
            EXPECT_EQ(200, own.status);
            // The nearest record dates hold dates, not values.
            if (request.find("nearestRecordDates") == std::string::npos) {
                EXPECT_NE(std::string::npos, own.body.find(c.ownValue)) << own.body.substr(0, 2000);
            } else {
                EXPECT_NE(std::string::npos, own.body.find("10012025")) << own.body;
            }
            EXPECT_EQ(unknown.status, other.status);
            EXPECT_EQ(unknown.body, other.body);
            EXPECT_EQ(std::string::npos, other.body.find(c.otherValue)) << other.body.substr(0, 2000);
        }
        // Both meters in one request: only the own one's rows and points.
        for (const std::string& request :
             {std::string("logger/graph.xml?var=DA.VL1&var=DB.VL1&period=FILE&") + day,
              std::string("logger/table.xml?var=DA.VL1&var=DB.VL1&") + day,
              std::string("user/records.xml?var=DA.VL1&var=DB.VL1&period=FILE&") + day}) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer both = rightsGet(d, c.user, request);
            EXPECT_EQ(200, both.status);
            EXPECT_NE(std::string::npos, both.body.find(c.ownValue)) << both.body.substr(0, 2000);
            EXPECT_EQ(std::string::npos, both.body.find(c.otherValue)) << both.body.substr(0, 2000);
            EXPECT_EQ(std::string::npos, both.body.find(std::string(c.other) + ".VL1"));
        }
        // The current values and the device's own files (downloads) go by
        // the device's id.
        for (const std::string& request :
             {std::string("user/values.xml?var={D}.VL1"), std::string("html5Api/values.json?var={D}.VL1"),
              std::string("user/values.xml?id={D}")}) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer other = rightsGet(d, c.user, rightsFill(request, c.other));
            const HttpAnswer unknown = rightsGet(d, c.user, rightsFill(request, "Nobody"));
            EXPECT_EQ(unknown.status, other.status);
            // A refusal names the id it was asked for, and nothing else.
            std::string expected = unknown.body;
            const size_t named = expected.find("'Nobody'");
            if (named != std::string::npos)
                expected.replace(named, 8, "'" + std::string(c.other) + "'");
            EXPECT_EQ(expected, other.body);
        }
        for (const std::string& request :
             {std::string("devices/deviceFile?id={D}&type=STD&") + day,
              std::string("devices/deviceFileDates?id={D}&type=STD&date=BEGIN_END")}) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer own = rightsGet(d, c.user, rightsFill(request, c.own));
            const HttpAnswer other = rightsGet(d, c.user, rightsFill(request, c.other));
            EXPECT_EQ(200, own.status);
            EXPECT_FALSE(own.body.empty());
            EXPECT_NE(200, other.status);
            EXPECT_EQ(std::string::npos, other.body.find("2025")) << other.body.substr(0, 200);
        }
    }
    EXPECT_EQ(0, d.stop(pid));
}

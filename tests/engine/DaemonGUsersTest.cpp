// The daemon with a users-by-charger driver beside two MEKES charge points
// on the simulator line: its RECHARGE history gathers the charge records of
// both (files written by an independent writer), the tag-access service
// finds a tag's charging devices through its users, saving the application
// keeps the users, and choosing a user for a table needs the right to see
// the users driver.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

namespace {

const char* const kGusersAnnId = "11111111-1111-1111-1111-111111111111";
const char* const kGusersBobId = "33333333-3333-3333-3333-333333333333";

// ana holds the tag 0000000011, bob 0000000022; bob may see every device,
// ana the charge point CPA only.
void writeGusersUsers(const DaemonFixture& d) {
    d.root().write("mnt/f1/Cfg/users.xcfg",
                   std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><users>"
                               "<user><id>") +
                       kGusersAnnId +
                       "</id><name>ana</name><password>pw</password><params>"
                       "<param><type>TAGID</type><item>0</item><value>0000000011</value></param>"
                       "<param><type>TAGNAME</type><item>0</item><value>card</value></param></params></user>"
                       "<user><id>" +
                       kGusersBobId +
                       "</id><name>bob</name><password>pw2</password><params>"
                       "<param><type>TAGID</type><item>0</item><value>0000000022</value></param>"
                       "<param><type>TAGNAME</type><item>0</item><value>fob</value></param></params></user>"
                       "</users></root>");
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
                               "<profile><name>Operators</name><resources>"
                               "<resource><id>MA</id><type>Device</type></resource></resources></profile>"
                               "<profile><name>Managers</name><resources>"
                               "<resource><id>MA</id><type>Device</type></resource>"
                               "<resource><id>MB</id><type>Device</type></resource>"
                               "<resource><id>GU1</id><type>Device</type></resource></resources></profile>"
                               "</profiles><users><user><id>") +
                       kGusersAnnId +
                       "</id><profiles><profile><name>Operators</name></profile></profiles></user>"
                       "<user><id>" +
                       kGusersBobId +
                       "</id><profiles><profile><name>Managers</name></profile></profiles></user>"
                       "</users></security></root>");
}

// The users driver GU (id GU1): the users the system does not know may use
// CPB, ana CPA; an empty id is ignored. The charge points CPA (MA) and CPB
// (MB) sit on the simulator line.
std::string gusersApplication(const std::string& preferences) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                       "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                       "<device><id>GU1</id><driver>GUSERS</driver><name>GU</name><users>"
                       "<user><id>guest</id><chargingDevices><device><name>CPB</name><id>MB</id></device>"
                       "</chargingDevices></user>"
                       "<user><id></id><chargingDevices><device><name>CPA</name><id>MA</id></device>"
                       "</chargingDevices></user>"
                       "<user><id>") +
           kGusersAnnId +
           "</id><chargingDevices><device><name>CPA</name><id>MA</id></device></chargingDevices></user>"
           "</users></device>"
           "<device><id>L1</id><driver>COM_SIMULATOR</driver><name>Sim</name><childDevices>"
           "<childDevice><id>MA</id><driver>MEKES</driver><name>CPA</name><stNum>1</stNum></childDevice>"
           "<childDevice><id>MB</id><driver>MEKES</driver><name>CPB</name><stNum>2</stNum></childDevice>"
           "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences>" +
           preferences + "</preferences></main>";
}

// One charge record of plug 1 or 2: [date, [[id, value], ...]] as the
// writer takes it.
std::string gusersRecord(double begin, int plug, double tag) {
    char text[512];
    const int p = plug - 1;
    std::snprintf(text, sizeof text,
                  "[%.0f, [[%d, %d], [%d, %.0f], [%d, %.0f], [%d, 1.5], [%d, %.0f], [%d, %.0f]]]", begin, p,
                  plug, 100 + p, begin + 300, 200 + p, begin - 10, 300 + p, 400 + p, tag, 500 + p, tag);
    return text;
}

std::string gusersMonthPath(const std::string& name, double date) {
    const XCDateTime t(date);
    char text[128];
    std::snprintf(text, sizeof text, "mnt/f1/Data/%04d/%02d/%s %02d-%04d.mekes", t.getYear(), t.getMonth(),
                  name.c_str(), t.getMonth(), t.getYear());
    return text;
}

// The charge files of the charge points, one per device and month.
void writeGusersCharges(DaemonFixture& d, const std::vector<std::pair<std::string, std::string>>& records,
                        const std::vector<double>& dates) {
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> files;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string path = gusersMonthPath(records[i].first, dates[i]);
        files[path].first = records[i].first;
        files[path].second.push_back(records[i].second);
    }
    for (const auto& file : files) {
        const std::string full = d.at(file.first);
        runProgram({"/bin/mkdir", "-p", full.substr(0, full.rfind('/'))});
        std::string json =
            "{\"format\": \"1.0\", \"period\": 900, \"name\": \"" + file.second.first + "\", \"records\": [";
        for (size_t i = 0; i < file.second.second.size(); ++i)
            json += (i ? ", " : "") + file.second.second[i];
        json += "]}";
        const ProgramResult r = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", full}, json, 30000);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
}

std::string gusersDay(double date) {
    const XCDateTime day(date);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", day.getDay(), day.getMonth(), day.getYear());
    return text;
}

HttpAnswer gusersCall(const DaemonFixture& d, const std::string& user, const char* method,
                      const std::string& request, const std::string& body = "") {
    std::vector<std::string> options = {"--max-time", "60", "-X", method};
    // Bodies go to the daemon without access control, unauthenticated.
    if (body.empty())
        options.insert(options.begin(), {"--digest", "-u", user});
    else
        options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

bool gusersWellFormed(const std::string& text) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, text, 30000).exitCode == 0;
}

// The tags of a table's rows, in row order, blank-separated.
std::string gusersTableTags(const std::string& table) {
    std::string out;
    const int rows = std::atoi(xmlXpath(table, "count(/table/row)").c_str());
    for (int i = 1; i <= rows; ++i)
        out += (i > 1 ? " " : "") +
               xmlXpath(table, "string(/table/row[" + std::to_string(i) + "]/column[id='TAG']/text/textStr)");
    return out;
}

// Runs the daemons on the mid-month clock; its time now. The charges seeded
// ten minutes before it are of the day and the month a table without dates
// shows.
double gusersOnClock(DaemonFixture& d) {
    d.runOnClock(kMidMonthClock);
    return static_cast<double>(d.clockSeconds());
}

} // namespace

TEST(DaemonGUsers, RechargeGathersEveryChargeAndTagsFindTheirChargers) {
    DaemonFixture d;
    writeGusersUsers(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", gusersApplication(""));
    // ana's charge on CPA and a stranger's on CPB began in the same second;
    // bob charged on CPA a minute later.
    const double t1 = gusersOnClock(d) - 600;
    writeGusersCharges(d,
                       {{"CPA", gusersRecord(t1, 1, 0x11)},
                        {"CPA", gusersRecord(t1 + 60, 1, 0x22)},
                        {"CPB", gusersRecord(t1, 1, 0x99)}},
                       {t1, t1 + 60, t1});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    const HttpAnswer records =
        gusersCall(d, "admin:secret", "GET",
                   "/services/user/records.xml?var=GU.RECHARGE&begin=" + gusersDay(t1 - 86400) +
                       "&end=" + gusersDay(t1 + 86400));
    ASSERT_EQ(200, records.status) << records.body << d.stderrText();
    EXPECT_TRUE(gusersWellFormed(records.body)) << records.body;
    // Three charges in three rows: the two of the same second stay apart.
    EXPECT_EQ("3", xmlXpath(records.body, "count(/recordGroup/record)")) << records.body;
    EXPECT_EQ("3", xmlXpath(records.body, "count(//fieldMEKES[id='GU.RECHARGE']/element)")) << records.body;
    EXPECT_EQ("2", xmlXpath(records.body, "count(//fieldMEKES/element[socketName='CPA.1'])")) << records.body;
    EXPECT_EQ("1", xmlXpath(records.body, "count(//fieldMEKES/element[socketName='CPB.1'])")) << records.body;

    // ana's tag gives ana's chargers; a tag nobody holds those of the users
    // the system does not know.
    const struct {
        const char* tag;
        const char* device;
    } tags[] = {{"0000000011", "MA"}, {"00000000AB", "MB"}};
    for (const auto& t : tags) {
        const HttpAnswer access =
            gusersCall(d, "admin:secret", "PUT", "/services/auth/tagAccess.xml",
                       std::string("<authorizationRequest><tag>") + t.tag + "</tag></authorizationRequest>");
        ASSERT_EQ(200, access.status) << access.body;
        EXPECT_TRUE(gusersWellFormed(access.body)) << access.body;
        EXPECT_EQ("1", xmlXpath(access.body, "count(/chargingDevices/device)")) << t.tag << access.body;
        EXPECT_EQ(t.device, xmlXpath(access.body, "string(/chargingDevices/device/id)")) << access.body;
    }

    // The users' charges tables, asked for at the same time: ana's tag
    // alone; for the users the system does not know (the null GUID), the
    // tags no user of the users driver holds.
    const std::string rechargeTable =
        "/services/logger/table.xml?var=GU.RECHARGE&info=ALL&groupBy=USER&begin=" + gusersDay(t1 - 86400) +
        "&end=" + gusersDay(t1 + 86400) + "&GU.RECHARGE=";
    const struct {
        const char* user;
        const char* tags;
    } owners[] = {{kGusersAnnId, "0000000011"},
                  {"00000000-0000-0000-0000-000000000000", "0000000099 0000000022"}};
    std::vector<std::string> seen[2];
    std::vector<std::thread> loops;
    for (int k = 0; k < 2; ++k)
        loops.emplace_back([&, k] {
            for (int i = 0; i < 4; ++i) {
                const HttpAnswer table = gusersCall(d, "admin:secret", "GET", rechargeTable + owners[k].user);
                seen[k].push_back(table.status == 200 && gusersWellFormed(table.body)
                                      ? gusersTableTags(table.body)
                                      : std::to_string(table.status) + " " + table.body);
            }
        });
    for (std::thread& loop : loops)
        loop.join();
    for (int k = 0; k < 2; ++k)
        for (const std::string& tags : seen[k])
            EXPECT_EQ(owners[k].tags, tags) << owners[k].user;

    // A change that saves the application leaves the users as configured.
    const HttpAnswer saved = gusersCall(d, "admin:secret", "PUT", "/services/auth/authorizationServer.xml",
                                        "<authorizationServer><ip>127.0.0.1</ip><port>0</port>"
                                        "<name>self</name><id>S0</id></authorizationServer>");
    EXPECT_EQ(204, saved.status) << saved.body;
    const std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");
    EXPECT_NE(std::string::npos, application.find("<authorizationServer>")) << application;
    EXPECT_EQ("3", xmlXpath(application, "count(//device[id='GU1']/users/user)")) << application;
    EXPECT_EQ(kGusersAnnId, xmlXpath(application, "string(//device[id='GU1']/users/user[3]/id)"))
        << application;
    EXPECT_EQ(0, d.stop(pid));
}

TEST(DaemonGUsers, TheUsersDriversChargesAndUsersNeedTheRightToSeeIt) {
    DaemonFixture d;
    writeGusersUsers(d);
    d.root().write("mnt/f1/Cfg/default.xcfg", gusersApplication("<authentication>T</authentication>"));
    const double t1 = gusersOnClock(d) - 600;
    writeGusersCharges(d, {{"CPA", gusersRecord(t1, 1, 0x11)}, {"CPB", gusersRecord(t1, 1, 0x99)}}, {t1, t1});
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // Every charge point's charges through the users driver go only to
    // those who may see it.
    const std::string recharge = "/services/user/records.xml?var=GU.RECHARGE&begin=" + gusersDay(t1 - 86400) +
                                 "&end=" + gusersDay(t1 + 86400);
    const HttpAnswer bobs = gusersCall(d, "bob:pw2", "GET", recharge);
    ASSERT_EQ(200, bobs.status) << bobs.body;
    EXPECT_EQ("2", xmlXpath(bobs.body, "count(//fieldMEKES[id='GU.RECHARGE']/element)")) << bobs.body;
    // For ana the users driver is one that does not exist: its variable is
    // answered as one nobody knows.
    const HttpAnswer anas = gusersCall(d, "ana:pw", "GET", recharge);
    EXPECT_EQ(404, anas.status) << anas.body;
    EXPECT_EQ("No variable has the id 'GU.RECHARGE'\n", anas.body);
    const std::string table = "/services/logger/table.xml?var=CPA.TMEKES1";
    const std::string chosen = table + "&GU.RECHARGE=" + kGusersAnnId;
    // The charge point's table: ana's charge; bob, who may see the users
    // driver, may choose ana's charges.
    const HttpAnswer plain = gusersCall(d, "ana:pw", "GET", table);
    EXPECT_EQ(200, plain.status);
    EXPECT_EQ("0000000011", gusersTableTags(plain.body)) << plain.body;
    const HttpAnswer chosenByBob = gusersCall(d, "bob:pw2", "GET", chosen);
    EXPECT_EQ(200, chosenByBob.status);
    EXPECT_EQ("0000000011", gusersTableTags(chosenByBob.body)) << chosenByBob.body;
    // ana may not see the users driver: for her it is a driver that does
    // not exist, and naming its users chooses nobody.
    const HttpAnswer chosenByAna = gusersCall(d, "ana:pw", "GET", chosen);
    const HttpAnswer unknownByAna = gusersCall(d, "ana:pw", "GET", table + "&ZZ.RECHARGE=" + kGusersAnnId);
    EXPECT_EQ(200, chosenByAna.status);
    EXPECT_EQ(unknownByAna.status, chosenByAna.status);
    EXPECT_SAME_TEXT(gusersTableTags(unknownByAna.body), gusersTableTags(chosenByAna.body))
        << chosenByAna.body;
    // A parameter naming another device's variable selects nobody and
    // needs nothing more.
    EXPECT_EQ(200, gusersCall(d, "ana:pw", "GET", table + "&CPA.AE1=1").status);
    EXPECT_EQ(0, d.stop(pid));
}

// Two daemons: B holds two hours of records of its device DEV1, written by
// the independent writer; A has a "TELVARO" driver ENG1 on B that
// downloads them into its own month file and answers their history. A is
// asked with curl --digest; the files are read back by the independent
// reader.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

namespace {

const char kDownloadsHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";

// B: DEV1 on a Modbus/TCP line nothing answers on; its variable V is
// stored under code 1 every 900 s.
void remoteDownloadsWriteB(const DaemonFixture& b) {
    daemonWriteEngineWithUser(b);
    b.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kDownloadsHead) +
                       "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>DEV1</name><stNum>1</stNum><savePeriod>900</savePeriod>"
                       "<variables><variable><id>V</id><type>NUMERIC</type><registers>1</registers>"
                       "<initAddress>20</initAddress><functionCode>3</functionCode><save>T</save>"
                       "<varCode>1</varCode></variable></variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

// A: the driver ENG1 on B's port, downloading DEV1.V from one day back.
void remoteDownloadsWriteA(const DaemonFixture& a, int bPort) {
    daemonWriteEngineWithUser(a);
    a.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kDownloadsHead) +
                       "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(bPort) +
                       "</socket><user>admin</user><password>secret</password>"
                       "<daysBackToDownload>1</daysBackToDownload><variables>"
                       "<variable><id>DEV1.V</id><sampleMode>AVERAGE</sampleMode><save>T</save>"
                       "<varCode>5</varCode><hasGSTD>T</hasGSTD></variable></variables></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

std::string remoteDownloadsMonthFile(const XCDateTime& t, const std::string& name) {
    char text[96];
    std::snprintf(text, sizeof text, "mnt/f1/Data/%04d/%02d/%s %02d-%04d.std", t.getYear(), t.getMonth(),
                  name.c_str(), t.getMonth(), t.getYear());
    return text;
}

// The (dateTime, value) pairs of a records answer.
std::vector<std::string> remoteDownloadsRecords(const std::string& body) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = body.find("<record>", at)) != std::string::npos) {
        const size_t end = body.find("</record>", at);
        const std::string record = body.substr(at, end - at);
        const size_t date = record.find("<dateTime>");
        const size_t value = record.find("<value>");
        if (date != std::string::npos && value != std::string::npos)
            out.push_back(record.substr(date + 10, 14) + " " +
                          record.substr(value + 7, record.find("</value>") - value - 7));
        at = end;
    }
    return out;
}

} // namespace

TEST(DaemonRemoteDownloads, TheRemoteRecordsAreDownloadedIntoTheMonthFileAndServedAsTheRemoteServersOwn) {
    DaemonFixture b;
    DaemonFixture a;
    // Eight records of the first two hours of A's first window (one day
    // before the present aligned to 120 minutes), one month file each.
    XCDateTime first;
    first.setToNowUtc();
    first.truncateToPeriod(XCTimeSpan(0, 2, 0, 0, 0, 0));
    first -= XCTimeSpan(1, 0, 0, 0, 0, 0);
    std::map<std::string, std::string> months;
    for (int k = 0; k < 8; ++k) {
        const XCDateTime t = first + XCTimeSpan(0, 0, 15 * k, 0, 0, 0);
        std::string& records = months[remoteDownloadsMonthFile(t, "DEV1")];
        records += (records.empty() ? "" : ",") + std::string("[") +
                   std::to_string(static_cast<long long>(t.toUnixTime())) + ",[[1," +
                   std::to_string(100 + k) + ".5]]]";
    }
    for (const auto& month : months) {
        b.root().write(month.first, "");
        const ProgramResult written =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", b.at(month.first)},
                       "{\"period\": 900, \"name\": \"DEV1\", \"records\": [" + month.second + "]}");
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }
    remoteDownloadsWriteB(b);
    remoteDownloadsWriteA(a, b.port());
    b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const XCDateTime last = first + XCTimeSpan(0, 1, 45, 0, 0, 0);
    // The period asked for of both: from A's first window to B's last
    // record.
    const std::string period = "&begin=" + formatDateTimeCompactStd(first) +
                               "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 0, 1, 0, 0)) +
                               "&period=FILE";
    int status = 0;
    const std::string remote = daemonDigestGet(b, "/services/user/records.xml?var=DEV1.V" + period, status);
    ASSERT_EQ(status, 200) << remote;
    const std::vector<std::string> expected = remoteDownloadsRecords(remote);
    // B's rows begin one period before their records' dates.
    ASSERT_GE(expected.size(), 6u) << remote;
    EXPECT_EQ(expected.back(), formatDateTimeCompactStd(last - XCTimeSpan(0, 0, 15, 0, 0, 0)) + " 107.500000")
        << remote;

    // A's file holds B's records once each, its history gives B's values.
    std::string local;
    EXPECT_TRUE(waitUntil(
        [&] {
            local = daemonDigestGet(a, "/services/user/records.xml?var=ENG1.DEV1.V" + period, status);
            return status == 200 && remoteDownloadsRecords(local) == expected;
        },
        60000))
        << local << a.stderrText();
    std::string dump;
    for (const auto& month : months) {
        const std::string file = "mnt/f1/Data" + month.first.substr(month.first.find("Data") + 4, 9) +
                                 "ENG1.DEV1" + month.first.substr(month.first.rfind(' '));
        dump +=
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", a.at(file)}).output;
    }
    const size_t records = dumpedRecordCount(dump);
    EXPECT_EQ(records, expected.size()) << dump;
    EXPECT_NE(dump.find("5=107.5"), std::string::npos) << dump;
}

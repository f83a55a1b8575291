// The downloads of a "TELVARO" driver from a scripted server of this kind
// (remote_engine_peer.py serving files the test writes): the local month
// files of the remote records, events and records log, read back with the
// independent readers of tests/peers, the schedule that resumes after the
// last local record, and the history answered from the files.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../charge_points/ChargePointTestSupport.h"
#include "RemoteEngineTestSupport.h"
#include "datafiles/XCLogFile.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/RemoteEventRecordSet.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSVariable.h"
#include "support/FakeWallClock.h"
#include "support/RunProgram.h"
#include "support/TestText.h"

namespace {

// A driver whose download items the test runs one by one.
class DownloadDriver : public RemoteMirrorDriver {
public:
    DownloadItem* item(const wchar_t* device, int kind) {
        const int found = findDownloadItem(XCWString(device), kind);
        return found < 0 ? nullptr : &downloadItems[static_cast<size_t>(found)];
    }
    bool setEvents(const std::string& text) { return eventsDoc.parse(text.c_str()); }
    // As a mirror that takes its devices from the remote server's tree:
    // the tree read (text), or none yet (empty).
    bool setTree(const std::string& text) {
        automaticVars = true;
        CSyncLock hold(&statusTreeMutex);
        hold.lock(CSyncObject::WAIT_FOREVER);
        if (text.empty()) {
            statusTreeDoc.createRoot(L"statusTree");
            return true;
        }
        return statusTreeDoc.parse(text.c_str());
    }
};

// "<variable>" of a stored remote variable with its record code.
std::string downloadVariable(const std::string& id, int code, const std::string& flags) {
    return "<variable><id>" + id + "</id><sampleMode>AVERAGE</sampleMode><save>T</save><varCode>" +
           std::to_string(code) + "</varCode>" + flags + "</variable>";
}

bool downloadConfigure(XCDriverVirtualEngine& driver, int port, const std::string& variables,
                       const std::string& more = "") {
    XmlDocument config;
    const std::string text = "<device><id>E1</id><name>ENG1</name><address>127.0.0.1</address><socket>" +
                             std::to_string(port) + "</socket><user>u</user><password>p</password>" + more +
                             "<variables>" + variables + "</variables></device>";
    return config.parse(text.c_str()) && driver.LoadCfg(config.getRoot());
}

const std::string kStandardVariables = downloadVariable("DEV1.VI1", 7, "<hasGSTD>T</hasGSTD>") +
                                       downloadVariable("DEV1.VI2", 8, "<hasGSTD>T</hasGSTD>");

std::string compact(const XCDateTime& t) {
    return formatDateTimeCompactStd(t);
}

// A "record" of the records service with (id, value) fields.
std::string downloadRecord(const std::string& date,
                           const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out = "<record><dateTime>" + date + "</dateTime>";
    for (const auto& f : fields)
        out += "<field><id>" + f.first + "</id><value>" + f.second + "</value></field>";
    return out + "</record>";
}

std::string downloadDump(const std::string& kind, const std::string& path) {
    std::vector<std::string> argv = {"/usr/bin/python3"};
    if (kind == "virtual")
        argv.insert(argv.end(), {std::string(TELVARO_PEERS_DIR) + "/virtual_file.py", "dump", path});
    else
        argv.insert(argv.end(), {std::string(TELVARO_PEERS_DIR) + "/event_file.py", "dump", kind, path});
    const ProgramResult result = runProgram(argv);
    return result.exitCode == 0 ? result.output : "failed";
}

// The "record" lines of a dump, without the file positions.
std::vector<std::string> downloadRecordLines(const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("record ", 0) != 0)
            continue;
        std::istringstream in(line);
        std::string word, position, size, rest;
        in >> word >> position >> size;
        std::getline(in, rest);
        const size_t start = rest.find_first_not_of(' ');
        out.push_back(start == std::string::npos ? std::string() : rest.substr(start));
    }
    return out;
}

// The whole lines of a dump that begin with the word.
std::vector<std::string> downloadLines(const std::string& dump, const std::string& word) {
    std::vector<std::string> out;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(word + " ", 0) == 0)
            out.push_back(line);
    return out;
}

std::string downloadUnix(int year, int month, int day, int hour, int minute, int second) {
    return std::to_string(
        static_cast<long long>(XCDateTime(year, month, day, hour, minute, second, 0, 0).toUnixTime()));
}

// What a history query fills, cell by cell.
class DownloadHistorySet : public HistoryRecordSet {
public:
    class Cells : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell].setDouble(value); }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value; }
        std::map<int, XCValue> cells;
    };
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& span) override { period = span; }
    std::vector<Requested> requestedVariables(XCDriver&) override { return requested; }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<Cells>& row = rows[compact(time)];
        if (!row)
            row.reset(new Cells());
        return row.get();
    }
    XCTimeSpan period = XCTimeSpan(0, 1, 0, 0, 0, 0);
    std::vector<Requested> requested;
    std::map<std::string, std::unique_ptr<Cells>> rows;
};

// The answered requests ("GET target digest-ok") whose target holds the
// text: the first try of each request only gets the challenge.
std::vector<std::string> downloadAsked(const RemoteMirrorPeer& peer, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : peer.requests(text))
        if (line.find(" digest-ok") != std::string::npos)
            out.push_back(line);
    return out;
}

uint32_t downloadCode(XCDriver& driver, const wchar_t* name) {
    XCVSVariable* variable = driver.findVariable(name);
    return variable != nullptr ? variable->getCode() : 0xFFFFFFFFu;
}

const char kMarch[] = "2024/03/ENG1.DEV1 03-2024.std";
const char kApril[] = "2024/04/ENG1.DEV1 04-2024.std";

// A mirror of the fake building whose catch-up step never runs out of
// time: the tests do not depend on how fast the machine answers.
struct UnhurriedMirror {
    class Driver : public DownloadDriver {
        uint32_t catchUpBudgetMs() const override { return 600000; }
    };
    RemoteMirrorPeer peer;
    ChargeTestSettings settings{peer.folder.at("data")};
    Driver driver;

    // Configured with these variables and days of history to copy.
    bool configure(const std::string& variables, int daysBack) {
        return downloadConfigure(driver, peer.port, variables,
                                 "<daysBackToDownload>" + std::to_string(daysBack) + "</daysBackToDownload>");
    }
    // The copy's progress as the central's tree tells it: "behind of devices".
    std::string progress() {
        size_t behind = 99;
        size_t devices = 99;
        driver.getHistoryCopyProgress(behind, devices);
        return std::to_string(behind) + " of " + std::to_string(devices);
    }
};

} // namespace

// Records of two months go to the month files of the remote device, with
// the reported period in a new file's header; two "record" elements of one
// date make one local record; the span is learned from the period. The
// first request begins daysBackToDownload days before the aligned present;
// a second download of the same answer stores nothing twice.
TEST(RemoteEngineDownloads, RecordsGoToMonthFilesOfTheRemoteDeviceOnceEach) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables,
                                  "<daysBackToDownload>3</daysBackToDownload>"));
    DownloadItem* item = driver.item(L"DEV1", 0);
    ASSERT_NE(item, nullptr);
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord("31032024234500", {{"DEV1.VI1", "1.5"}}) +
                                  downloadRecord("01042024000000", {{"DEV1.VI1", "2.5"}}) +
                                  downloadRecord("01042024001500", {{"DEV1.VI1", "3.5"}}) +
                                  downloadRecord("01042024000000", {{"DEV1.VI2", "-4"}}) + "</records>");

    // The present the driver aligns is the test's own, whatever the hour.
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    XCDateTime begin;
    begin.setToNowUtc();
    begin.truncateToPeriod(XCTimeSpan(0, 2, 0, 0, 0, 0));
    begin -= XCTimeSpan(3, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.downloadRecords(*item), XCDriverVirtualEngine::DownloadBehind);
    const std::vector<std::string> asked = downloadAsked(peer, "records.xml");
    ASSERT_EQ(asked.size(), 1u) << peer.log();
    EXPECT_EQ(asked[0].substr(0, asked[0].find("&end=")),
              "GET /services/user/records.xml?begin=" + compact(begin));
    EXPECT_NE(asked[0].find("&period=FILE&var=DEV1.VI1&var=DEV1.VI2 digest-ok"), std::string::npos)
        << asked[0];

    const std::string march = downloadDump("virtual", peer.folder.at(std::string("data/") + kMarch));
    EXPECT_NE(march.find("period 900\nname ENG1\n"), std::string::npos) << march;
    EXPECT_EQ(downloadRecordLines(march),
              std::vector<std::string>({downloadUnix(2024, 3, 31, 23, 45, 0) + ".0 7=1.5"}));
    const std::vector<std::string> april = {downloadUnix(2024, 4, 1, 0, 0, 0) + ".0 7=2.5 8=-4.0",
                                            downloadUnix(2024, 4, 1, 0, 15, 0) + ".0 7=3.5"};
    EXPECT_EQ(downloadRecordLines(downloadDump("virtual", peer.folder.at(std::string("data/") + kApril))),
              april);
    EXPECT_EQ(compact(item->resumeDate), "01042024001501");
    EXPECT_EQ(item->span.getTotalSeconds(), 8100);
    int period = 0;
    EXPECT_TRUE(driver.getRemoteRecordPeriod(L"DEV1", period));
    EXPECT_EQ(period, 900);

    // The next request begins after the last stored record.
    driver.downloadRecords(*item);
    EXPECT_EQ(downloadAsked(peer, "records.xml").back().substr(0, 52),
              "GET /services/user/records.xml?begin=01042024001501&");
    EXPECT_EQ(downloadRecordLines(downloadDump("virtual", peer.folder.at(std::string("data/") + kApril))),
              april);
}

// A history far behind the present comes at the pace the remote server
// answers: one refresh step downloads window after window until the item
// reaches the present (here 2 days of empty windows that grow while they
// stay empty, each from the end of the last), not one window per step.
// Windows that hold no record copy nothing: the mirrored device's state is
// never said downloading (129) for them, before the first look either.
TEST(RemoteEngineDownloads, OneRefreshStepCatchesUpAndTheStateSaysSoUntilThen) {
    UnhurriedMirror mirror;
    RemoteMirrorPeer& peer = mirror.peer;
    DownloadDriver& driver = mirror.driver;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ASSERT_TRUE(mirror.configure(kStandardVariables, 2));
    peer.serve("records.xml", "<records><period>900</period></records>");
    const auto stateStatus = [&](int remoteStatus) {
        peer.serve("deviceState.xml", "<deviceState><device>DEV1</device><variable><id>DEV1.STATUS</id><text>"
                                      "<textValue><value>" +
                                          std::to_string(remoteStatus) +
                                          "</value></textValue></text></variable></deviceState>");
        XmlDocument answer;
        if (driver.writeDeviceStateXmlFor(answer, false, XCWString(L"ENG1.DEV1")) != 2)
            return std::string("no state");
        const XmlNode* value = answer.getRoot()->findNode(L"variable/text/textValue/value");
        XCString text;
        if (value != nullptr)
            wideToUtf8(text, value->getText());
        return std::string(text.data() != nullptr ? text.data() : "");
    };
    driver.setStatus(XCDriver::STATUS_OK);
    EXPECT_FALSE(driver.isHistoryBehind(XCWString(L"DEV1")));
    EXPECT_EQ(stateStatus(1), "1");
    EXPECT_EQ(stateStatus(34), "34");

    driver.makeStatusDue();
    driver.refreshRemoteState();
    // From 2 days back, aligned to the 2-hour span: the first window of
    // the span, then windows of 6 hours times the number of empty ones
    // before (12, 18, 24 hours), each from the end of the last: the fourth
    // reaches the present.
    const std::vector<std::string> asked = downloadAsked(peer, "records.xml");
    EXPECT_EQ(asked.size(), 4u) << peer.log();
    for (size_t k = 1; k < asked.size(); ++k)
        EXPECT_EQ(asked[k].substr(asked[k].find("?begin=") + 7, 14),
                  asked[k - 1].substr(asked[k - 1].find("&end=") + 5, 14))
            << peer.log();
    EXPECT_FALSE(driver.isHistoryBehind(XCWString(L"DEV1"))) << peer.log();
    EXPECT_EQ(stateStatus(1), "1");
    // Caught up, the item is due again one span later: the next step asks
    // nothing.
    driver.refreshRemoteState();
    EXPECT_EQ(downloadAsked(peer, "records.xml").size(), asked.size());
}

// The progress of a history copy, as the central's tree tells it: the
// remote devices whose copy is under way (a download copied records
// without reaching the present), of those with records to copy; none
// before the first download, none once every one has caught up.
TEST(RemoteEngineDownloads, TheCopysProgressCountsTheDevicesStillBehind) {
    UnhurriedMirror mirror;
    RemoteMirrorPeer& peer = mirror.peer;
    DownloadDriver& driver = mirror.driver;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ASSERT_TRUE(
        mirror.configure(kStandardVariables + downloadVariable("DEV2.VI1", 7, "<hasGSTD>T</hasGSTD>"), 1));
    peer.serve("records.xml", "<records><period>900</period></records>");
    // Out of reach, no copy is under way, whatever is behind.
    driver.setStatus(XCDriver::STATUS_TIMEOUT);
    EXPECT_EQ(mirror.progress(), "0 of 2");
    driver.setStatus(XCDriver::STATUS_OK);
    EXPECT_EQ(mirror.progress(), "0 of 2");
    // One download check copies a record of the first device, far from the
    // present: its copy is under way, the other device's not yet looked at.
    XCDateTime old;
    old.setToNowUtc();
    old -= XCTimeSpan(0, 20, 0, 0, 0, 0);
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord(compact(old), {{"DEV1.VI1", "1"}}) + "</records>");
    EXPECT_EQ(driver.checkDownloads(), 1);
    EXPECT_EQ(mirror.progress(), "1 of 2") << peer.log();
    EXPECT_TRUE(driver.isHistoryBehind(XCWString(L"DEV1"))) << peer.log();

    peer.serve("records.xml", "<records><period>900</period></records>");
    driver.makeStatusDue();
    driver.refreshRemoteState();
    EXPECT_FALSE(driver.isHistoryBehind(XCWString(L"DEV1"))) << peer.log();
    EXPECT_FALSE(driver.isHistoryBehind(XCWString(L"DEV2"))) << peer.log();
    EXPECT_EQ(mirror.progress(), "0 of 2") << peer.log();
}

// A mirror that takes its devices from the building's tree counts the
// copy's devices only once it holds the tree: before, a line storing
// records of its own would be counted as a device (the start page said
// "1 of 7 devices" of a building of 4 devices and 3 lines). Once the tree
// is there, the line is left out.
TEST(RemoteEngineDownloads, TheCopysProgressCountsNoLineBeforeTheTreeSaysWhichAreDevices) {
    UnhurriedMirror mirror;
    RemoteMirrorPeer& peer = mirror.peer;
    DownloadDriver& driver = mirror.driver;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ASSERT_TRUE(
        mirror.configure(kStandardVariables + downloadVariable("LINE1.VI1", 7, "<hasGSTD>T</hasGSTD>"), 1));
    driver.setStatus(XCDriver::STATUS_OK);
    // Both copies under way, far from the present.
    XCDateTime old;
    old.setToNowUtc();
    old -= XCTimeSpan(0, 20, 0, 0, 0, 0);
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord(compact(old), {{"DEV1.VI1", "1"}, {"LINE1.VI1", "2"}}) +
                                  "</records>");
    EXPECT_EQ(driver.checkDownloads(), 1);
    EXPECT_EQ(driver.checkDownloads(), 1);
    ASSERT_TRUE(driver.isHistoryBehind(XCWString(L"DEV1"))) << peer.log();
    ASSERT_TRUE(driver.isHistoryBehind(XCWString(L"LINE1"))) << peer.log();
    const std::string tree = "<statusTree><devices>"
                             "<device><id>D1</id><name>DEV1</name><canMonitor>T</canMonitor></device>"
                             "<device><id>L1</id><name>LINE1</name><canMonitor>F</canMonitor></device>"
                             "</devices></statusTree>";
    const struct {
        const char* what;
        std::string tree;
        const char* expected;
    } cases[] = {
        {"configured by hand, no tree", "", "2 of 2"},
        {"from the tree, none read yet", "", "0 of 0"},
        {"from the tree, read", tree, "1 of 1"},
    };
    bool first = true;
    for (const auto& c : cases) {
        if (!first) {
            ASSERT_TRUE(driver.setTree(c.tree)) << c.what;
        }
        first = false;
        EXPECT_EQ(mirror.progress(), c.expected) << c.what;
    }
}

// A copy caught up is sure of what lies before its last span, not of what
// the building stored since: a table or graph of the last hours holds
// records the next download brings, so it is not copied yet (an empty one
// never says that no records were stored), while one of a period the
// copy went past is copied, records or none; the building answering all
// along.
TEST(RemoteEngineDownloads, ThePeriodSinceTheLastDownloadIsNotCopiedOnceCaughtUp) {
    UnhurriedMirror mirror;
    RemoteMirrorPeer& peer = mirror.peer;
    DownloadDriver& driver = mirror.driver;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ASSERT_TRUE(mirror.configure(kStandardVariables, 1));
    driver.setStatus(XCDriver::STATUS_OK);
    XCDateTime now;
    now.setToNowUtc();
    const XCDateTime old = now - XCTimeSpan(0, 20, 0, 0, 0, 0);
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord(compact(old), {{"DEV1.VI1", "1"}}) + "</records>");
    EXPECT_EQ(driver.checkDownloads(), 1);
    ASSERT_TRUE(driver.isHistoryBehind(XCWString(L"DEV1"))) << peer.log();
    peer.serve("records.xml", "<records><period>900</period></records>");
    driver.makeStatusDue();
    driver.refreshRemoteState();
    ASSERT_FALSE(driver.isHistoryBehind(XCWString(L"DEV1"))) << peer.log();
    ASSERT_TRUE(driver.isRemoteAnswering());
    const XCWString variable(L"ENG1.DEV1.VI1");
    EXPECT_TRUE(driver.recordsNotCopiedBefore(variable, now)) << "the present";
    EXPECT_FALSE(driver.recordsNotCopiedBefore(variable, old)) << "20 hours back";
}

// A remote server that answers is told as answering while its history is
// copied: the driver keeps the status of its last status check during each
// download, not the status of a file download.
TEST(RemoteEngineDownloads, TheDriverKeepsItsAnsweringStatusWhileTheHistoryIsCopied) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    // The driver's status when the download looks for the last record of
    // the remote device stored here.
    class WatchedDriver : public DownloadDriver {
    public:
        bool findLastLocalRecord(XCDateTime& date, DownloadItem& item) override {
            seen.push_back(getStatus());
            return DownloadDriver::findLastLocalRecord(date, item);
        }
        std::vector<int> seen;
    } driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables,
                                  "<daysBackToDownload>1</daysBackToDownload>"));
    peer.serve("records.xml", "<records><period>900</period></records>");
    driver.setStatus(XCDriver::STATUS_OK);
    EXPECT_EQ(driver.checkDownloads(), 1);
    ASSERT_FALSE(driver.seen.empty()) << peer.log();
    for (const int seen : driver.seen)
        EXPECT_EQ(seen, XCDriver::STATUS_OK);
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
}

namespace {

// The lines the downloads name on the daemon's error output.
std::vector<std::string> g_downloadStopLines;

void keepDownloadStopLine(const XCWString& line, bool cleared) {
    XCString text;
    wideToUtf8(text, line);
    g_downloadStopLines.push_back(std::string(cleared ? "cleared: " : "raised: ") +
                                  (text.data() != nullptr ? text.data() : ""));
}

// The status the mirrored device's state gives while the remote server
// reads the device with remoteStatus.
std::string downloadStateStatus(RemoteMirrorPeer& peer, XCDriverVirtualEngine& driver, int remoteStatus) {
    peer.serve("deviceState.xml", "<deviceState><device>DEV1</device><variable><id>DEV1.STATUS</id><text>"
                                  "<textValue><value>" +
                                      std::to_string(remoteStatus) +
                                      "</value></textValue></text></variable></deviceState>");
    XmlDocument answer;
    if (driver.writeDeviceStateXmlFor(answer, false, XCWString(L"ENG1.DEV1")) != 2)
        return "no state";
    const XmlNode* root = answer.getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        XCWString id;
        (*it)->getChildText(id, L"id", L"");
        if (!(*it)->getName().equals(L"variable") || !id.equals(L"ENG1.DEV1.STATUS"))
            continue;
        const XmlNode* value = (*it)->findNode(L"text/textValue/value");
        XCString text;
        if (value != nullptr)
            wideToUtf8(text, value->getText());
        return std::string(text.data() != nullptr ? text.data() : "");
    }
    return "no status";
}

} // namespace

// A download that always fails (refused by the building, an error, no
// document) copies nothing: the mirrored device is not
// told as downloading (129) while it fails, but with its building's status,
// and the driver's status is its own again after each try; the failure is
// named once, however often it repeats, and once when a download works
// again, which is told as running (129) while it is behind the present.
TEST(RemoteEngineDownloads, ADownloadThatAlwaysFailsIsNotToldAsRunning) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables,
                                  "<daysBackToDownload>2</daysBackToDownload>"));
    peer.serve("records.xml", "<records><period>900</period></records>");
    g_downloadStopLines.clear();
    forgetDataStops();
    setDataStopSink(&keepDownloadStopLine);
    struct SinkReset {
        ~SinkReset() {
            setDataStopSink(nullptr);
            forgetDataStops();
        }
    } sinkReset;
    driver.setStatus(XCDriver::STATUS_OK);
    // Never downloaded yet: nothing is being copied.
    EXPECT_EQ(downloadStateStatus(peer, driver, 1), "1");

    // "401": the building refuses the central's login.
    for (const char* refusal : {"401", "403", "500", "0"}) {
        SCOPED_TRACE(refusal);
        // "0": an answer that is no document.
        if (std::string(refusal) == "0") {
            peer.serve("records.xml.status", "200\n");
            peer.serve("records.xml", "<records><period>900</period>");
        } else {
            peer.serve("records.xml.status", std::string(refusal) + "\n");
        }
        for (int step = 0; step < 5; ++step) {
            driver.setStatus(XCDriver::STATUS_OK);
            driver.checkDownloads();
            EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
            EXPECT_FALSE(driver.isHistoryBehind(XCWString(L"DEV1")));
            EXPECT_EQ(downloadStateStatus(peer, driver, 1), "1");
            EXPECT_EQ(downloadStateStatus(peer, driver, 34), "34");
        }
    }
    ASSERT_EQ(g_downloadStopLines.size(), 1u);
    EXPECT_EQ(g_downloadStopLines[0],
              "raised: Driver 'ENG1': the records of its remote device 'DEV1' cannot be "
              "downloaded (the remote server refused them or gave no usable answer)");

    // Answered again with a record far from the present: its records are
    // being copied.
    XCDateTime old;
    old.setToNowUtc();
    old -= XCTimeSpan(1, 12, 0, 0, 0, 0);
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord(compact(old), {{"DEV1.VI1", "1"}}) + "</records>");
    driver.setStatus(XCDriver::STATUS_OK);
    EXPECT_EQ(driver.checkDownloads(), 1);
    EXPECT_TRUE(driver.isHistoryBehind(XCWString(L"DEV1")));
    EXPECT_EQ(downloadStateStatus(peer, driver, 1), "129");
    ASSERT_EQ(g_downloadStopLines.size(), 2u);
    EXPECT_EQ(g_downloadStopLines[1], "cleared: Driver 'ENG1': the records of its remote device 'DEV1' are "
                                      "downloaded again");
}

// A building out of reach: each mirrored device's state and status are the
// driver's (34) at once, without asking the building; the status tree marks
// every mirrored device with it; the building is named once on the error
// output, and once when it answers again, when a device's status not
// answered since is the building's (never no status).
TEST(RemoteEngineDownloads, ABuildingOutOfReachMarksItsDevicesAndIsNamedOnce) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    class TreeDriver : public DownloadDriver {
    public:
        // The tree as the building answered it, or (read false) as kept
        // from before a restart, not read again yet.
        bool setTree(const std::string& text, bool read = true) {
            statusTreeRead = read;
            return statusTreeDoc.parse(text.c_str());
        }
    } driver;
    ASSERT_TRUE(
        downloadConfigure(driver, peer.port,
                          kStandardVariables + downloadVariable("DEV1.STATUS", 9, "<hasScada>T</hasScada>")));
    const std::string tree = "<statusTree><root><device><id>ENG1.Line</id><imageId>STATUS_OK</imageId>"
                             "<device><id>ENG1.DEV1</id><imageId>STATUS_OK</imageId></device></device></root>"
                             "</statusTree>";
    // Kept from before a restart: every device listed, not initialised
    // until the building's tree is read, and no fault below the building.
    ASSERT_TRUE(driver.setTree(tree, false));
    {
        XCString out;
        EXPECT_EQ(driver.writeImagesStatusXml(out), 1);
        EXPECT_EQ(occurrences(n(out), "STATUS_NOINIT"), 2u) << out.data();
        EXPECT_EQ(occurrences(n(out), "STATUS_OK"), 0u) << out.data();
    }
    ASSERT_TRUE(driver.setTree(tree));
    g_downloadStopLines.clear();
    forgetDataStops();
    setDataStopSink(&keepDownloadStopLine);
    struct SinkReset {
        ~SinkReset() {
            setDataStopSink(nullptr);
            forgetDataStops();
        }
    } sinkReset;
    const auto marks = [&] {
        XCString out;
        const int allOk = driver.writeImagesStatusXml(out);
        return std::to_string(allOk) + " " + std::to_string(occurrences(n(out), "STATUS_OK")) + " " +
               std::to_string(occurrences(n(out), "STATUS_TIMEOUT"));
    };
    const auto mirroredStatus = [&] {
        XCValue value;
        XCVSVariable* variable = driver.findVariable(L"DEV1.STATUS");
        if (variable == nullptr || !driver.getVariableValue(variable, value))
            return std::string("none");
        return std::to_string(static_cast<int>(value.getDouble()));
    };

    driver.setStatus(XCDriver::STATUS_OK);
    driver.reportReach();
    EXPECT_EQ(downloadStateStatus(peer, driver, 1), "1");
    EXPECT_EQ(marks(), "1 2 0");
    const size_t asked = downloadAsked(peer, "deviceState.xml").size();
    EXPECT_EQ(asked, 1u) << peer.log();

    driver.setStatus(XCDriver::STATUS_TIMEOUT);
    for (int i = 0; i < 3; ++i)
        driver.reportReach();
    // The driver's own status, written as its values are.
    EXPECT_EQ(downloadStateStatus(peer, driver, 1), "34.000000");
    EXPECT_EQ(downloadAsked(peer, "deviceState.xml").size(), asked) << "the building is not asked";
    EXPECT_EQ(mirroredStatus(), "34");
    EXPECT_EQ(marks(), "0 0 2");
    ASSERT_EQ(g_downloadStopLines.size(), 1u);
    EXPECT_EQ(g_downloadStopLines[0],
              "raised: Driver 'ENG1': the remote server 127.0.0.1:" + std::to_string(peer.port) +
                  " is out of reach (34 STATUS_TIMEOUT): its devices show no values");

    driver.setStatus(XCDriver::STATUS_OK);
    driver.reportReach();
    driver.reportReach();
    EXPECT_EQ(marks(), "1 2 0");
    EXPECT_EQ(mirroredStatus(), "1") << "the building's status while the device's own is not answered yet";
    ASSERT_EQ(g_downloadStopLines.size(), 2u);
    EXPECT_EQ(g_downloadStopLines[1], "cleared: Driver 'ENG1': the remote server 127.0.0.1:" +
                                          std::to_string(peer.port) + " answers again");
}

// The downloads of one refresh step end at the step's budget, when a
// reader waits for values, and after a failed or refused download, however
// far behind the present the history is: values and status stay fresh. A
// refusal is an answer: the next download check goes on as after any
// answer (only a silence or a failure counts as one), so the remote server
// is not told as out of reach for refusing a history.
TEST(RemoteEngineDownloads, TheCatchUpEndsAtItsBudgetAReaderOrAFailure) {
    struct Case {
        const char* what;
        uint32_t budgetMs;
        bool reader;
        const char* status;
        int nextCheck;
    };
    const Case cases[] = {
        {"budget spent", 0, false, "200", 1},           {"a reader waits", 600000, true, "200", 1},
        {"a failed download", 600000, false, "500", 0}, {"the login refused", 3000, false, "401", 1},
        {"the records refused", 3000, false, "403", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteMirrorPeer peer;
        ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
        ChargeTestSettings settings(peer.folder.at("data"));
        class BudgetDriver : public DownloadDriver {
        public:
            uint32_t catchUpBudgetMs() const override { return budget; }
            void askForValues() { demandPending.store(true); }
            uint32_t budget = 0;
        } driver;
        driver.budget = c.budgetMs;
        ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables,
                                      "<daysBackToDownload>2</daysBackToDownload>"));
        peer.serve("records.xml", "<records><period>900</period></records>");
        peer.serve("records.xml.status", std::string(c.status) + "\n");
        driver.setStatus(XCDriver::STATUS_OK);
        if (c.reader)
            driver.askForValues();
        driver.catchUpDownloads();
        // Two days of 6-hour windows were due: one was asked.
        EXPECT_EQ(downloadAsked(peer, "records.xml").size(), 1u) << peer.log();
        EXPECT_EQ(driver.checkDownloads(), c.nextCheck);
    }
}

// The trace of a download check comes at every step of the driver: it
// reaches standard error only from a verbose daemon, so a central server's
// error output keeps to the lines that name what stops data.
TEST(RemoteEngineDownloads, TheDownloadCheckTracesOnlyWhenVerbose) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables));
    peer.serve("records.xml", "<records><period>900</period></records>");
    for (const bool verbose : {false, true}) {
        setVerboseDiagnostics(verbose);
        driver.setStatus(XCDriver::STATUS_OK);
        ::testing::internal::CaptureStderr();
        driver.checkDownloads();
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(written.find("EngineTVS 'ENG1' downloading check:\n Next = ") != std::string::npos, verbose)
            << "verbose " << verbose << ": " << written;
    }
    setVerboseDiagnostics(false);
}

// A driver started anew finds the last record of its local files: its first
// request begins one second after it.
TEST(RemoteEngineDownloads, AFreshDriverResumesOneSecondAfterTheLastLocalRecord) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    FakeWallClock clock;
    FakeWallClock::setMidMonth();
    XCDateTime last;
    last.setToNowUtc();
    last.truncateToPeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    last -= XCTimeSpan(0, 0, 15, 0, 0, 0);
    peer.serve("records.xml",
               "<records><period>900</period>" +
                   downloadRecord(compact(last - XCTimeSpan(0, 0, 15, 0, 0, 0)), {{"DEV1.VI1", "1"}}) +
                   downloadRecord(compact(last), {{"DEV1.VI1", "2"}}) + "</records>");
    {
        DownloadDriver first;
        ASSERT_TRUE(downloadConfigure(first, peer.port, kStandardVariables));
        ASSERT_NE(first.item(L"DEV1", 0), nullptr);
        first.downloadRecords(*first.item(L"DEV1", 0));
    }
    DownloadDriver again;
    ASSERT_TRUE(downloadConfigure(again, peer.port, kStandardVariables));
    again.downloadRecords(*again.item(L"DEV1", 0));
    const std::vector<std::string> asked = downloadAsked(peer, "records.xml");
    ASSERT_EQ(asked.size(), 2u) << peer.log();
    EXPECT_EQ(asked[1].substr(0, asked[1].find("&end=")),
              "GET /services/user/records.xml?begin=" + compact(last + XCTimeSpan(0, 0, 0, 1, 0, 0)));
}

// A month file that cannot be written stops the download there: the check
// counts an error, gives back the status it had before the download (no
// download runs any more) and keeps the item, and the resume date stays
// before that month; once the file can be written the next check stores
// the rest.
TEST(RemoteEngineDownloads, AMonthFileThatCannotBeWrittenStopsTheDownloadBeforeIt) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables));
    DownloadItem* item = driver.item(L"DEV1", 0);
    ASSERT_NE(item, nullptr);
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord("31032024234500", {{"DEV1.VI1", "1"}}) +
                                  downloadRecord("01042024000000", {{"DEV1.VI1", "2"}}) + "</records>");
    // A plain file where the April folder should be.
    peer.folder.write("data/2024/04", "not a folder");
    driver.setStatus(XCDriver::STATUS_OK);

    EXPECT_EQ(driver.checkDownloads(), 0);
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
    EXPECT_EQ(driver.getErrorCount(), 1);
    EXPECT_EQ(driver.getNextDownloadIndex(), 0u);
    EXPECT_EQ(compact(item->resumeDate), "31032024234501");
    EXPECT_EQ(
        downloadRecordLines(downloadDump("virtual", peer.folder.at(std::string("data/") + kMarch))).size(),
        1u);

    ASSERT_EQ(std::remove(peer.folder.at("data/2024/04").c_str()), 0);
    // The refresh step's status check before the next download check.
    driver.setStatus(XCDriver::STATUS_OK);
    EXPECT_EQ(driver.checkDownloads(), 1);
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
    EXPECT_EQ(driver.getErrorCount(), 0);
    EXPECT_EQ(downloadAsked(peer, "records.xml").back().substr(0, 52),
              "GET /services/user/records.xml?begin=31032024234501&");
    EXPECT_EQ(downloadRecordLines(downloadDump("virtual", peer.folder.at(std::string("data/") + kApril))),
              std::vector<std::string>({downloadUnix(2024, 4, 1, 0, 0, 0) + ".0 7=2.0"}));
}

// Records the remote server should not have sent are left out, the rest of
// the answer is stored; a charging record is stored as its six pairs.
TEST(RemoteEngineDownloads, BadRecordsAreSkippedAndChargingRecordsStoredAsTheirSocketsPairs) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port,
                                  kStandardVariables +
                                      downloadVariable("CP1.PLUG B.TMEKES", 9, "<hasTMEKES>T</hasTMEKES>") +
                                      downloadVariable("CP1.7.TMEKES", 10, "<hasTMEKES>T</hasTMEKES>")));
    peer.serve(
        "records.xml",
        "<records><period>0</period>" + downloadRecord("32032024100000", {{"DEV1.VI1", "1"}}) +
            downloadRecord("0103202", {{"DEV1.VI1", "2"}}) + downloadRecord("x", {{"DEV1.VI1", "3"}}) +
            downloadRecord("01032024100000", {{"DEV9.VI1", "4"}, {"DEV1.VI1", "x5"}, {"DEV1.VI2", "6"}}) +
            "<record><dateTime>01032024101500</dateTime><fieldMEKES><id>CP1.PLUG B.TMEKES</id></fieldMEKES>"
            "</record></records>");
    DownloadItem* item = driver.item(L"DEV1", 0);
    ASSERT_NE(item, nullptr);
    driver.downloadRecords(*item);
    const std::string dump = downloadDump("virtual", peer.folder.at("data/2024/03/ENG1.DEV1 03-2024.std"));
    // The store period stands in for the reported period of 0.
    EXPECT_NE(dump.find("period 60\n"), std::string::npos) << dump;
    EXPECT_EQ(downloadRecordLines(dump),
              std::vector<std::string>({downloadUnix(2024, 3, 1, 10, 0, 0) + ".0 8=6.0"}));
    // A period no file can have counts as 120 minutes for the span.
    EXPECT_EQ(item->span.getTotalSeconds(), 2 * 7200);
    int period = 0;
    EXPECT_FALSE(driver.getRemoteRecordPeriod(L"DEV1", period));

    peer.serve(
        "records.xml",
        "<records><record><dateTime>01032024101503</dateTime><fieldMEKES><id>CP1.PLUG B.TMEKES</id>"
        "<element><socketName>PLUG B</socketName><requestdate>01032024090000</requestdate>"
        "<enddate>01032024100000</enddate><energy>12.5</energy><tag>77</tag></element></fieldMEKES>"
        "<fieldMEKES><id>CP1.7.TMEKES</id><element><socketName>CP1.7</socketName></element></fieldMEKES>"
        "</record></records>");
    DownloadItem* charging = driver.item(L"CP1", 14);
    ASSERT_NE(charging, nullptr);
    driver.downloadRecords(*charging);
    EXPECT_EQ(
        downloadRecordLines(downloadDump("virtual", peer.folder.at("data/2024/03/ENG1.CP1 03-2024.mekes"))),
        std::vector<std::string>(
            {downloadUnix(2024, 3, 1, 10, 15, 3) + ".0 1=2.0 101=" + downloadUnix(2024, 3, 1, 10, 0, 0) +
             ".0 201=" + downloadUnix(2024, 3, 1, 9, 0, 0) + ".0 301=12.5 401=77.0 501=0.0"}));

    // The history gives the charging record back with its socket.
    DownloadHistorySet history;
    history.requested = {{downloadCode(driver, L"CP1.PLUG B.TMEKES"), 0}};
    EXPECT_TRUE(driver.queryHistory(history, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0)));
    ASSERT_EQ(history.rows.count("01032024101503"), 1u);
    const XCValueComplex* payload = history.rows["01032024101503"]->cells[0].getComplex();
    const XCValueComplexMEKES* record = dynamic_cast<const XCValueComplexMEKES*>(payload);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->plug, 2);
    EXPECT_TRUE(record->socket.equals(L"CP1.PLUG B"));
    EXPECT_DOUBLE_EQ(record->energy, 12.5);
    EXPECT_EQ(compact(record->begin), "01032024090000");
}

// A refused user ends the download with 8192, a failed request with 4096
// and the first span; a failed second batch leaves the files as they were.
TEST(RemoteEngineDownloads, FailedRequestsStoreNothing) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    std::string variables;
    for (int i = 0; i < 300; ++i)
        variables += downloadVariable("DEV1.V" + std::to_string(100 + i), 20 + i, "<hasGSTD>T</hasGSTD>");
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, variables));
    DownloadItem* item = driver.item(L"DEV1", 0);
    ASSERT_NE(item, nullptr);
    peer.serve("records.xml", "<records><period>60</period>" +
                                  downloadRecord("01032024100000", {{"DEV1.V100", "1"}}) + "</records>");
    peer.serve("records.xml.status", "401\n200\n500\n");
    EXPECT_EQ(driver.downloadRecords(*item), XCDriverVirtualEngine::DownloadRefused);
    EXPECT_EQ(driver.downloadRecords(*item), XCDriverVirtualEngine::DownloadNoAnswer);
    EXPECT_EQ(downloadAsked(peer, "records.xml").size(), 3u) << peer.log();
    EXPECT_EQ(item->span.getTotalSeconds(), 120 * 60);
    EXPECT_FALSE(item->resumeDate.isValid());
    EXPECT_FALSE(peer.folder.exists("data/2024/03/ENG1.DEV1 03-2024.std"));
}

// The history of the downloaded records: dates cut to 5 s, the end left
// out, the period lowered to the file's; a query without a variable of the
// driver reads nothing.
TEST(RemoteEngineDownloads, HistoryIsAnsweredFromTheDownloadedFiles) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables));
    peer.serve("records.xml", "<records><period>900</period>" +
                                  downloadRecord("29022024234500", {{"DEV1.VI1", "0.5"}}) +
                                  downloadRecord("01032024100000", {{"DEV1.VI1", "1"}, {"DEV1.VI2", "10"}}) +
                                  downloadRecord("01032024101503", {{"DEV1.VI1", "2"}}) +
                                  downloadRecord("01032024103000", {{"DEV1.VI2", "30"}}) + "</records>");
    driver.downloadRecords(*driver.item(L"DEV1", 0));

    DownloadHistorySet history;
    history.requested = {{downloadCode(driver, L"DEV1.VI1"), 0}, {downloadCode(driver, L"DEV1.VI2"), 1}};
    EXPECT_TRUE(driver.queryHistory(history, XCDateTime(2024, 2, 29, 23, 45, 0, 0, 0),
                                    XCDateTime(2024, 3, 1, 10, 30, 0, 0, 0)));
    EXPECT_EQ(history.period.getTotalSeconds(), 60);
    std::map<std::string, std::string> seen;
    for (const auto& row : history.rows)
        for (const auto& cell : row.second->cells)
            seen[row.first + "/" + std::to_string(cell.first)] = std::to_string(cell.second.getDouble());
    EXPECT_EQ(seen, (std::map<std::string, std::string>{{"29022024234500/0", "0.500000"},
                                                        {"01032024100000/0", "1.000000"},
                                                        {"01032024100000/1", "10.000000"},
                                                        {"01032024101500/0", "2.000000"}}));

    DownloadHistorySet none;
    EXPECT_TRUE(driver.queryHistory(none, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0)));
    EXPECT_TRUE(none.rows.empty());
}

// The remote server answers each record at its period's start; the mirror
// answers it at the same date whatever the period, none dropped or moved.
TEST(RemoteEngineDownloads, HistoryKeepsTheRemoteDatesWhateverThePeriod) {
    for (int seconds : {6, 7, 30, 90, 900}) {
        SCOPED_TRACE("period " + std::to_string(seconds) + " s");
        RemoteMirrorPeer peer;
        ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
        ChargeTestSettings settings(peer.folder.at("data"));
        DownloadDriver driver;
        ASSERT_TRUE(downloadConfigure(driver, peer.port, kStandardVariables));
        const XCTimeSpan period(0, 0, 0, seconds, 0, 0);
        XCDateTime from(2024, 3, 1, 10, 0, 0, 0, 0);
        from.truncateToPeriod(period);
        std::string answer;
        std::map<std::string, std::string> expected;
        for (int k = 0; k < 8; ++k) {
            const XCDateTime row = from + XCTimeSpan(0, 0, 0, seconds * k, 0, 0);
            answer += downloadRecord(compact(row), {{"DEV1.VI1", std::to_string(k + 1)}});
            expected[compact(row)] = std::to_string(static_cast<double>(k + 1));
        }
        peer.serve("records.xml",
                   "<records><period>" + std::to_string(seconds) + "</period>" + answer + "</records>");
        driver.downloadRecords(*driver.item(L"DEV1", 0));

        DownloadHistorySet history;
        history.requested = {{downloadCode(driver, L"DEV1.VI1"), 0}};
        EXPECT_TRUE(driver.queryHistory(history, from, from + XCTimeSpan(0, 0, 0, seconds * 8, 0, 0)));
        std::map<std::string, std::string> seen;
        for (const auto& row : history.rows)
            for (const auto& cell : row.second->cells)
                seen[row.first] = std::to_string(cell.second.getDouble());
        EXPECT_EQ(expected, seen);
    }
}

// Remote device names reach the local file names only when they cannot
// leave the month folder or match other files.
TEST(RemoteEngineDownloads, OnlySafeRemoteNamesNameLocalFiles) {
    ChargeTestSettings settings("/data");
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, 1, ""));
    const XCDateTime march(2024, 3, 9, 12, 0, 0, 0, 0);
    struct Case {
        const wchar_t* device;
        int kind;
        const wchar_t* path; // empty: no file
    } cases[] = {{L"DEV1", 0, L"/data/2024/03/ENG1.DEV1 03-2024.std"},
                 {L"R$EVE_Alarm1", 11, L"/data/2024/03/ENG1.R$EVE_Alarm1 03-2024.suc"},
                 {L"DEV1", 13, L"/data/2024/03/ENG1.DEV1 03-2024.xeve"},
                 {L"DEV1", 19, L"/data/2024/03/ENG1.DEV1 03-2024.log"},
                 {L"../x", 0, L""},
                 {L"a/b", 0, L""},
                 {L".hidden", 0, L""},
                 {L"x*", 0, L""},
                 {L"", 0, L""}};
    for (const Case& c : cases) {
        wchar_t path[256];
        driver.buildRemoteDataFileName(path, 256, march, XCWString(c.device), c.kind);
        EXPECT_STREQ(path, c.path) << c.device;
    }
}

namespace {

// The records a remote-event record set was given, one line each.
class DownloadEventSet : public RemoteEventRecordSet {
public:
    std::vector<XCWString> eventReferences(const XCDriver&) const override { return references; }
    bool addRecord(const XCWString& reference, const XCGuid& instance, const XCDateTime& date, int kind,
                   const XCString& text, uint8_t acknowledgeable) override {
        char guid[40];
        XCString ref;
        wideToUtf8(ref, reference);
        lines.push_back(std::string(ref.data()) + " " + instance.toText(guid) + " " + compact(date) + " " +
                        std::to_string(kind) + " " + (text.data() ? text.data() : "") + " " +
                        std::to_string(acknowledgeable));
        return true;
    }
    // "<engine> [<event> ]<from> <status>", the event only when one was
    // named.
    void addUnreadHistory(const XCDriver& driver, const XCWString& event, const XCDateTime& from,
                          int status) override {
        XCString name, eventName;
        wideToUtf8(name, driver.getName());
        wideToUtf8(eventName, event);
        unread.push_back(std::string(name.data()) + " " +
                         (event.isEmpty() ? std::string() : std::string(eventName.data()) + " ") +
                         compact(from) + " " + std::to_string(status));
    }
    std::vector<XCWString> references;
    std::vector<std::string> lines;
    std::vector<std::string> unread;
};

const char kGuidA[] = "0A0B0C0D-0000-1111-2222-333344445555";
const char kGuidB[] = "0A0B0C0D-0000-1111-2222-333344446666";

std::string downloadEvent(const char* guid, const std::string& value, const std::string& date,
                          const std::string& annotation = "") {
    return std::string("<record><eventId>") + guid + "</eventId><annotation>" + annotation +
           "</annotation><value>" + value + "</value><date>" + date + "</date></record>";
}

} // namespace

// The records of a remote event go to its local event files: null GUIDs,
// unknown states and bad dates are skipped. They come back as "record"
// elements of [begin, end) with the annotation escaped, and as instances
// of a record set: one active at the beginning, its deactivation found in
// the month after the end. The clock stands more than three years after
// the copy's records: the copy's last record is found whatever its age.
TEST(RemoteEngineDownloads, RemoteEventRecordsAreStoredAndServedFromTheLocalFiles) {
    FakeWallClock clock;
    FakeWallClock::set(XCDateTime(2027, 6, 17, 10, 0, 0, 0, 0));
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(downloadConfigure(driver, peer.port,
                                  downloadVariable("R$EVE_Alarm1.STATE", 5, "<hasGSTD>T</hasGSTD>")));
    DownloadItem* item = driver.item(L"R$EVE_Alarm1", 11);
    ASSERT_NE(item, nullptr);
    peer.serve("events.xml@Alarm1",
               std::string("<events><recordGroup><id>Other</id>") +
                   downloadEvent(kGuidB, "ON", "01032024090000") +
                   "</recordGroup><recordGroup><id>Alarm1</id>" +
                   downloadEvent(kGuidA, "ON", "31012024230000", "first") +
                   downloadEvent(kGuidA, "OFF", "01022024100000") +
                   downloadEvent("00000000-0000-0000-0000-000000000000", "ON", "01022024100500") +
                   downloadEvent(kGuidB, "NONE", "01022024100600") +
                   downloadEvent(kGuidB, "ON", "3202202410", "bad date") +
                   downloadEvent(kGuidB, "ON", "01022024110000", "Tom &amp; Jerry &lt;3") +
                   downloadEvent(kGuidB, "OFF", "01022024120000") +
                   downloadEvent(kGuidB, "ACK", "01032024080000", "seen") + "</recordGroup></events>");
    EXPECT_EQ(driver.downloadEvents(*item), XCDriverVirtualEngine::DownloadBehind);
    const std::vector<std::string> asked = downloadAsked(peer, "events.xml");
    ASSERT_EQ(asked.size(), 1u) << peer.log();
    EXPECT_NE(asked[0].find("?id=Alarm1 digest-ok"), std::string::npos) << asked[0];
    EXPECT_EQ(compact(item->resumeDate), "01032024080001");
    const std::string february =
        downloadDump("suc", peer.folder.at("data/2024/02/ENG1.R$EVE_Alarm1 02-2024.suc"));
    EXPECT_EQ(downloadLines(february, "record").size(), 3u) << february;

    XCString records;
    EXPECT_TRUE(driver.writeRemoteEventRecords(XCDateTime(2024, 2, 1, 10, 0, 0, 0, 0),
                                               XCDateTime(2024, 2, 1, 12, 0, 0, 0, 0), XCWString(L"Alarm1"),
                                               records));
    EXPECT_EQ(
        std::string(records.data()),
        std::string("<record><eventId>") + kGuidA +
            "</eventId><annotation></annotation><value>OFF</value><date>01022024100000</date></record>"
            "<record><eventId>" +
            kGuidB +
            "</eventId><annotation>Tom &amp; Jerry &lt;3</annotation><value>ON</value><date>01022024110000"
            "</date></record>");

    // The record set: B is active at the beginning and needs an
    // acknowledgement, which comes in March.
    ASSERT_TRUE(driver.setEvents("<systemEvents><events><event><id>E1.A1</id><name>ENG1.Alarm1</name>"
                                 "<notify>T</notify></event></events></systemEvents>"));
    DownloadEventSet set;
    set.references = {XCWString(L"E1.A1")};
    EXPECT_TRUE(driver.downloadEvents(set, XCDateTime(2024, 2, 1, 11, 30, 0, 0, 0),
                                      XCDateTime(2024, 2, 20, 0, 0, 0, 0, 0), true));
    EXPECT_EQ(set.lines,
              (std::vector<std::string>{std::string("E1.A1 ") + kGuidB + " 01022024110000 1 Tom & Jerry <3 1",
                                        std::string("E1.A1 ") + kGuidB + " 01022024120000 2  1",
                                        std::string("E1.A1 ") + kGuidB + " 01032024080000 4 seen 1"}));
    EXPECT_TRUE(set.unread.empty());

    // Past the copy's last record (01/03 08:00, in the month after the
    // period) the building is asked; when its answer is a failure, the set
    // is told from when the history is missing, with the building's status,
    // and the copied records still come. A period after the last record is
    // missing from its beginning; one that ends before it (in an earlier
    // month too) says nothing, nor asks.
    peer.serve("events.xml@Alarm1.status", "403");
    const size_t askedBefore = downloadAsked(peer, "events.xml").size();
    const struct {
        XCDateTime from, to;
        std::vector<std::string> unread;
    } periods[] = {
        {XCDateTime(2024, 2, 1, 11, 30, 0, 0, 0), XCDateTime(2024, 2, 20, 0, 0, 0, 0, 0), {}},
        {XCDateTime(2024, 2, 1, 9, 0, 0, 0, 0), XCDateTime(2024, 2, 1, 11, 0, 0, 0, 0), {}},
        {XCDateTime(2024, 3, 1, 8, 0, 0, 0, 0), XCDateTime(2024, 3, 1, 8, 0, 1, 0, 0), {}},
        {XCDateTime(2024, 2, 25, 0, 0, 0, 0, 0),
         XCDateTime(2024, 3, 5, 0, 0, 0, 0, 0),
         {"ENG1 01032024080000 403"}},
        {XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0),
         XCDateTime(2024, 3, 3, 0, 0, 0, 0, 0),
         {"ENG1 02032024000000 403"}},
    };
    for (const auto& period : periods) {
        SCOPED_TRACE(compact(period.from) + " " + compact(period.to));
        DownloadEventSet refused;
        refused.references = set.references;
        EXPECT_TRUE(driver.downloadEvents(refused, period.from, period.to, true));
        EXPECT_EQ(refused.unread, period.unread);
    }
    EXPECT_EQ(downloadAsked(peer, "events.xml").size(), askedBefore + 2);

    // A building that answers without the event (it did not find it, or
    // does not let it be read) has that event named as unread.
    peer.serve("events.xml@Alarm1.status", "200");
    peer.serve("events.xml@Alarm1", "<events><recordGroup><id>Other</id></recordGroup></events>");
    DownloadEventSet leftOut;
    leftOut.references = set.references;
    EXPECT_TRUE(driver.downloadEvents(leftOut, XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0),
                                      XCDateTime(2024, 3, 3, 0, 0, 0, 0, 0), true));
    EXPECT_EQ(leftOut.unread, std::vector<std::string>{"ENG1 ENG1.Alarm1 02032024000000 200"});

    // Without the events information nothing is loaded.
    ASSERT_TRUE(driver.setEvents("<systemEvents/>"));
    DownloadEventSet empty;
    empty.references = set.references;
    EXPECT_FALSE(driver.downloadEvents(empty, XCDateTime(2024, 2, 1, 0, 0, 0, 0, 0),
                                       XCDateTime(2024, 2, 20, 0, 0, 0, 0, 0), true));
    EXPECT_TRUE(empty.lines.empty());
}

// The records log of a remote device goes to its log files: each entry is
// one record of its date, the upper 4 bits and the lower 12 bits apart.
TEST(RemoteEngineDownloads, RecordsLogEntriesAreSplitIntoKindAndCode) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(
        downloadConfigure(driver, peer.port, downloadVariable("DEV1.LOG", 5, "<hasTLOG>T</hasTLOG>")));
    DownloadItem* item = driver.item(L"DEV1", 19);
    ASSERT_NE(item, nullptr);
    peer.serve("recordsLog.xml",
               "<main><recordGroup><device>DEV1</device><record><dateTime>01032024100000</dateTime><field>"
               "<value>12293</value><value>4097</value></field></record><record><dateTime>x</dateTime><field>"
               "<value>1</value></field></record></recordGroup></main>");
    EXPECT_EQ(driver.downloadRecordsLog(*item), XCDriverVirtualEngine::DownloadBehind);
    EXPECT_NE(downloadAsked(peer, "recordsLog.xml")[0].find("?id=DEV1 digest-ok"), std::string::npos)
        << peer.log();
    const std::string dump = downloadDump("eva", peer.folder.at("data/2024/03/ENG1.DEV1 03-2024.log"));
    EXPECT_NE(dump.find("header VirtualEng|LOGv4.|ENG1 mode 0 base 2013"), std::string::npos) << dump;
    const std::vector<std::string> lines = downloadLines(dump, "record");
    ASSERT_EQ(lines.size(), 2u) << dump;
    EXPECT_NE(lines[0].find("3 5"), std::string::npos) << dump;
    EXPECT_NE(lines[1].find("1 1"), std::string::npos) << dump;
}

// History queries hold a use permit for their whole run: the worker's
// appends and configuration rebuilds meanwhile leave them whole records
// and live variables.
TEST(RemoteEngineDownloads, HistoryQueriesRunBesideDownloadsAndRebuilds) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    peer.serve("guids.xml", remoteMirrorGuids("g1"));
    peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection({{"A1", "G1"}}));
    peer.serve("varInfo.xml@A1",
               "<varInfo>" + remoteMirrorVar("A1.VI1", "<hasGSTD>T</hasGSTD>") + "</varInfo>");
    DownloadDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    ASSERT_TRUE(driver.stepUntil([&] { return driver.item(L"A1", 0) != nullptr; })) << peer.log();
    const uint32_t code = downloadCode(driver, L"A1.VI1");

    std::atomic<bool> done(false);
    std::atomic<int> queries(0);
    std::atomic<int> broken(0);
    std::thread reader([&] {
        while (!done.load()) {
            DownloadHistorySet history;
            history.requested = {{code, 0}};
            driver.queryHistory(history, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0));
            // Every row read holds the value its record was written with.
            for (const auto& row : history.rows)
                for (const auto& cell : row.second->cells)
                    if (cell.second.getDouble() !=
                        1000.0 + std::stoi(row.first.substr(8, 2)) * 60 + std::stoi(row.first.substr(10, 2)))
                        broken.fetch_add(1);
            queries.fetch_add(1);
        }
    });
    for (int hour = 0; hour < 12; ++hour) {
        std::string answer = "<records><period>60</period>";
        for (int minute = 0; minute < 60; minute += 5) {
            char date[32];
            std::snprintf(date, sizeof date, "0103202%d%02d%02d00", 4, hour, minute);
            answer += downloadRecord(date, {{"A1.VI1", std::to_string(1000 + hour * 60 + minute)}});
        }
        peer.serve("records.xml", answer + "</records>");
        DownloadItem* item = driver.item(L"A1", 0);
        ASSERT_NE(item, nullptr);
        item->resumeDate = XCDateTime();
        driver.downloadRecords(*item);
        EXPECT_EQ(driver.resynchronizeConfiguration(), 2);
    }
    while (queries.load() < 3)
        std::this_thread::yield();
    done.store(true);
    reader.join();
    EXPECT_EQ(broken.load(), 0);
    DownloadHistorySet all;
    all.requested = {{code, 0}};
    driver.queryHistory(all, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0));
    EXPECT_EQ(all.rows.size(), 144u);
}

namespace {

// The texts an event query collected, by date and column.
class DownloadEveSet : public EventHistoryRecordSet {
public:
    class Texts : public Row {
    public:
        void addValue(int column, const XCValue& value) override {
            texts.push_back(std::to_string(column) + ":" + value.getString());
        }
        std::vector<std::string> texts;
    };
    int indexOfVariable(const XCWString& name) const override {
        return name.equals(L"ENG1.DEV1.TEVE") ? 2 : -1;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<Texts>& row = rows[compact(time)];
        if (!row)
            row.reset(new Texts());
        return row.get();
    }
    std::map<std::string, std::unique_ptr<Texts>> rows;
};

} // namespace

// The device events of a remote device come from its device-events service
// into the files the event history reads: every event text of a record,
// the record at the end date included.
TEST(RemoteEngineDownloads, DeviceEventsAreReadBackAsTheirTexts) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    ASSERT_TRUE(
        downloadConfigure(driver, peer.port, downloadVariable("DEV1.TEVE", 5, "<hasTEVE>T</hasTEVE>")));
    DownloadItem* item = driver.item(L"DEV1", 13);
    ASSERT_NE(item, nullptr);
    peer.serve(
        "recordsEve.xml",
        "<main><recordGroup><device>DEV1</device>"
        "<record><dateTime>01032024100000</dateTime><field><id>DEV1.TEVE</id>"
        "<value>&lt;textId&gt;IDS_33812&lt;/textId&gt;</value><value>&lt;textId&gt;IDS_33813&lt;/textId&gt;"
        "</value></field></record>"
        "<record><dateTime>01032024110000</dateTime><field><id>DEV1.TEVE</id><value>33900</value></field>"
        "</record><record><dateTime>01032024120000</dateTime><field><id>DEV1.TEVE</id>"
        "<value>&lt;textId&gt;IDS_&lt;/textId&gt;</value></field></record></recordGroup></main>");
    EXPECT_EQ(driver.downloadItem(*item), XCDriverVirtualEngine::DownloadBehind);
    EXPECT_NE(downloadAsked(peer, "recordsEve.xml")[0].find("?id=DEV1 digest-ok"), std::string::npos)
        << peer.log();

    DownloadEveSet events;
    EXPECT_TRUE(driver.queryEventHistory(events, XCDateTime(2024, 3, 1, 10, 0, 0, 0, 0),
                                         XCDateTime(2024, 3, 1, 11, 0, 0, 0, 0)));
    std::map<std::string, std::vector<std::string>> seen;
    for (const auto& row : events.rows)
        seen[row.first] = row.second->texts;
    EXPECT_EQ(seen, (std::map<std::string, std::vector<std::string>>{
                        {"01032024100000", {"2:<textId>IDS_33812</textId>", "2:<textId>IDS_33813</textId>"}},
                        {"01032024110000", {"2:<textId>IDS_33900</textId>"}}}));
}

// The closings of a meter come back as one set per record: each stored
// closing variable fills the field of its contract and period, the end
// date of its contract comes along; names too short for their digits
// fill nothing.
TEST(RemoteEngineDownloads, ClosingsAreBuiltFromTheStoredClosingVariables) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("data"));
    DownloadDriver driver;
    const std::string clw = "<hasCLW>T</hasCLW>";
    ASSERT_TRUE(downloadConfigure(
        driver, peer.port,
        downloadVariable("M1.TCLW", 10, clw) + downloadVariable("M1.AEABSC2TOT", 11, clw) +
            downloadVariable("M1.MDC1P5", 12, clw) + downloadVariable("M1.MDDTC1P5", 13, clw) +
            downloadVariable("M1.DT_ENDC1", 14, clw) + downloadVariable("M1.TOT", 15, clw) +
            downloadVariable("M1.C4P", 16, clw)));
    peer.serve("records.xml",
               "<records><period>900</period>" +
                   downloadRecord("01032024100002", {{"M1.AEABSC2TOT", "1234.9"},
                                                     {"M1.MDC1P5", "77"},
                                                     {"M1.MDDTC1P5", downloadUnix(2024, 3, 1, 9, 30, 0)},
                                                     {"M1.DT_ENDC1", downloadUnix(2024, 2, 29, 0, 0, 0)},
                                                     {"M1.TOT", "5"},
                                                     {"M1.C4P", "6"}}) +
                   "</records>");
    DownloadItem* item = driver.item(L"M1", 8);
    ASSERT_NE(item, nullptr);
    driver.downloadRecords(*item);

    DownloadHistorySet history;
    history.requested = {{downloadCode(driver, L"M1.TCLW"), 3}};
    EXPECT_TRUE(driver.queryHistory(history, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                    XCDateTime(2024, 3, 2, 0, 0, 0, 0, 0)));
    ASSERT_EQ(history.rows.count("01032024100000"), 1u);
    const XCValueComplexCLW* set =
        dynamic_cast<const XCValueComplexCLW*>(history.rows["01032024100000"]->cells[3].getComplex());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->closings.size(), 2u);
    const XCValueComplexCLW::Closing& first = set->closings[0];
    EXPECT_EQ(std::make_pair(first.contract, first.period), std::make_pair(1, 5));
    EXPECT_EQ(first.maxDemand, 77);
    EXPECT_EQ(compact(first.maxDemandTime), "01032024093000");
    EXPECT_EQ(compact(first.periodEnd), "29022024000000");
    const XCValueComplexCLW::Closing& second = set->closings[1];
    EXPECT_EQ(std::make_pair(second.contract, second.period), std::make_pair(2, 0));
    EXPECT_EQ(second.activeAbsolute, 1234);
    EXPECT_FALSE(second.periodEnd.isValid());
}

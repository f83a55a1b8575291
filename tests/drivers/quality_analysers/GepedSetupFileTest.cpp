// The GEPED set-up image: its checks, its record list, and its way to and
// from an analyser (the responder of tests/peers on a pty, with lrzsz).
#include <gtest/gtest.h>

#include <string>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "../lines/LinePeers.h"
#include "GepedSetupImage.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/quality_analysers/XCGEPEDSetupFile.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// Loads one image per case and expects load() to return true exactly when getResult() is 2. The
// offsets follow from the image builder: with capacity 40 the header takes 154 bytes and the
// record list (40 + 2) * 2 = 84, so block A starts at 238, B at 438, C at 442, D at 444 and E at
// 446. Damage at 154 + 84 + 208 + 3 = 449 therefore lands inside block E.
TEST(GepedSetupFile, LoadChecksTheImageBlockByBlock) {
    struct Case {
        const char* what;
        bool tcp;
        GepedImageSpec spec;
        int damage; // byte flipped (-1 none)
        int cut;    // bytes removed from the end (negative: added)
        int result;
    } cases[] = {
        {"header and list exactly", false, {}, -1, 0, 2},
        {"one byte more: block A too short", false, {}, -1, -1, 260},
        {"shorter than the header", false, {}, -1, 154 + 84 - 153, 260},
        {"record list cut", false, {}, -1, 1, 260},
        {"version 21", false, {40, "000021"}, -1, 0, 68},
        {"bad check byte in the second sub-block", false, {}, 40, 0, 36},
        {"bad check byte in the first sub-block", false, {}, 3, 0, 36},
        {"bytes 26-31 are not checked", false, {}, 27, 0, 2},
        {"bad check byte in the record list", false, {}, 160, 0, 36},
        {"blocks A, B and C", false, {40, "000022", 1, 3, 4}, -1, 0, 2},
        {"block C breaks its pair rule", false, {40, "000022", 1, 3, 4}, 154 + 84 + 204, 0, 36},
        {"serial copy keeps D, E as its tail", false, {40, "000022", 1, 5}, -1, 0, 2},
        {"TCP copy checks block E", true, {40, "000022", 1, 5}, -1, 0, 2},
        {"TCP copy: block E damaged", true, {40, "000022", 1, 5}, 154 + 84 + 208 + 3, 0, 36},
        {"TCP copy: block E cut", true, {40, "000022", 1, 5}, -1, 1, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = gepedImage(c.spec);
        // Flipping the lowest bit changes the byte by one, so the sum over its region no longer
        // fits the check byte. At 442 it breaks the pair rule instead: block C's second byte must
        // be the complement of its first.
        if (c.damage >= 0)
            image[c.damage] ^= 0x01;
        // The cut 154 + 84 - 153 = 85 leaves 153 of 238 bytes, one less than the header. A cut of
        // -1 grows the image to 239 bytes, the new one being 0x11.
        if (c.cut >= 0)
            image.resize(image.size() - c.cut);
        else
            image.resize(image.size() - c.cut, 0x11);
        XCGEPEDSetupFile file(c.tcp, XCWString(L""));
        EXPECT_EQ(c.result == 2, file.load(image.data(), image.size()));
        EXPECT_EQ(c.result, file.getResult());
        // The size given to load() is reported for refused images too, not just for accepted ones.
        EXPECT_EQ(image.size(), file.imageSize());
    }
}

// The built image does not carry the standard marks: byte 144 holds the fill value (144 * 7 + 3)
// mod 256 = 243, not 1. The marks found after the second load must therefore come from the rebuild
// and checksum steps in between. A second object does the reload, so nothing remembered by the
// first can help it pass.
TEST(GepedSetupFile, UpdateChecksumsMakesAnEditedImageLoadAgain) {
    GepedImageSpec spec;
    spec.blocks = 3;
    std::vector<uint8_t> image = gepedImage(spec);
    XCGEPEDSetupFile file(false, XCWString(L""));
    ASSERT_TRUE(file.load(image.data(), image.size()));
    EXPECT_EQ(600u, file.getStorePeriod());
    EXPECT_EQ(22, file.getVersion());
    XCGEPEDSetupFile::Capabilities caps;
    caps.maxArmonic = 15;
    ASSERT_TRUE(file.rebuildRecordList(caps));
    file.updateChecksums();
    XCGEPEDSetupFile again(false, XCWString(L""));
    EXPECT_TRUE(again.load(file.getImage(), file.imageSize()));
    EXPECT_TRUE(again.hasStandardMarks());
}

std::vector<unsigned> gepedEntries(const XCGEPEDSetupFile& f) {
    std::vector<unsigned> out;
    for (unsigned i = 0; i < f.getRecordCount(); ++i)
        out.push_back(f.getRecordEntry(static_cast<int>(i)));
    return out;
}

// The base list has 24 + 15 * 3 = 69 entries: 15 harmonics for three voltages. Each voltage has 50
// slots from 500 up, so the last entry is voltage 3, harmonic 15: 500 + 50 * 2 + 14, plus 0x4000.
// Each digital input then adds three entries from 905, and a few more follow from 9157. Nine
// inputs give 27 entries (905 to 931) and two more, 98 in all.
TEST(GepedSetupFile, RecordListFollowsTheDigitalInputsAndTheBound) {
    struct Case {
        int inputs;
        std::vector<unsigned> last; // the list's last entries
        int count;
    } cases[] = {
        // Voltage-only analyser, H 15, multi-flicker: 24 + 45 entries, then the DI part.
        {0, {500 + 0x4000 + 50 * 2 + 14}, 69},
        {9, {905 + 3 * 8, 906 + 3 * 8, 907 + 3 * 8, 9157, 9158}, 69 + 1 + 27 + 1},
        {20, {905 + 3 * 19 + 2, 9157, 9158, 9159}, 69 + 1 + 60 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        GepedImageSpec spec;
        // Larger than the longest list expected here, 69 + 1 + 60 + 2 = 132, so capacity does not
        // cut any case.
        spec.capacity = 200;
        spec.blocks = 3;
        spec.inputs = c.inputs;
        std::vector<uint8_t> image = gepedImage(spec);
        XCGEPEDSetupFile file(false, XCWString(L""));
        ASSERT_TRUE(file.load(image.data(), image.size()));
        XCGEPEDSetupFile::Capabilities caps;
        caps.voltageOnly = true;
        caps.maxArmonic = 15;
        caps.multiFlicker = true;
        // The bound is asked before the rebuild and must already match the number of entries the
        // rebuild then writes.
        EXPECT_EQ(c.count, file.recordListBound(caps));
        ASSERT_TRUE(file.rebuildRecordList(caps));
        std::vector<unsigned> e = gepedEntries(file);
        ASSERT_EQ(static_cast<size_t>(c.count), e.size());
        EXPECT_EQ((std::vector<unsigned>{313, 4, 5, 6, 44}), std::vector<unsigned>(e.begin(), e.begin() + 5));
        EXPECT_EQ(c.last, std::vector<unsigned>(e.end() - c.last.size(), e.end()));
        // No DI entries without inputs; entries past the count are 0.
        if (c.inputs == 0) {
            EXPECT_EQ(e.end(), std::find(e.begin(), e.end(), 9157u));
        }
        EXPECT_EQ(0u, file.getRecordEntry(c.count));
    }

    // A small capacity cuts the list; the selector 0 starts with 0, 1, 2; the
    // TCP copy counts its own list and tells a standard one by marks and count.
    GepedImageSpec small;
    // Ten entries are far fewer than 50 harmonics need, yet rebuildRecordList() still returns true
    // and keeps the first ten in their usual order.
    small.capacity = 10;
    small.selector = 0;
    std::vector<uint8_t> image = gepedImage(small);
    XCGEPEDSetupFile serial(false, XCWString(L""));
    ASSERT_TRUE(serial.load(image.data(), image.size()));
    XCGEPEDSetupFile::Capabilities caps;
    caps.maxArmonic = 50;
    ASSERT_TRUE(serial.rebuildRecordList(caps));
    EXPECT_EQ((std::vector<unsigned>{313, 0, 1, 2, 44, 16436, 16437, 16438, 63, 64}), gepedEntries(serial));

    GepedImageSpec wide;
    wide.capacity = 400;
    wide.blocks = 5;
    image = gepedImage(wide);
    XCGEPEDSetupFile tcp(true, XCWString(L""));
    ASSERT_TRUE(tcp.load(image.data(), image.size()));
    // Starts again from the defaults, so the 50 harmonics set for the serial copy do not carry
    // over.
    caps = XCGEPEDSetupFile::Capabilities();
    caps.maxArmonic = 25;
    caps.currentUnbalance = true;
    // The list still holds the builder's fill pattern here, so it must not pass as standard. The
    // same question is asked again after the rebuild, with the same capabilities.
    EXPECT_FALSE(tcp.isStandardRecordList(caps));
    ASSERT_TRUE(tcp.rebuildRecordList(caps));
    // Harmonics take 25 * 6 = 150 of the 199 entries, three voltages and three currents. The
    // capacity of 400 leaves the list uncut, so its last entry is harmonic 25 of the last group:
    // 750 + 24, plus 0x4000.
    EXPECT_EQ(46 + 150 + 3, tcp.recordListBound(caps));
    EXPECT_TRUE(tcp.isStandardRecordList(caps));
    std::vector<unsigned> e = gepedEntries(tcp);
    EXPECT_EQ((std::vector<unsigned>{313, 4, 5, 6, 44, 16436, 16437, 16438, 8558, 500, 501 + 0x4000}),
              std::vector<unsigned>(e.begin(), e.begin() + 11));
    EXPECT_NE(e.end(), std::find(e.begin(), e.end(), 32814u));
    EXPECT_EQ(750u + 24 + 0x4000, e.back());
}

// The responder of tests/peers as the analyser at station 3 on the pty.
struct GepedResponder {
    // Members are destroyed in reverse order: the line goes before the peer process, and both go
    // before the pty and the folder they work with. Keep this order when adding members.
    ScratchFolder folder;
    PtyPair pty;
    std::unique_ptr<PeerProcess> peer;
    XCDriverConnectionGRS line;
    std::vector<std::string> seen;

    explicit GepedResponder(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/geped_analyser.py",
                                         "--tty",
                                         pty.slaveEnd(),
                                         "--folder",
                                         folder.path(),
                                         "--station",
                                         "3"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        peer.reset(new PeerProcess(argv));
        // Waits for the responder to report itself ready, so a test cannot open the line and send
        // before anyone listens. EXPECT is used because gtest's ASSERT macros cannot be used in a
        // constructor.
        EXPECT_EQ("READY", peer->readLine(30000)) << peer->errorOutput();
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(100);
    }
    // Reads the responder's lines until one starts with the prefix.
    bool awaitLine(const std::string& prefix, int timeoutMs = 30000) {
        // Each call goes on from where the last one stopped, and lines passed over are not looked
        // at again. Expectations must therefore follow the order of the responder's output, and
        // repeating one demands a further matching line. The timeout applies to each line, not to
        // the whole wait.
        for (;;) {
            std::string l = peer->readLine(timeoutMs);
            if (l.empty())
                return false;
            seen.push_back(l);
            if (l.compare(0, prefix.size(), prefix) == 0)
                return true;
        }
    }
};

void gepedFastTransfers(XCGEPEDSetupFile& file) {
    file.setPauses(200, 100);
    file.setWorkerAnswerTimes(4000, 10000);
}

TEST(GepedSetupFile, ReadsTheAnalysersFileAndWritesItBackThroughRzThenAst) {
    GepedResponder analyser({"--nak-ast", "2", "--write-password", "9999"});
    GepedImageSpec spec;
    spec.blocks = 3;
    // Seven bytes after block C must come through the reading unchanged, as the whole image is
    // compared below.
    spec.tailBytes = 7;
    const std::vector<uint8_t> original = gepedImage(spec);
    analyser.folder.write("STD-PROG.SET", std::string(original.begin(), original.end()));
    ASSERT_EQ(1, analyser.line.open());

    XCGEPEDSetupFile file(false, XCWString(L"/data/GEPEDWORK/A3.TMP"));
    gepedFastTransfers(file);
    ASSERT_TRUE(file.readFromDevice(3, "8461", &analyser.line)) << file.getResult();
    EXPECT_EQ(2, file.getResult());
    EXPECT_EQ(original, std::vector<uint8_t>(file.getImage(), file.getImage() + file.imageSize()));
    EXPECT_TRUE(analyser.awaitLine("zel 8461SZCSTD-PROG.SET"));
    EXPECT_TRUE(analyser.awaitLine("sz-exit 0"));
    // The work file is gone once the image is in memory.
    EXPECT_NE(0, ::access((analyser.pty.root() + "/data/GEPEDWORK/A3.TMP").c_str(), F_OK));

    XCGEPEDSetupFile::Capabilities caps;
    caps.maxArmonic = 15;
    // Changes the image in memory, so the file sent back differs from the one the analyser handed
    // out.
    file.rebuildRecordList(caps);
    ASSERT_TRUE(file.writeToDevice(3, "8461", "9999", &analyser.line)) << file.getResult();
    EXPECT_EQ(2, file.getResult());
    EXPECT_TRUE(analyser.awaitLine("zel 8461RZCSTD-PROG.SET"));
    EXPECT_TRUE(analyser.awaitLine("rz-exit 0"));
    // "AST" with the write password, answered only at the third attempt.
    EXPECT_TRUE(analyser.awaitLine("zel 9999AST"));
    EXPECT_TRUE(analyser.awaitLine("zel 9999AST"));
    EXPECT_TRUE(analyser.awaitLine("zel 9999AST"));
    const std::string arrived = analyser.folder.read("in/STD-PROG.SET");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.getImage()), file.imageSize()), arrived);
    // The test never calls updateChecksums() itself, so a clean load of the arrived bytes shows
    // that the rebuild or the write left valid check bytes.
    XCGEPEDSetupFile check(false, XCWString(L""));
    EXPECT_TRUE(check.load(reinterpret_cast<const uint8_t*>(arrived.data()), arrived.size()));
    EXPECT_TRUE(check.hasStandardMarks());
    EXPECT_NE(0, ::access((analyser.pty.root() + "/data/GEPEDWORK/A3.TMP").c_str(), F_OK));
}

TEST(GepedSetupFile, AnEmptyFileAWrongPasswordOrNoAstFail) {
    {
        GepedResponder analyser;
        analyser.folder.write("STD-PROG.SET", "");
        ASSERT_EQ(1, analyser.line.open());
        XCGEPEDSetupFile file(false, XCWString(L"/data/GEPEDWORK/A3.TMP"));
        gepedFastTransfers(file);
        EXPECT_FALSE(file.readFromDevice(3, "8461", &analyser.line));
        EXPECT_EQ(260, file.getResult());
        EXPECT_NE(0, ::access((analyser.pty.root() + "/data/GEPEDWORK/A3.TMP").c_str(), F_OK));
        // Not acknowledged: 20, nothing transferred.
        EXPECT_FALSE(file.readFromDevice(3, "1111", &analyser.line));
        EXPECT_EQ(20, file.getResult());
    }
    {
        // With three refusals the third attempt fails as well, where two refusals still let the
        // write succeed. The upload itself completes, as "rz-exit 0" shows, so 260 here reports
        // the missing confirmation and not a failed transfer.
        GepedResponder analyser({"--nak-ast", "3"});
        ASSERT_EQ(1, analyser.line.open());
        const std::vector<uint8_t> image = gepedImage(GepedImageSpec());
        XCGEPEDSetupFile file(false, XCWString(L"/data/GEPEDWORK/A3.TMP"));
        gepedFastTransfers(file);
        ASSERT_TRUE(file.load(image.data(), image.size()));
        EXPECT_FALSE(file.writeToDevice(3, "8461", "8461", &analyser.line));
        EXPECT_EQ(260, file.getResult());
        EXPECT_TRUE(analyser.awaitLine("rz-exit 0"));
    }
}

} // namespace

/*
 * Keeps a set-up image in memory, checks and splits it, rewrites its record list and exchanges it
 * with the analyser. load sets the views that later calls use as offsets into the image, so the
 * record list can be rebuilt only after load has accepted it. rebuildRecordList leaves check bytes
 * stale, and writeToDevice renews them through updateChecksums before sending. Both directions
 * first send a bus command, then run a transfer worker on the same line and join it. m_result
 * holds the outcome for the owner.
 */
#include "drivers/quality_analysers/XCGEPEDSetupFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCZelBusTransaction.h"
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"
#include "drivers/quality_analysers/XCGEPEDFileSender.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ThreadSupport.h"

namespace {

const char kGepedSetupName[] = "STD-PROG.SET";
// The longest wait for a worker: far beyond any set-up transfer; a worker
// still running then is stopped and joined.
const uint32_t kGepedSetupWorkerLimitMs = 15 * 60 * 1000;

// The region's last byte is the complement of the 8-bit sum of the others.
bool gepedRegionChecks(const uint8_t* p, size_t n) {
    // The sum includes the check byte and must come to 0xFF, which the added 1 wraps to 0. For the
    // bytes 01 02 the check byte is FC, and 01 + 02 + FC = FF.
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum = static_cast<uint8_t>(sum + p[i]);
    return static_cast<uint8_t>(sum + 1) == 0;
}

void gepedSetRegionCheck(uint8_t* p, size_t n) {
    uint8_t sum = 0;
    // The loop stops before the last byte, so the old check value does not enter the new sum. n
    // must be at least 1.
    for (size_t i = 0; i + 1 < n; ++i)
        sum = static_cast<uint8_t>(sum + p[i]);
    p[n - 1] = static_cast<uint8_t>(~sum);
}

bool gepedPairChecks(const uint8_t* p) {
    return static_cast<uint8_t>(p[0] + p[1]) == 0xFF;
}

// Start and length of each region. Bytes 26 to 31, with the list capacity at 28, belong to none of
// them, so a wrong capacity can show only through the size test or the list's own check.
const size_t kGepedHeaderRegions[4][2] = {{0, 26}, {32, 36}, {68, 38}, {106, 48}};

// Writes the record list's entries in order while fewer than bound are written.
class GepedEntryWriter {
public:
    GepedEntryWriter(uint8_t* list, int bound) : m_list(list), m_bound(bound), m_count(0) {}
    void put(unsigned entry) {
        // Entries past the bound are dropped silently, which keeps the writer inside the list.
        // Entry 0 goes to bytes 2 and 3, high byte first: 313 is stored as 01 39.
        if (m_count >= m_bound)
            return;
        m_list[2 + 2 * m_count] = static_cast<uint8_t>(entry >> 8);
        m_list[3 + 2 * m_count] = static_cast<uint8_t>(entry);
        ++m_count;
    }
    void range(unsigned first, unsigned last) {
        for (unsigned e = first; e <= last; ++e)
            put(e);
    }
    // Each phase has 50 codes, and orders from 2 up carry 0x4000. With base 500, order 1 of the
    // first phase is 500, order 2 is 501 + 16384 = 16885, and order 1 of the second phase is 550.
    // An order above 50 would run into the next phase's codes.
    void harmonics(unsigned base, int maxOrder) {
        for (int phase = 0; phase < 3; ++phase)
            for (int k = 1; k <= maxOrder; ++k)
                put(base + 50 * phase + k - 1 + (k >= 2 ? 0x4000 : 0));
    }
    int count() const { return m_count; }

private:
    uint8_t* m_list;
    int m_bound;
    int m_count;
};

} // namespace

XCGEPEDSetupFile::XCGEPEDSetupFile(bool tcpCopy, const XCWString& workPath)
    : m_tcp(tcpCopy), m_workPath(workPath), m_fd(-1), m_result(1), m_pauseMs(1000), m_retryPauseMs(500),
      m_answerMs(10000), m_receiveStartMs(180000) {}

XCGEPEDSetupFile::~XCGEPEDSetupFile() {
    reset();
}

void XCGEPEDSetupFile::reset() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_workPath.isEmpty())
        removeFileW(m_workPath);
    // Because the result falls back to 1 here, callers set their own result after reset, not
    // before.
    m_result = 1;
}

bool XCGEPEDSetupFile::fail(int result) {
    m_result = result;
    return false;
}

unsigned XCGEPEDSetupFile::word(size_t at) const {
    if (at + 2 > image.size())
        return 0;
    return (static_cast<unsigned>(image[at]) << 8) | image[at + 1];
}

int XCGEPEDSetupFile::getVersion() const {
    if (image.size() < kHeaderSize)
        return 0;
    int version = 0;
    // Reads at most six digits and stops at the first other character: "23A" gives 23. A field
    // that starts with no digit gives 0, which load refuses.
    for (size_t i = 16; i < 22 && image[i] >= '0' && image[i] <= '9'; ++i)
        version = version * 10 + (image[i] - '0');
    return version;
}

int XCGEPEDSetupFile::getDigitalInputCount() const {
    if (blockC.length == 0)
        return 0;
    const int n = image[blockC.start];
    // The cap keeps the highest input code in rebuildRecordList at 907 + 3 * 19 = 964.
    return n > 20 ? 20 : n;
}

bool XCGEPEDSetupFile::load(const uint8_t* bytes, size_t size) {
    image.assign(bytes, bytes + size);
    // All views are emptied before the first test, so after a failed load none still describes the
    // former image. Each is set again only when its part has passed.
    recordList = blockA = blockB = blockC = blockD = blockE = tail = View();
    if (size < kHeaderSize)
        return fail(260);
    const uint8_t* p = image.data();
    if (!gepedRegionChecks(p, 26))
        return fail(36);
    // Tested as soon as the version's own region is proven, so an old image reports 68 even if its
    // other regions would not check.
    if (getVersion() < 22)
        return fail(68);
    for (int i = 1; i < 4; ++i)
        if (!gepedRegionChecks(p + kGepedHeaderRegions[i][0], kGepedHeaderRegions[i][1]))
            return fail(36);
    // The two extra words are the count in front and the zero and check bytes at the end: capacity
    // 100 gives 204 bytes. The subtraction below cannot wrap, since size is at least kHeaderSize
    // here.
    const size_t listLength = (static_cast<size_t>(getRecordCapacity()) + 2) * 2;
    if (size - kHeaderSize < listLength)
        return fail(260);
    if (!gepedRegionChecks(p + kHeaderSize, listLength))
        return fail(36);
    recordList = {kHeaderSize, listLength};

    struct Block {
        View* view;
        size_t length;
        bool pair; // the pair rule instead of a check byte
    };
    const Block blocks[] = {{&blockA, 200, false},
                            {&blockB, 4, false},
                            {&blockC, 2, true},
                            {&blockD, 2, true},
                            {&blockE, 14, false}};
    size_t at = kHeaderSize + listLength;
    for (int i = 0; i < (m_tcp ? 5 : 3); ++i) {
        // An image may end before an optional block but not inside one. Without m_tcp only A to C
        // are split off, and whatever follows becomes the tail, unchecked.
        if (at == size) {
            m_result = 2;
            return true;
        }
        const Block& b = blocks[i];
        if (size - at < b.length)
            return fail(260);
        if (b.pair ? !gepedPairChecks(p + at) : !gepedRegionChecks(p + at, b.length))
            return fail(36);
        *b.view = {at, b.length};
        at += b.length;
    }
    if (at < size)
        tail = {at, size - at};
    m_result = 2;
    return true;
}

void XCGEPEDSetupFile::updateChecksums() {
    if (image.size() < kHeaderSize)
        return;
    uint8_t* p = image.data();
    for (const auto& r : kGepedHeaderRegions)
        gepedSetRegionCheck(p + r[0], r[1]);
    // An absent block has length 0 and must be skipped, as the index n - 1 of its check byte would
    // wrap around.
    for (const View* v : {&recordList, &blockA, &blockB, &blockE})
        if (v->length > 0)
            gepedSetRegionCheck(p + v->start, v->length);
    for (const View* v : {&blockC, &blockD})
        if (v->length > 0)
            p[v->start + 1] = static_cast<uint8_t>(~p[v->start]);
}

bool XCGEPEDSetupFile::command(int station, const char* password, const char* text,
                               XCDriverConnection* line) const {
    if (!line)
        return false;
    XCZelBusTransaction t;
    if (!t.buildCommand(station, password, text, true))
        return false;
    line->execute(&t, true);
    return t.getStatus() == XCDeviceTransaction::OK;
}

bool XCGEPEDSetupFile::writeToDevice(int station, const char* readPassword, const char* writePassword,
                                     XCDriverConnection* line) {
    reset();
    updateChecksums();
    // The image as it stands: header to tail, every view in order.
    const int fd = XCGEPEDFileReceiver::createWorkFile(m_workPath);
    if (fd >= 0) {
        size_t done = 0;
        // write may take fewer bytes than asked, so the loop continues from done. An error leaves
        // done short, and the incomplete file is then removed.
        while (done < image.size()) {
            const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        const bool written = done == image.size() && ::fsync(fd) == 0;
        ::close(fd);
        if (!written)
            removeFileW(m_workPath);
    }
    if (!command(station, readPassword, "RZCSTD-PROG.SET", line))
        return fail(20);
    sleepMs(m_pauseMs);
    {
        XCGEPEDFileSender sender(m_workPath, kGepedSetupName);
        sender.setAnswerTimes(m_answerMs, m_receiveStartMs);
        if (!sender.start(line)) {
            reset();
            return fail(260);
        }
        sender.waitFinished(kGepedSetupWorkerLimitMs);
        // The join ends the worker's use of the line before "AST" goes out on it, and makes the
        // result code final.
        sender.join();
        if (sender.getStatus().status(255) != 0)
            return fail(20);
    }
    sleepMs(m_pauseMs);
    // If the third attempt is not acknowledged either, the result is 260 although the file itself
    // has been transferred.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (command(station, writePassword, "AST", line)) {
            reset();
            m_result = 2;
            return true;
        }
        sleepMs(m_retryPauseMs);
    }
    reset();
    return fail(260);
}

bool XCGEPEDSetupFile::readFromDevice(int station, const char* readPassword, XCDriverConnection* line) {
    reset();
    if (!command(station, readPassword, "SZCSTD-PROG.SET", line))
        return fail(20);
    sleepMs(m_pauseMs);
    std::vector<uint8_t> bytes;
    {
        // The receiver's destructor deletes the work file, so the file has to be opened and read
        // within this scope.
        XCGEPEDFileReceiver receiver(m_workPath);
        receiver.setAnswerTimes(m_answerMs, m_receiveStartMs);
        if (!receiver.start(line)) {
            reset();
            return fail(20);
        }
        // Past the limit the worker is only asked to stop; the join still waits until the transfer
        // has returned.
        if (!receiver.waitFinished(kGepedSetupWorkerLimitMs))
            receiver.requestStop();
        receiver.join();
        const int code = receiver.getStatus().status(255);
        if (code == 6) {
            reset();
            return fail(20);
        }
        if (code != 0) {
            reset();
            return fail(260);
        }
        m_fd = openFileW(m_workPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (m_fd < 0) {
            reset();
            return fail(260);
        }
        // Seeking to the end gives the size, and the second seek rewinds, since reading would
        // otherwise begin at the end. An empty file counts as incomplete.
        const off_t size = ::lseek(m_fd, 0, SEEK_END);
        bool complete = size > 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
        if (complete) {
            bytes.resize(static_cast<size_t>(size));
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::read(m_fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            complete = done == bytes.size();
        }
        // The bytes are in memory now, so the file can go; load sets the final result afterwards.
        reset();
        if (!complete)
            return fail(260);
    }
    return load(bytes.data(), bytes.size());
}

int XCGEPEDSetupFile::recordListBound(const Capabilities& d) const {
    // The terms count the entries that rebuildRecordList puts, so both must change together. With
    // maxArmonic 50 and no flag set, the serial list has 24 + 150 + 150 + 31 + 6 = 361 entries and
    // the TCP list 46 + 300 = 346.
    const int h = d.maxArmonic;
    int sum;
    if (m_tcp) {
        sum = 46 + 6 * h + (d.voltageUnbalance ? 3 : 0) + (d.currentUnbalance ? 3 : 0);
    } else {
        sum = 24 + (d.voltageUnbalance ? 3 : 0) + (d.neutralVoltage ? 1 : 0) + (d.neutralCurrent ? 1 : 0) +
              3 * h + (d.waveForm ? 3 : 0);
        if (!d.voltageOnly)
            sum += 3 * h + 31 + (d.watFile ? 0 : 6) + (d.waveForm ? 3 : 0) + (d.currentUnbalance ? 3 : 0);
        const int n = getDigitalInputCount();
        // Three codes per input plus one for each started group of eight: 9 inputs add 1 + 27 + 1
        // = 29.
        if (d.multiFlicker && n >= 1)
            sum += 1 + 3 * n + (n - 1) / 8;
    }
    const int capacity = static_cast<int>(getRecordCapacity());
    // The capacity limit also protects the list's last two bytes, the zero and the check byte,
    // from being overwritten by entries.
    return sum < capacity ? sum : capacity;
}

bool XCGEPEDSetupFile::hasStandardMarks() const {
    if (image.size() < kHeaderSize)
        return false;
    for (int i = 144; i < 148; ++i)
        if (image[i] != 1)
            return false;
    return true;
}

bool XCGEPEDSetupFile::isStandardRecordList(const Capabilities& driver) const {
    return hasStandardMarks() && static_cast<int>(getRecordCount()) == recordListBound(driver);
}

bool XCGEPEDSetupFile::rebuildRecordList(const Capabilities& d) {
    // Without a loaded list nothing is changed and the call still succeeds. The test must precede
    // the writes below, as the image may be empty.
    if (recordList.length == 0)
        return true;
    uint8_t* p = image.data();
    // The marks lie in the header region 106 to 153, so its check byte, like the list's own, is
    // out of date until updateChecksums runs.
    for (int i = 144; i < 148; ++i)
        p[i] = 1;
    const int bound = recordListBound(d);
    uint8_t* list = p + recordList.start;
    // Clearing the whole region first leaves no old code behind the new last entry.
    std::fill(list, list + recordList.length, 0);
    GepedEntryWriter w(list, bound);
    // The order of the entries matters beyond their layout: when the capacity is too small, those
    // put last are the ones lost.
    w.put(313);
    if (getVoltageSelector() != 0)
        w.range(4, 6);
    else
        w.range(0, 2);
    if (m_tcp) {
        w.put(44);
        w.range(16436, 16438);
        w.put(8558);
    } else {
        for (unsigned e : {44u, 16436u, 16437u, 16438u, 63u, 64u, 65u, 8558u})
            w.put(e);
        w.range(17187, 17198);
    }
    if (d.voltageUnbalance)
        w.range(800, 802);
    if (!m_tcp && d.waveForm)
        w.range(57344, 57346);
    if (!m_tcp && d.neutralVoltage)
        w.put(1015);
    w.harmonics(500, d.maxArmonic);
    if (m_tcp || !d.voltageOnly) {
        w.range(8, 10);
        w.range(12, 17);
        w.range(20, 25);
        w.range(28, 33);
        w.range(36, 41);
        w.put(45);
        w.range(17396, 17398);
        if (m_tcp || !d.watFile)
            w.range(32814, 32819);
        if (!m_tcp && d.neutralCurrent)
            w.put(59);
        if (!m_tcp && d.waveForm)
            w.range(57347, 57349);
        if (d.currentUnbalance)
            w.range(902, 904);
        w.harmonics(650, d.maxArmonic);
    }
    const int n = m_tcp ? 0 : getDigitalInputCount();
    if (!m_tcp && d.multiFlicker && n >= 1) {
        for (int i = 1; i <= n; ++i)
            w.range(905 + 3 * (i - 1), 907 + 3 * (i - 1));
        // One further code per started group of eight inputs, matching (n - 1) / 8 in
        // recordListBound.
        w.put(9157);
        if (n > 8)
            w.put(9158);
        if (n > 16)
            w.put(9159);
    }
    // The count is written last because it is what the writer really stored, after any entries
    // were dropped.
    list[0] = static_cast<uint8_t>(w.count() >> 8);
    list[1] = static_cast<uint8_t>(w.count());
    return true;
}

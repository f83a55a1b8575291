// The ZADIX record-file downloads: the analyser's quality-event file and
// the memory card's daily record files, read with Modbus function 20 into a
// private temporary copy and imported into the monthly evq and STD files.

#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "model/values/XCValue.h"
#include "platform/XCHostPath.h"

namespace {

// Copies record files out of the analyser in blocks of 100 registers, spools them into a private
// temporary file and appends the new records to one host file per month. endOfCycle gives each
// download slot a turn; the slot's routine reads a pointer block, and copyDeviceFile then fetches
// the words and hands the closed copy to importRecordFile. The state kept between turns is
// slot.position, counted in 16-bit words, which decides whether the whole file is fetched or just
// its header and new tail. A routine's result of 2 moves the slot's due time on, while 1 leaves
// the slot due for its next turn.
const int kZadixFileBlockWords = 100;
// Being a multiple of the 100-word block, this keeps a block that starts on a multiple of 100 from
// straddling two file numbers; a new block size must divide it too.
const int kZadixRecordsPerFile = 10000;
// Compared with a length in words, so the erase is considered above 95,000 words, which is 190,000
// bytes; exactly 95,000 does not trigger it.
const int32_t kZadixEvqFileLimit = 95000;
const int kZadixEvqErase = 18001;
const unsigned kZadixImportStd = 0;
const unsigned kZadixImportEvq = 1;
const size_t kZadixDownloadPathSize = 1024;
// The byte of an STD file's header that holds the header length.
const size_t kZadixHeaderLengthAt = 18;

// The private copy of one download: created exclusively (mode 0600, a name
// no other driver or process has) below the host's "/tmp/", and removed,
// with any index file beside it, on every way out.
class ZadixDownloadCopy {
public:
    // Ends either with an open stream and both names set, or with the stream null and hostPath
    // empty, which tells the destructor that there is nothing to remove. Callers must test
    // isOpen() before using the copy.
    ZadixDownloadCopy() {
        const std::string folder = XCHostPath::map("/tmp");
        ::mkdir(folder.c_str(), 0700); // present on a real host
        std::string pattern = folder + "/zadix-XXXXXX.std";
        // mkstemps replaces the six X characters in place, so it needs a writable, null-terminated
        // buffer; its second argument, 4, is the length of the ".std" suffix it must leave alone.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0)
            return;
        // From here fclose on the stream also closes the descriptor. If fdopen fails, the
        // descriptor is still ours and is closed by hand together with removing the name.
        stream = ::fdopen(fd, "wb");
        if (!stream) {
            ::close(fd);
            ::unlink(name.data());
            return;
        }
        hostPath.assign(name.data());
        // The same file gets two names: hostPath is the mapped one that mkstemps used, systemPath
        // is "/tmp" plus the part after the mapped folder. The second is the one handed to the
        // data-file functions, here and in importRecordFile.
        const std::string tail = hostPath.substr(folder.size());
        systemPath = XCWString(L"/tmp");
        XCWString wide;
        utf8ToWide(wide, XCString(tail.c_str()));
        systemPath.append(wide);
    }
    ~ZadixDownloadCopy() {
        // Closes the stream before the removal; after an earlier finish() the stream is null and
        // this does nothing.
        finish();
        if (!hostPath.empty())
            removeStdFile(systemPath);
    }
    // A second object with the same stream and names would close and remove the file twice.
    ZadixDownloadCopy(const ZadixDownloadCopy&) = delete;
    ZadixDownloadCopy& operator=(const ZadixDownloadCopy&) = delete;

    bool isOpen() const { return stream != nullptr; }
    // Closes the stream; false when the last writes did not reach the file.
    bool finish() {
        // fclose flushes the buffer, so a full disk may show up here for the first time. A stream
        // that is already null counts as closed, which makes repeated calls harmless.
        const bool closed = !stream || std::fclose(stream) == 0;
        stream = nullptr;
        return closed;
    }

    FILE* stream = nullptr;
    std::string hostPath;
    XCWString systemPath;
};

// A short write counts as failure, and so does a null stream; a count of zero succeeds.
bool zadixWrite(FILE* out, const uint8_t* bytes, size_t count) {
    return out && std::fwrite(bytes, 1, count, out) == count;
}

// Compares names, counts, codes and header values position by position. importRecordFile copies
// record values by index alone, so a mere difference in the order of the codes must already count
// as another layout.
bool zadixSameLayout(XCStdFile& target, XCStdFile& source) {
    if (std::string(target.getName()) != source.getName() ||
        target.headerVariableCount() != source.headerVariableCount() ||
        target.recordVariableCount() != source.recordVariableCount())
        return false;
    for (int i = 0; i < source.headerVariableCount(); ++i) {
        XCValue a, b;
        target.getHeaderValue(i, a);
        source.getHeaderValue(i, b);
        if (target.headerVariableCode(i) != source.headerVariableCode(i) || !(a == b))
            return false;
    }
    for (int i = 0; i < source.recordVariableCount(); ++i)
        if (target.recordVariableCode(i) != source.recordVariableCode(i))
            return false;
    return true;
}

} // namespace

// Called ahead of the requests of a download to give the device a gap; zero or a negative setting
// means no gap.
void XCDriverDeviceZADIX::downloadPause() const {
    if (downloadPauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(downloadPauseMs));
}

// Turns a word offset into a file number and a record within it: offset 25,100 with base 4 reads
// from record 5,100 of file 6. On success `out` holds exactly two bytes per word; with a count of
// tries below one nothing is read and the result is false.
bool XCDriverDeviceZADIX::readFileBlock(XCDriverConnection* line, int base, int64_t offset, int count,
                                        std::vector<uint8_t>& out, int tries) {
    const int number = base + static_cast<int>(offset / kZadixRecordsPerFile);
    const int record = static_cast<int>(offset % kZadixRecordsPerFile);
    for (int attempt = 0; attempt < tries; ++attempt) {
        // A stop request is looked at between attempts, not before the first one; the fetching
        // loops check it themselves after a block.
        if (attempt > 0 && isTransferStopRequested())
            return false;
        downloadPause();
        // A fresh transaction per attempt, so that neither the status nor the data of a failed one
        // is carried over.
        XCModBusTransaction t(40, 0);
        if (!t.buildReadFileRecord(stationNumber, number, record, count))
            return false;
        line->execute(&t, true);
        if (t.getStatus() != XCDeviceTransaction::OK)
            continue;
        out.clear();
        for (int i = 0; i < count; ++i) {
            // The high byte goes first, which restores the byte order of the file: the word 0x1234
            // becomes the bytes 0x12, 0x34.
            const int word = t.getFileRecordRegister(record + i, 1);
            out.push_back(static_cast<uint8_t>(word >> 8));
            out.push_back(static_cast<uint8_t>(word & 0xFF));
        }
        return true;
    }
    return false;
}

// Copies the file from its first word. A length of 250 is read as blocks of 100, 100 and 50. The
// result is false as soon as a block fails, a write falls short or a stop is asked for, and the
// caller then throws the partial copy away.
bool XCDriverDeviceZADIX::fetchFileWords(XCDriverConnection* line, int base, int64_t length, FILE* out) {
    std::vector<uint8_t> block;
    const int tries = maxErrors > 0 ? maxErrors : 1;
    for (int64_t offset = 0; offset < length; offset += kZadixFileBlockWords) {
        const int count = static_cast<int>(std::min<int64_t>(kZadixFileBlockWords, length - offset));
        if (!readFileBlock(line, base, offset, count, block, tries) ||
            !zadixWrite(out, block.data(), block.size()))
            return false;
        if (isTransferStopRequested())
            return false;
    }
    return true;
}

// Builds a shorter but complete record file: the device's header followed directly by the words
// from `pointer` on. The pointer must therefore lie behind the header and on a record boundary, or
// the records in the copy would be misaligned.
bool XCDriverDeviceZADIX::resumeFileWords(XCDriverConnection* line, int base, int64_t pointer, int64_t length,
                                          FILE* out) {
    if (pointer >= length || pointer < 0)
        return false;
    // The header of the device's file first, its length in bytes at byte
    // 18: it must lie inside the file, be even and hold at least that word.
    std::vector<uint8_t> block;
    int count = static_cast<int>(std::min<int64_t>(kZadixFileBlockWords, length));
    if (!readFileBlock(line, base, 0, count, block, 1) || block.size() < kZadixHeaderLengthAt + 2)
        return false;
    // The length is stored high byte first and counts bytes, while the offsets here count words:
    // the bytes 0x01, 0x2C mean 300 bytes, which are 150 words.
    const int64_t headerBytes = block[kZadixHeaderLengthAt] * 256 + block[kZadixHeaderLengthAt + 1];
    if (headerBytes < static_cast<int64_t>(kZadixHeaderLengthAt + 2) || headerBytes % 2 != 0 ||
        headerBytes > 2 * length) {
        XCWString name = getName();
        logMessage(LogWarning, L"Driver '%ls': the device's file has a header length of %lld bytes",
                   name.data(), static_cast<long long>(headerBytes));
        return false;
    }
    const int64_t headerWords = headerBytes / 2;
    for (int64_t offset = 0;;) {
        // Cuts the first block where the header ends. With a 60-byte header just 60 of the 200
        // bytes read are written; with 300 bytes the first block is used whole and a second one of
        // 50 words follows.
        const int64_t used = std::min<int64_t>(static_cast<int64_t>(block.size()), headerBytes - 2 * offset);
        if (!zadixWrite(out, block.data(), static_cast<size_t>(used)))
            return false;
        offset += count;
        if (offset >= headerWords)
            break;
        count = static_cast<int>(std::min<int64_t>(kZadixFileBlockWords, headerWords - offset));
        if (!readFileBlock(line, base, offset, count, block, 1))
            return false;
    }
    // Then the words from the pointer on, from the block that holds it.
    const int tries = maxErrors > 0 ? maxErrors : 1;
    // Starts on a block boundary so that reads stay within one file number. For a pointer of 250
    // the first block starts at 200, and its first 50 words, 100 bytes, are skipped.
    for (int64_t offset = pointer - pointer % kZadixFileBlockWords; offset < length;
         offset += kZadixFileBlockWords) {
        count = static_cast<int>(std::min<int64_t>(kZadixFileBlockWords, length - offset));
        if (!readFileBlock(line, base, offset, count, block, tries))
            return false;
        const size_t skip = offset < pointer ? static_cast<size_t>(2 * (pointer - offset)) : 0;
        if (!zadixWrite(out, block.data() + skip, block.size() - skip))
            return false;
        if (isTransferStopRequested())
            return false;
    }
    return true;
}

// Searches backwards from the current month through ten earlier ones and returns the last record
// date of the newest file that has a valid one. When none does, the import starts with the month
// eleven back, which bounds how much old data is taken in.
XCDateTime XCDriverDeviceZADIX::findImportStartDate(unsigned kind) {
    XCDateTime now;
    now.setToNowUtc();
    for (int back = 0; back <= 10; ++back) {
        wchar_t path[kZadixDownloadPathSize];
        path[0] = 0;
        getDataFilePath(path, kZadixDownloadPathSize, dataFileMonth(now, -back), kind);
        // Months without a file are passed over without a word in the log.
        std::string host;
        if (!path[0] || !widePathToHost(XCWString(path), host) || ::access(host.c_str(), F_OK) != 0)
            continue;
        XCStdFile file(true);
        if (!file.open(XCWString(path), true))
            continue;
        const XCDateTime last = file.lastRecordDate();
        if (last.isValid())
            return last;
    }
    return dataFileMonth(now, -11);
}

// Writes an empty month file with the name, version, header values and record codes of the
// downloaded one, in the same order, so that zadixSameLayout holds once it is opened. The caller
// must have closed its own handle on the path, since the old file is set aside first.
bool XCDriverDeviceZADIX::createImportedStdFile(const XCWString& path, XCStdFile& downloaded) {
    XCStdFile::backupFile(path); // a file of another layout is kept aside
    StdFileLayout layout(downloaded.getName(), downloaded.getVersion(), false);
    for (int i = 0; i < downloaded.headerVariableCount(); ++i) {
        XCValue value;
        downloaded.getHeaderValue(i, value);
        layout.headerVariables.push_back({downloaded.headerVariableCode(i), value});
    }
    for (int i = 0; i < downloaded.recordVariableCount(); ++i)
        layout.recordCodes.push_back(downloaded.recordVariableCode(i));
    return writeStdFile(path, layout);
}

// Walks the downloaded records in file order and appends each to the file of its own month, so a
// download with records of 31 March and 1 April fills two files. Returns the number of records
// appended; a source without records or without a date variable gives 0.
int XCDriverDeviceZADIX::importRecordFile(unsigned kind, const XCWString& copyPath, const XCDateTime& start) {
    XCStdFile source(true);
    if (!source.open(copyPath, true) || source.recordCount() <= 0 ||
        source.findRecordVariable(kDateVariable) < 0)
        return 0;
    XCStdFile target;
    XCDateTime targetLast;
    // No month equals -1, so the first accepted record opens its month file.
    int month = -1, year = -1, imported = 0;
    for (int i = 0, n = source.recordCount(); i < n; ++i) {
        XCDateTime date;
        // Unreadable and undated records are skipped one by one and do not end the import; a
        // record dated exactly at `start` is kept.
        if (!source.readRecord(i) || !source.getRecordDate(date) || !date.isValid() || date < start)
            continue;
        if (date.getMonth() != month || date.getYear() != year) {
            target.close();
            month = date.getMonth();
            year = date.getYear();
            wchar_t path[kZadixDownloadPathSize];
            path[0] = 0;
            getDataFilePath(path, kZadixDownloadPathSize, XCDateTime(year, month, 1, 0, 0, 0, 0, 0), kind);
            if (!path[0])
                break;
            const XCWString monthPath(path);
            if (!target.open(monthPath, false) || !zadixSameLayout(target, source)) {
                // Closed before createImportedStdFile sets the file aside and writes a new one
                // under the same path.
                target.close();
                if (!createImportedStdFile(monthPath, source) || !target.open(monthPath, false) ||
                    !zadixSameLayout(target, source)) {
                    // Never append to a file of another layout.
                    XCWString name = getName();
                    logMessage(LogErr, L"Driver '%ls': could not create the month file '%ls'", name.data(),
                               monthPath.data());
                    target.close();
                    break;
                }
            }
            // Read once per opened month file; afterwards targetLast follows the appended records,
            // which saves asking the file again for each one.
            targetLast = target.lastRecordDate();
        }
        // Only records later than the month file's last one: a download
        // repeated after a restart adds nothing twice.
        if (targetLast.isValid() && !(targetLast < date))
            continue;
        if (!target.newRecord())
            break;
        // Copying by index is valid because zadixSameLayout has matched the codes at each
        // position.
        for (int k = 0; k < source.recordVariableCount(); ++k) {
            XCValue value;
            source.getRecordValue(k, value);
            target.setRecordValue(k, value);
        }
        if (source.getExtraValue())
            target.setExtraValues(source.getExtraValue());
        if (!target.appendRecord())
            break;
        targetLast = date;
        ++imported;
    }
    target.close();
    return imported;
}

// Reads three registers: the base file number, then the length in words with its high half first.
// The registers 7, 1, 4464 give base 7 and length 65,536 + 4,464 = 70,000. On failure neither
// output is touched.
bool XCDriverDeviceZADIX::readPointerBlock(XCDriverConnection* line, int first, int& base, int64_t& length) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, 3, 4, 1))
        return false;
    base = t.getRegister(first);
    length = static_cast<int64_t>(t.getRegister(first + 1)) * 65536 + t.getRegister(first + 2);
    return true;
}

// Returns 0 when the copy was fetched and handed to the import or there was nothing new, 1 for a
// failure, and 2 when a stop was requested. It does not advance slot.position; the caller does
// that after a 0, so an interrupted fetch is repeated from the same point.
int XCDriverDeviceZADIX::copyDeviceFile(XCDriverConnection* line, DownloadSlot& slot, int base,
                                        int64_t length, unsigned kind, const XCDateTime& start) {
    if (length == slot.position)
        return 0;
    if (length < slot.position)
        slot.position = 0; // the device's file was emptied, or it is another day's
    ZadixDownloadCopy copy;
    if (!copy.isOpen())
        return 1;
    const bool fetched = slot.position == 0 ? fetchFileWords(line, base, length, copy.stream)
                                            : resumeFileWords(line, base, slot.position, length, copy.stream);
    // finish() comes first in the test so that it runs even after a failed fetch. The import
    // reopens the file by name and would miss words still sitting in the stream's buffer.
    if (!copy.finish() || !fetched) {
        if (kind == kZadixImportEvq) {
            XCWString name = getName();
            logMessage(LogErr, L"Could not download modbus file from driver '%ls'!", name.data());
        }
        return isTransferStopRequested() ? 2 : 1;
    }
    importRecordFile(kind, copy.systemPath, start);
    return 0;
}

int XCDriverDeviceZADIX::downloadEvqFile(XCDriverConnection* line) {
    DownloadSlot& slot = downloads[1];
    const XCDateTime start = findImportStartDate(kZadixImportEvq);
    // The register block that describes the event file depends on whether the memory card's
    // download slot is enabled.
    const int pointerBlock = downloads[0].enabled ? 18521 : 11202;
    int base = 0;
    int64_t length = 0;
    if (!readPointerBlock(line, pointerBlock, base, length))
        return 1;
    if (const int failed = copyDeviceFile(line, slot, base, length, kZadixImportEvq, start))
        return failed;
    // Every word up to the length is imported now.
    slot.position = static_cast<int32_t>(length);
    if (length > kZadixEvqFileLimit) {
        // The analyser's file is emptied once this much of it is imported;
        // the pointer starts again only when the device took the erase.
        int againBase = 0;
        int64_t again = -1;
        // The length is read again just before the erase: if the device has added words since the
        // download, erasing would lose them, so the erase waits for a later run. If the erase
        // command fails, the position stays at the length, and the next run with an unchanged file
        // fetches nothing and tries the erase again.
        if (readPointerBlock(line, pointerBlock, againBase, again) && again == length) {
            downloadPause();
            if (sendCommandCoilOnce(line, kZadixEvqErase))
                slot.position = 0;
        }
    }
    return 2;
}

// Handles one day per call. While later days remain it returns 1, so the slot stays due and its
// next turn takes the following day; 2 is returned when the last day has been reached.
int XCDriverDeviceZADIX::downloadDailyStdFile(XCDriverConnection* line) {
    DownloadSlot& slot = downloads[0];
    XCDateTime day = slot.secondDate.isValid() ? slot.secondDate : findImportStartDate(kZadixImportStd);
    day = XCDateTime(day.getYear(), day.getMonth(), day.getDay(), 0, 0, 0, 0, 0);
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 18500, 6, 4, 1))
        return 2;
    // The device sends day, month, year, while the constructor takes year, month, day; the same
    // order holds for the second date.
    const XCDateTime first(t.getRegister(18502), t.getRegister(18501), t.getRegister(18500), 0, 0, 0, 0, 0);
    const XCDateTime last(t.getRegister(18505), t.getRegister(18504), t.getRegister(18503), 0, 0, 0, 0, 0);
    if (!first.isValid() || !last.isValid())
        return 2;
    // Keeps the day within the range the card holds: with files from 3 to 10 May, 1 May becomes 3
    // May and 12 May becomes 10 May.
    if (day < first)
        day = first;
    if (last < day)
        day = last;
    downloadPause();
    // The same date fills both halves of the block, which selects a single day. It must be written
    // before the pointer block at 18512 is read.
    const uint16_t wanted[6] = {static_cast<uint16_t>(day.getDay()),   static_cast<uint16_t>(day.getMonth()),
                                static_cast<uint16_t>(day.getYear()),  static_cast<uint16_t>(day.getDay()),
                                static_cast<uint16_t>(day.getMonth()), static_cast<uint16_t>(day.getYear())};
    if (!writeBlock(line, 18506, wanted, 6))
        return 1;
    downloadPause();
    int base = 0;
    int64_t length = 0;
    if (!readPointerBlock(line, 18512, base, length))
        return 1;
    if (const int failed = copyDeviceFile(line, slot, base, length, kZadixImportStd, day))
        return failed;
    if (day < last) {
        // The next day is another file, so the position starts from zero again.
        slot.secondDate = day + XCTimeSpan(1, 0, 0, 0, 0, 0);
        slot.position = 0;
        return 1;
    }
    // The newest day can still grow. Keeping its date and length lets the next download fetch just
    // the words added since.
    slot.position = static_cast<int32_t>(length);
    slot.secondDate = day;
    return 2;
}

// Runs at the end of a poll cycle: checks the memory card, then gives at most one download slot
// its turn. Index 0 is the daily file, 1 the event file, and 2 is a turn without a download.
XCDriverDevice::PollTransactionResult XCDriverDeviceZADIX::endOfCycle(XCDriverConnection* line) {
    int status = STATUS_OK;
    const bool memoryCard = downloads[0].enabled;
    if (memoryCard) {
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, 18524, 1, 4, 1))
            return PollRetry; // the next call starts a new cycle
        status = t.getRegister(18524) != 0 ? STATUS_SDERROR : STATUS_OK;
    }
    if (isHistoric()) {
        if (rotationIndex < 0 || rotationIndex > 2) {
            rotationIndex = 0;
        } else {
            DownloadSlot& slot = downloads[rotationIndex];
            XCDateTime now;
            now.setToNowUtc();
            const bool cardFailed = status == STATUS_SDERROR;
            // A card error blocks the daily file and, when a card is configured, the event file as
            // well.
            const bool skipped = rotationIndex == 2 || (rotationIndex == 0 && cardFailed) ||
                                 (rotationIndex == 1 && memoryCard && cardFailed);
            // beginTransfer() stands last so that a transfer is not begun when another condition
            // rules the download out; endTransfer() below is its counterpart.
            if (slot.enabled && !skipped && !(now < slot.nextDue) && beginTransfer()) {
                setStatus(STATUS_DOWNLOAD_FILE);
                const int result = rotationIndex == 0 ? downloadDailyStdFile(line) : downloadEvqFile(line);
                // Adds one period to the old due time, not to the present time, so periods that
                // were missed are caught up one turn after another.
                if (result == 2)
                    slot.nextDue += slot.period;
                endTransfer();
            }
            rotationIndex = (rotationIndex + 1) % 3;
        }
        newData = !memoryCard;
    }
    lastCycleStatus = status;
    return PollCycleDone;
}

/*
 * Receives one file on the worker's thread and stores it at m_workPath. transfer passes this
 * object to the ZModem receiver as its control, through which open supplies the output file and
 * check reports the owner's stop or skip. m_file has no lock and belongs to the thread while that
 * runs, so other code must join first.
 */
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/logMessage.h"

XCGEPEDFileReceiver::XCGEPEDFileReceiver(const XCWString& workPath) : m_workPath(workPath), m_file(nullptr) {}

XCGEPEDFileReceiver::~XCGEPEDFileReceiver() {
    // The thread runs this object's transfer: it ends before the members go.
    requestStop();
    join();
    closeFile();
    if (!m_workPath.isEmpty())
        removeFileW(m_workPath);
}

void XCGEPEDFileReceiver::closeFile() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

int XCGEPEDFileReceiver::check() {
    // A stop wins over a skip when the owner has asked for both.
    if (getState() == STOP_REQUESTED)
        return STOP;
    if (getStatus().status(255) == 4)
        return SKIP;
    return GO_ON;
}

int XCGEPEDFileReceiver::createWorkFile(const XCWString& path) {
    // A new file each time: whatever stands at the path (an earlier file, a
    // planted link) goes first, and the exclusive creation refuses anything
    // that comes back in between.
    const int slash = path.reverseFind(L'/');
    // The folder keeps its slash: "/run/x/work" gives "/run/x/". A bare name or a file directly
    // under the root has no folder to prepare.
    if (slash > 0) {
        XCWString folder;
        folder.assignLeft(path, slash + 1);
        if (!createPrivateDirectory(folder))
            return -1;
    }
    removeFileW(path);
    const int fd = openFileW(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        logMessage(LogErr, L"GEPED: the work file %ls cannot be created", path.data());
    return fd;
}

FILE* XCGEPEDFileReceiver::open(long) {
    const int fd = createWorkFile(m_workPath);
    if (fd < 0)
        return nullptr;
    m_file = fdopen(fd, "wb");
    // Once fdopen succeeds, the FILE owns the descriptor and fclose releases both; only on failure
    // is it still ours to close.
    if (!m_file)
        ::close(fd);
    return m_file;
}

uint8_t XCGEPEDFileReceiver::transfer(XCDriverConnection* line) {
    closeFile();
    removeFileW(m_workPath);
    if (m_workPath.isEmpty())
        return 1;
    XCZModemTransfer zmodem(line);
    zmodem.setAnswerTimeout(answerTimeoutMs());
    zmodem.setReceiveStartTime(receiveStartMs());
    zmodem.setProgress(&getStatus());
    long length = -1;
    const int outcome = zmodem.receiveFile(*this, length);
    // Buffered bytes may fail to reach a full disk, so a complete transfer still yields 1 when the
    // flush fails. After any code but 0 a partial file may remain until the next transfer or the
    // destructor.
    const bool flushed = !m_file || std::fflush(m_file) == 0;
    closeFile();
    switch (outcome) {
    case XCZModemTransfer::DONE:
        return flushed ? 0 : 1;
    case XCZModemTransfer::CANCELLED:
    case XCZModemTransfer::SKIPPED:
        return 2;
    case XCZModemTransfer::EMPTY:
        return 5;
    case XCZModemTransfer::STOPPED:
        return 6;
    default:
        return 1;
    }
}

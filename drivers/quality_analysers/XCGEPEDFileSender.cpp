/*
 * Sends one local file under its remote name on the worker's thread. The file is opened only
 * there, so an unreadable one shows up as result 1 after start has already returned true.
 */
#include "drivers/quality_analysers/XCGEPEDFileSender.h"

#include "drivers/framework/XCZModemTransfer.h"
#include "foundation/sys/FileSystemCalls.h"

XCGEPEDFileSender::XCGEPEDFileSender(const XCWString& localPath, const std::string& remoteName)
    : m_localPath(localPath), m_remoteName(remoteName) {}

XCGEPEDFileSender::~XCGEPEDFileSender() {
    // The thread runs this object's transfer: it ends before the members go.
    requestStop();
    join();
}

uint8_t XCGEPEDFileSender::transfer(XCDriverConnection* line) {
    FILE* file = fopenW(m_localPath, XCWString(L"rb"));
    if (!file)
        return 1;
    XCZModemTransfer zmodem(line);
    zmodem.setAnswerTimeout(answerTimeoutMs());
    zmodem.setProgress(&getStatus());
    const int outcome = zmodem.sendFile(file, m_remoteName.c_str());
    // sendFile leaves the file open, so it is closed here whatever the outcome.
    std::fclose(file);
    return outcome == XCZModemTransfer::DONE ? 0 : 1;
}

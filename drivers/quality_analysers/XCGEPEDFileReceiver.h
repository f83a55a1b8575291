#pragma once

#include <cstdio>

#include "drivers/framework/XCZModemTransfer.h"
#include "drivers/quality_analysers/XCGEPEDTransferWorker.h"
#include "foundation/text/XCStringT.h"

// Fetches the file a GEPED analyser sends by ZModem after a send command
// into a work file of its owner's.
//
// The work file lies in a folder private to the daemon (created with mode
// 0700 when missing); it is created anew for each file, exclusively and
// without following a link, with mode 0600, and only when the file has
// bytes. Each driver has its own, so two analysers never share one.
//
// Result codes: 0 received complete; 1 failed (no usable answer within the
// retries, or the work file cannot be made); 2 the analyser cancelled, or the
// owner skipped the file (it writes 4 into the result while the receiver
// runs); 5 the analyser announced an empty file (no work file); 6 stopped on
// the owner's request. The destructor removes the work file.
class XCGEPEDFileReceiver : public XCGEPEDTransferWorker, private XCZModemTransfer::ReceiveControl {
public:
    explicit XCGEPEDFileReceiver(const XCWString& workPath);
    ~XCGEPEDFileReceiver() override;

    const XCWString& getWorkPath() const { return m_workPath; }

    // Creates the work file at the path anew, as the receiver does: its
    // folder made private (0700), whatever stands at the path removed, the
    // file created exclusively without following a link, mode 0600. The
    // descriptor (write-only) or -1.
    static int createWorkFile(const XCWString& path);

protected:
    uint8_t transfer(XCDriverConnection* line) override;

private:
    int check() override;
    FILE* open(long length) override;
    bool endsEmptyFiles() const override { return true; }
    void closeFile();

    XCWString m_workPath;
    FILE* m_file;
};

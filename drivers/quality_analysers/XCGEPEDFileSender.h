#pragma once

#include <string>

#include "drivers/quality_analysers/XCGEPEDTransferWorker.h"
#include "foundation/text/XCStringT.h"

// Uploads a local file to a GEPED analyser by ZModem after a receive
// command, under the remote name given. Result codes: 0 sent and
// acknowledged; 1 the file cannot be read, the analyser did not answer
// within the retries, or it cancelled.
class XCGEPEDFileSender : public XCGEPEDTransferWorker {
public:
    XCGEPEDFileSender(const XCWString& localPath, const std::string& remoteName);
    ~XCGEPEDFileSender() override;

protected:
    // Refused with an empty local path or remote name.
    bool canStart() const override { return !m_localPath.isEmpty() && !m_remoteName.empty(); }
    uint8_t transfer(XCDriverConnection* line) override;

private:
    XCWString m_localPath;
    std::string m_remoteName;
};

#include "drivers/quality_analysers/GepedDriverParts.h"

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"

void GEPEDAlarmHolds::arm() {
    for (GEPEDAlarmHold& h : holds)
        h.armed = true;
}

void GEPEDAlarmHolds::fallBack(XCDriverVars& table, uint32_t firstCode, uint32_t now) const {
    for (int i = 0; i < kCount; ++i) {
        XCVSVariable* v = table.getVariable(firstCode + i);
        double value = 0;
        if (v == nullptr || v->getValueDouble(value) <= 0)
            continue;
        if (static_cast<uint32_t>(now - holds[i].setTime) > holds[i].holdTime)
            v->setValueDoubleAlias(0.0);
    }
}

void GEPEDAlarmHolds::update(XCDriverVars& table, uint32_t firstCode, const uint32_t counters[kCount],
                             uint32_t now) {
    for (int i = 0; i < kCount; ++i) {
        GEPEDAlarmHold& h = holds[i];
        const int32_t count = static_cast<int32_t>(counters[i]);
        XCVSVariable* v = table.getVariable(firstCode + i);
        if (v != nullptr) {
            if (!h.armed && v->getValueStatus() != 0) {
                if (count != h.lastCount) {
                    v->setValueDoubleAlias(1.0);
                    h.setTime = now;
                }
            } else {
                v->setValueDoubleAlias(0.0);
                h.armed = false;
            }
        }
        h.lastCount = count;
    }
}

XCGEPEDTransferSlot::XCGEPEDTransferSlot() = default;

XCGEPEDTransferSlot::~XCGEPEDTransferSlot() {
    endReceive();
}

XCGEPEDFileReceiver* XCGEPEDTransferSlot::beginReceive(const XCWString& workPath, XCDriverConnection* line,
                                                       int answerMs, int receiveStartMs) {
    std::unique_ptr<XCGEPEDFileReceiver> receiver(new XCGEPEDFileReceiver(workPath));
    receiver->setAnswerTimes(answerMs, receiveStartMs);
    std::lock_guard<std::mutex> lock(transferMutex);
    m_receiver.reset();
    if (!receiver->start(line))
        return nullptr;
    m_receiver = std::move(receiver);
    return m_receiver.get();
}

void XCGEPEDTransferSlot::endReceive() {
    std::unique_ptr<XCGEPEDFileReceiver> done;
    {
        std::lock_guard<std::mutex> lock(transferMutex);
        done = std::move(m_receiver);
    }
    // Destroyed outside the lock: the destructor joins the worker.
}

bool XCGEPEDTransferSlot::stopRunning(uint32_t limitMs) {
    std::lock_guard<std::mutex> lock(transferMutex);
    if (!m_receiver)
        return true;
    m_receiver->requestStop();
    if (m_receiver->waitFinished(limitMs))
        return true;
    logMessage(LogErr, L"GEPED: the file transfer did not stop within %u ms", limitMs);
    return false;
}

XCWString gepedWorkPath(const XCDriver& driver) {
    XCWString key = driver.getId();
    if (key.isEmpty())
        key = driver.getName();
    XCWString safe;
    for (int i = 0; i < key.length(); ++i) {
        const wchar_t c = key.data()[i];
        if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'-' ||
            c == L'_')
            safe.appendChar(c);
    }
    if (safe.isEmpty())
        safe = XCWString(L"GEPED");
    DriverSettings* settings = DriverSettings::getInstance();
    XCWString path = settings ? settings->getDataPath() : XCWString();
    // Without a data folder the engine file's default one: a fixed name in
    // the shared "/tmp" could be taken by another local user first.
    if (path.isEmpty())
        path = XCWString(L"/mnt/f1/Data/");
    path.appendChars(L"GEPEDWORK/");
    path.append(safe);
    path.appendChars(L".TMP");
    return path;
}

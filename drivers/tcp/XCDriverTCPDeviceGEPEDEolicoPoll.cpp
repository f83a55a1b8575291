// The GEPEDEOLICO analyser on the bus over its own socket: passwords,
// identity and identification, units, and the poll step.
#include <cstdio>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/quality_analysers/GepedBusCommands.h"
#include "drivers/quality_analysers/GepedFileDownload.h"
#include "drivers/quality_analysers/XCGEPEDSetupFile.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsTCPDeviceGEPEDEolico GepedTcpVars;

// A name that the table does not hold is passed over, so callers can go through whole lists of
// names without checking them.
void gepedTcpSwitch(XCDriverVars& table, const wchar_t* name, bool on) {
    if (XCVSVariable* v = table.findVariableByName(name))
        on ? v->enable() : v->disable();
}

bool gepedTcpIsEolico(const GepedBus::TarBytes& tar) {
    return (tar.byte[4] & 0x04) != 0;
}

} // namespace

bool XCDriverTCPDeviceGEPEDEolico::readPasswords(XCDriverConnection* line) {
    return GepedBus::readPasswords(line, stationNumber, readPassword, writePassword);
}

bool XCDriverTCPDeviceGEPEDEolico::setDeviceClock(XCDriverConnection* line, const XCDateTime& time) {
    return GepedBus::setClock(line, stationNumber, writePassword, time);
}

// The line is tested before anything is sent. The passwords are read again only while the device
// still needs identification; otherwise those kept from the last reading serve for the TAR
// request.
int XCDriverTCPDeviceGEPEDEolico::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    if (needsIdentification() && !readPasswords(line))
        return REQUEST_NO_ANSWER;
    GepedBus::TarBytes tar;
    if (!GepedBus::readTar(line, stationNumber, readPassword, 4, 5, tar))
        return REQUEST_NO_ANSWER;
    return gepedTcpIsEolico(tar) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// Works in a fixed order, each step using the one before: the TAR request needs the read password,
// the variables and the record list need the options from TAR, and the set-up file needs the
// passwords. The selection flags come last, so a failure on the way leaves them unset by this
// call, although variables may already have been switched.
bool XCDriverTCPDeviceGEPEDEolico::identify(XCDriverConnection* line, bool presenceOnly) {
    if (!readPasswords(line))
        return false;
    // Readable passwords are enough for presence; the kind of analyser is not asked for in that
    // case.
    if (presenceOnly)
        return true;
    GepedBus::TarBytes tar;
    if (!GepedBus::readTar(line, stationNumber, readPassword, 1, 5, tar))
        return false;
    if (!gepedTcpIsEolico(tar)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    maxArmonic = GepedBus::maxArmonicOf(tar);
    // This bit works the other way round from those below: when it is set, the voltage unbalance
    // is missing.
    hasVoltageUnbalance = (tar.byte[0] & 0x04) == 0;
    hasCurrentUnbalance = (tar.byte[2] & 0x20) != 0;
    hasVNom690 = (tar.byte[2] & 0x10) != 0;
    const bool flickerDerived = (tar.byte[1] & 0x01) != 0;
    XCDriverVars& table = *getVariables();
    gepedTcpSwitch(table, L"KDV", hasVoltageUnbalance);
    gepedTcpSwitch(table, L"KAV", hasVoltageUnbalance);
    gepedTcpSwitch(table, L"KDA", hasCurrentUnbalance);
    gepedTcpSwitch(table, L"KAA", hasCurrentUnbalance);
    for (const wchar_t* name : {L"FDV12", L"FDV13", L"FDVI1", L"FDVI2", L"FDVI3"})
        gepedTcpSwitch(table, name, flickerDerived);
    // Orders above the analyser's highest are switched off, and those up to it are switched on
    // again, so a repeated identification follows a changed option. With maxArmonic 31, ARM31V3 is
    // enabled and ARM32V1 disabled.
    for (int h = 1; h <= 50; ++h)
        for (int p = 1; p <= 3; ++p) {
            wchar_t name[16];
            std::swprintf(name, 16, L"ARM%dV%d", h, p);
            gepedTcpSwitch(table, name, h <= maxArmonic);
            std::swprintf(name, 16, L"ARM%dA%d", h, p);
            gepedTcpSwitch(table, name, h <= maxArmonic);
        }
    for (const wchar_t* name : {L"ARMV1", L"ARMV2", L"ARMV3", L"ARMA1", L"ARMA2", L"ARMA3"})
        gepedTcpSwitch(table, name, maxArmonic != 0);

    if (!GepedBus::keepUtcClock(line, stationNumber, readPassword, writePassword, (tar.byte[1] & 0x10) != 0))
        return false;

    XCGEPEDSetupFile setup(true, gepedWorkPath(*this));
    if (setup.readFromDevice(stationNumber, readPassword, line)) {
        setSavePeriod(XCTimeSpan(0, 0, 0, static_cast<int32_t>(setup.getStorePeriod()), 0, 0));
        // One of the two sets is on at a time: the phase voltages or the voltages between phases,
        // never both.
        const bool phaseVoltages = setup.getVoltageSelector() != 0;
        for (const wchar_t* name : {L"VI1", L"VI2", L"VI3"})
            gepedTcpSwitch(table, name, phaseVoltages);
        for (const wchar_t* name : {L"VI12", L"VI23", L"VI31"})
            gepedTcpSwitch(table, name, !phaseVoltages);
        XCGEPEDSetupFile::Capabilities caps;
        caps.maxArmonic = maxArmonic;
        caps.voltageUnbalance = hasVoltageUnbalance;
        caps.currentUnbalance = hasCurrentUnbalance;
        // The device is written to only when its record list differs from the one its options call
        // for and could be rebuilt. The checksums follow the rebuild, because they have to cover
        // the new list.
        if (!setup.isStandardRecordList(caps) && setup.rebuildRecordList(caps)) {
            setup.updateChecksums();
            setup.writeToDevice(stationNumber, readPassword, writePassword, line);
        }
        // The store period is kept as it is, while the EVQ word is inverted: a word of 50 gives
        // 1.0 / (0.1 * 50) = 0.2.
        downloads[STD].recordPeriod = setup.getStorePeriod();
        // A period word of 0 gives no EVQ period: the previous one stays.
        if (const unsigned evq = setup.getEvqPeriodWord())
            downloads[EVQ].recordPeriod = 1.0 / (0.1 * evq);
    } else if (setup.getResult() == 68) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    } else if (setup.getResult() != 2) {
        // Result 2 does not come here: identification then goes on to the selection flags, and the
        // save period and the record periods keep their earlier values.
        return false;
    }

    XCVSFlagSet flags;
    for (int bit : {2, 4, 5, 6, 15, 12})
        flags.set(bit);
    if (maxArmonic > 0)
        flags.set(7);
    setSelectionFlags(flags);
    return true;
}

void XCDriverTCPDeviceGEPEDEolico::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    // If the mutex is not had within kLockWaitMs, the table keeps the units it has.
    CSyncLock lock(&getDriverMutex());
    if (lock.lock(kLockWaitMs))
        GepedBus::applyUnits(*getVariables(), units, false);
}

XCDriverDevice::PollTransactionResult
XCDriverTCPDeviceGEPEDEolico::pollTransaction(XCDriverConnection* line) {
    XCZelBusTransaction t;
    GepedBus::VpsAnswer answer;
    if (!GepedBus::exchange(line, t, stationNumber, readPassword, "VPS", -1, false) ||
        !GepedBus::decodeVps(t, answer))
        return PollRetry;
    // Cleared only after an answer that could also be decoded; a retry leaves the count as it was.
    errorCount = 0;
    XCDateTime now;
    now.setToNowUtc();
    {
        // The lock ends with this block, before the download turn, so that a long file transfer
        // does not keep other users of the variables waiting.
        CSyncLock lock(&getDriverMutex());
        if (lock.lock(kLockWaitMs)) {
            if (GepedBus::clockNeedsSetting(answer, now, true))
                setDeviceClock(line, now);
            XCDriverVars& table = *getVariables();
            GepedBus::storeVps(table, answer, false);
            alarms.update(table, GepedTcpVars::kCodeALEVEI1, answer.counters, getTickCountMs());
        }
    }
    // The time is taken anew, since waiting for the lock and setting the clock may have used some
    // of it.
    now.setToNowUtc();
    setLastReadingTime(now);
    runDownloadTurn(line);
    return PollCycleDone;
}

int XCDriverTCPDeviceGEPEDEolico::downloadRecordFile(int kind, XCDriverConnection* line) {
    return kind == STD || kind == EVQ ? downloadKind(kind, line) : 2;
}

int XCDriverTCPDeviceGEPEDEolico::downloadEventFile(XCDriverConnection* line) {
    return downloadKind(EVE, line);
}

// Builds a new download for each call from what the entry knows: last record time, span count and
// alignment. The transfer slot is the member shared by all kinds, so the stop requests have one
// place to act on.
int XCDriverTCPDeviceGEPEDEolico::downloadKind(int kind, XCDriverConnection* line) {
    GEPEDDownloadEntry& e = downloads[kind];
    const XCWString workPath = gepedWorkPath(*this);
    const XCWString utc(L"UTC");
    GepedFileDownload download(*this, stationNumber, readPassword, transfer, workPath, utc, true,
                               {e.lastRecordTime, e.spanCount, e.alignSpan});
    download.setTimes(transferPauseMs, transferAnswerMs, transferStartMs);
    return download.run(kind, line);
}

// Handles one kind for each good poll, so the values are read again between two file transfers.
void XCDriverTCPDeviceGEPEDEolico::runDownloadTurn(XCDriverConnection* line) {
    // A stored turn of another kind, such as 2 (H24), is taken as STD.
    int kind = downloadTurn.load();
    if (kind != STD && kind != EVQ && kind != EVE)
        kind = STD;
    GEPEDDownloadEntry& entry = downloads[kind];
    XCDateTime now;
    now.setToNowUtc();
    if (entry.available && entry.nextDownload <= now) {
        setStatus(STATUS_ZMODEM);
        if (isHistoric()) {
            const int result = kind == EVE ? downloadEventFile(line) : downloadRecordFile(kind, line);
            // The next time counts from the last due time, not from now, so missed periods are
            // made up one by one. Due at 10:00 with a span of one hour, at 12:30 the entry moves
            // to 11:00, at its next turns to 12:00 and 13:00, and then waits. Any other result
            // leaves the time, and the kind is tried again when its turn returns.
            if (result == 2)
                entry.nextDownload += entry.alignSpan;
        }
    }
    // The turn moves on whatever the result, so a failing kind does not hold up the other two.
    downloadTurn.store(kind == STD ? EVQ : kind == EVQ ? EVE : STD);
}

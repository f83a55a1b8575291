// The GEPED serial driver's device requests: 1 reads the options and the
// set-up file, 2 writes passwords and set-up file, 9 sets the clock (local
// variant), 42 downloads the analyser's files over a period.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/quality_analysers/GepedBusCommands.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCGEPEDSetupFile.h"
#include "foundation/codec/Base64.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/text/TextEncoding.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const wchar_t* const kGepedRequestKinds[6] = {L"STD", L"EVQ", L"H24", L"STP", L"EVE", L"WAT"};

// A date of 14 decimal digits: day, month, year (4), hour, minute, second;
// the invalid value for any other text or a date that does not exist.
XCDateTime gepedRequestDate(const XCWString& text) {
    XCString narrow;
    wideToUtf8(narrow, text);
    if (narrow.length() != 14)
        return XCDateTime();
    for (int i = 0; i < 14; ++i)
        if (narrow.data()[i] < '0' || narrow.data()[i] > '9')
            return XCDateTime();
    auto field = [&](int at, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (narrow.data()[at + i] - '0');
        return v;
    };
    return GepedBus::exactDate(field(4, 4), field(2, 2), field(0, 2), field(8, 2), field(10, 2),
                               field(12, 2));
}

void gepedRequestProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// A new password from the request: 4 printable characters, none of them
// the frame's start "$"; false otherwise (nothing may reach the bus then).
bool gepedNewPassword(const XCWString& scrambled, char out[5]) {
    std::vector<wchar_t> buffer(static_cast<size_t>(scrambled.length()) + 1);
    std::wmemcpy(buffer.data(), scrambled.data(), static_cast<size_t>(scrambled.length()));
    buffer[static_cast<size_t>(scrambled.length())] = 0;
    if (!unscrambleHexText(buffer.data(), static_cast<int>(buffer.size())) || std::wcslen(buffer.data()) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const wchar_t c = buffer[static_cast<size_t>(i)];
        if (c < 0x21 || c > 0x7E || c == L'$')
            return false;
        out[i] = static_cast<char>(c);
    }
    out[4] = 0;
    return true;
}

} // namespace

int XCDriverDeviceGEPED::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    DriverSettings* settings = DriverSettings::getInstance();
    const bool local = settings != nullptr && settings->isLocalProduct();
    if (type != 1 && type != 2 && type != 42 && !(type == 9 && local))
        return REQUEST_UNSUPPORTED;
    const int identity = verifyIdentity(line);
    if (identity != 0)
        return identity;
    switch (type) {
    case 1:
        return readOptionsRequest(line, progress, document);
    case 2:
        return writeSetupRequest(line, progress, document);
    case 9: {
        XCDateTime now;
        now.setToNowUtc();
        return setDeviceClock(line, now) ? REQUEST_DONE : REQUEST_NO_ANSWER;
    }
    default:
        return downloadRequest(line, progress, document);
    }
}

int XCDriverDeviceGEPED::downloadRequest(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (root == nullptr || root->getName() != XCWString(L"downloadCfg"))
        return REQUEST_NO_ANSWER;
    XCWString beginText, endText, filesText;
    root->getChildText(beginText, L"dateBegin", L"");
    root->getChildText(endText, L"dateEnd", L"");
    root->getChildText(filesText, L"files", L"0");
    const unsigned files = static_cast<unsigned>(std::wcstoul(filesText.data(), nullptr, 16));
    root->clear();
    XmlNode* errors = root->addChild(L"errors");
    // Both dates must be whole: a short "dateEnd" is refused like a short
    // "dateBegin" rather than read past its end.
    XCDateTime begin = gepedRequestDate(beginText), end = gepedRequestDate(endText);
    if (!begin.isValid() || !end.isValid())
        return REQUEST_NO_ANSWER;
    // The client's dates are the analyser's; the month files keep UTC.
    begin = fromDeviceTime(begin);
    end = fromDeviceTime(end);
    bool failed = false;
    for (int kind = 0; isHistoric() && kind < kFileKinds; ++kind) {
        if ((files & (1u << kind)) == 0)
            continue;
        if (progress) {
            XCWString id;
            makeStringIdW(34957, id);
            XCWString title = XCSafeFormat::format(
                XCWString(L"<textParams><textId>%ls</textId><paramStr>%ls</paramStr></textParams>"),
                {XCSafeFormat::Param::ofText(id), XCSafeFormat::Param::ofText(kGepedRequestKinds[kind])});
            progress->setTitle(title.data());
            progress->setDescription(getLanguageString(24561).data());
            progress->setPercentDone(0);
        }
        const int result = kind == EVE ? downloadEventFileRange(begin, end, line, progress)
                                       : downloadRecordFileRange(kind, begin, end, line, progress);
        if (result == 0)
            continue;
        failed = true;
        XCWString text = XCSafeFormat::format(getLanguageString(35163),
                                              {XCSafeFormat::Param::ofText(kGepedRequestKinds[kind])});
        text.appendChars(L" : ");
        text.append(getLanguageString(result == 2 ? 35164 : result == 1 ? 35165 : 35166));
        errors->addChild(L"error")->addChild(L"text")->addChild(L"textStr")->setText(text);
    }
    if (failed)
        return REQUEST_DONE;
    root->clear();
    root->addChild(L"downloadCfg")->addChild(L"isValid")->setText(L"T");
    return REQUEST_DONE;
}

int XCDriverDeviceGEPED::readOptionsRequest(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (needsIdentification() && !readPasswords(line))
        return REQUEST_NO_ANSWER;
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        gepedRequestProgress(progress, 0);
        GepedBus::TarBytes tar;
        if (!GepedBus::readTar(line, stationNumber, readPassword, 1, 4, tar))
            continue;
        information->setChildBool(L"hasVNom690", (tar.byte[2] & 0x10) != 0);
        information->setChildBool(L"hasWatFile", (tar.byte[2] & 0x20) != 0);
        information->setChildBool(L"hasVoltageUnbalance", (tar.byte[0] & 0x04) == 0);
        information->setChildBool(L"hasCurrentUnbalance", (tar.byte[2] & 0x20) != 0);
        information->setChildBool(L"hasWaveForm", (tar.byte[0] & 0x08) == 0);
        information->setChildBool(L"hasMultiFlicker", (tar.byte[2] & 0x08) != 0);
        information->setChildBool(L"hasDigitalInputs", (tar.byte[1] & 0x04) != 0);
        information->setChildInt(L"maxArmonic", GepedBus::maxArmonicOf(tar));
        const int model = tar.byte[3];
        if (!isOwnModel(model))
            return REQUEST_OTHER_DEVICE;
        information->setChildBool(L"hasCurrent", variant == 0);
        information->setChildBool(L"hasNeutralCurrent", variant == 0 && model != 6);
        gepedRequestProgress(progress, 33.33);
        // The passwords are read to keep them current, never answered.
        if (!readPasswords(line))
            continue;
        gepedRequestProgress(progress, 66.67);
        XCGEPEDSetupFile setup(false, getWorkPath());
        setup.setPauses(transferPauseMs, 500);
        setup.setWorkerAnswerTimes(transferAnswerMs, transferStartMs);
        if (!setup.readFromDevice(stationNumber, readPassword, line))
            continue;
        XCWString encoded;
        encoded.assignBase64(setup.getImage(), static_cast<int32_t>(setup.imageSize()));
        information->setChildText(L"setupFile", encoded);
        gepedRequestProgress(progress, 100);
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

int XCDriverDeviceGEPED::writeSetupRequest(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    const XmlNode* information = root ? root->findNode(L"information") : nullptr;
    auto flag = [&](const wchar_t* name) {
        return information != nullptr && information->childTextEquals(name, L"T");
    };
    gepedRequestProgress(progress, 0);
    if (needsIdentification() && !readPasswords(line))
        return REQUEST_NO_ANSWER;
    gepedRequestProgress(progress, 100.0 / 7);
    const bool setupChanged = flag(L"setupFileChanged"), passwordChanged = flag(L"passwordChanged");
    XCGEPEDSetupFile setup(false, getWorkPath());
    setup.setPauses(transferPauseMs, 500);
    setup.setWorkerAnswerTimes(transferAnswerMs, transferStartMs);
    if (setupChanged) {
        XCWString text;
        information->getChildText(text, L"setupFile", L"");
        const int32_t size = text.isEmpty() ? 0 : base64DecodedLength(text);
        std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0) + 1);
        if (size <= 0 || !base64DecodeWide(bytes.data(), text.data()) ||
            !setup.load(bytes.data(), static_cast<size_t>(size)))
            return REQUEST_NO_ANSWER;
        gepedRequestProgress(progress, 200.0 / 7);
        if (needsIdentification() && !identify(line, false))
            return REQUEST_NO_ANSWER;
        gepedRequestProgress(progress, 300.0 / 7);
    } else {
        gepedRequestProgress(progress, 500.0 / 7);
    }
    // The new passwords: an absent one keeps the current one; one that is
    // not 4 printable characters (without "$") refuses the request before
    // anything is sent.
    char newRead[5], newWrite[5];
    if (passwordChanged) {
        std::strcpy(newRead, readPassword);
        std::strcpy(newWrite, writePassword);
        const XmlNode* readNode = information->findNode(L"readPassword");
        const XmlNode* writeNode = information->findNode(L"writePassword");
        if ((readNode && !gepedNewPassword(readNode->getText(), newRead)) ||
            (writeNode && !gepedNewPassword(writeNode->getText(), newWrite)))
            return REQUEST_NO_ANSWER;
    }
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        gepedRequestProgress(progress, 400.0 / 7);
        if (passwordChanged) {
            char command[16];
            std::snprintf(command, sizeof command, "WPS%s%s", newRead, newWrite);
            XCZelBusTransaction t;
            if (!GepedBus::exchange(line, t, stationNumber, writePassword, command, -1, true))
                continue;
            gepedRequestProgress(progress, 500.0 / 7);
            readPasswords(line);
            gepedRequestProgress(progress, 600.0 / 7);
        } else {
            gepedRequestProgress(progress, 100);
        }
        if (setupChanged) {
            if (!setup.writeToDevice(stationNumber, readPassword, writePassword, line)) {
                if (setup.getResult() == 260)
                    return 4160;
                continue;
            }
            setSavePeriod(XCTimeSpan(0, 0, 0, static_cast<int32_t>(setup.getStorePeriod()), 0, 0));
            const bool phaseVoltages = setup.getVoltageSelector() != 0;
            for (const wchar_t* name : {L"VI1", L"VI2", L"VI3"})
                if (XCVSVariable* v = getVariables()->findVariableByName(name))
                    phaseVoltages ? v->enable() : v->disable();
            for (const wchar_t* name : {L"VI12", L"VI23", L"VI31"})
                if (XCVSVariable* v = getVariables()->findVariableByName(name))
                    phaseVoltages ? v->disable() : v->enable();
            markChanged();
        }
        gepedRequestProgress(progress, 100);
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

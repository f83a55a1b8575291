#include "drivers/quality_analysers/GepedBusCommands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <strings.h>

#include "drivers/framework/XCDriverConnection.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"

namespace GepedBus {

namespace {

const char* const kGepedDummyRecord = "00/00/92/00:00:00 0000 00/00/92/00:00:00 0000";

int gepedHexDigit(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The date at position at: "dd/mm/yy hh:mm:ss", two-digit years above 87
// in the 1900s.
XCDateTime gepedClockAt(const XCZelBusTransaction& t, int at) {
    int f[6];
    for (int i = 0; i < 6; ++i)
        if (!decimalAt(t, at + 3 * i, 2, f[i]))
            return XCDateTime();
    const int year = f[2] > 87 ? 1900 + f[2] : 2000 + f[2];
    return exactDate(year, f[1], f[0], f[3], f[4], f[5]);
}

double gepedPower(int exponent) {
    return std::pow(10.0, exponent);
}

void gepedFeed(XCDriverVars& table, const wchar_t* name, double value) {
    if (XCVSVariable* v = table.findVariableByName(name))
        v->setValueDoubleAlias(value);
}

void gepedFeedPhase(XCDriverVars& table, const wchar_t* stem, int phase, double value) {
    wchar_t name[16];
    std::swprintf(name, 16, L"%ls%d", stem, phase + 1);
    gepedFeed(table, name, value);
}

} // namespace

bool exchange(XCDriverConnection* line, XCZelBusTransaction& t, int station, const char* password,
              const char* command, int expectedLength, bool ack, int tries) {
    if (line == nullptr)
        return false;
    for (int i = 0; i < tries; ++i) {
        if (!t.buildCommandWithLength(station, password, command, expectedLength, ack))
            return false;
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK)
            return true;
    }
    return false;
}

int textEnd(const XCZelBusTransaction& t) {
    const int n = t.getReceivedCount() - 3;
    return n > 3 ? n : 0;
}

bool hexAt(const XCZelBusTransaction& t, int at, int digits, uint32_t& out) {
    if (at < 3 || at + digits > textEnd(t))
        return false;
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = gepedHexDigit(t.frame()[at + i]);
        if (d < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    out = value;
    return true;
}

bool decimalAt(const XCZelBusTransaction& t, int at, int digits, int& out) {
    if (at < 3 || at + digits > textEnd(t))
        return false;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const uint8_t c = t.frame()[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

XCDateTime exactDate(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 || day > XCDateTime::daysInMonth(month, year) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return XCDateTime();
    return XCDateTime(year, month, day, hour, minute, second, 0, 0);
}

bool readPasswords(XCDriverConnection* line, int station, char readPassword[5], char writePassword[5]) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        XCZelBusTransaction t;
        if (!exchange(line, t, station, "8461", "PAS", 29, false))
            continue;
        char read[5] = {0}, write[5] = {0};
        bool whole = true;
        for (int i = 0; i < 8 && whole; ++i) {
            uint32_t c = 0;
            whole = hexAt(t, 3 + 3 * i, 2, c);
            (i < 4 ? read[i] : write[i - 4]) = static_cast<char>(c);
        }
        if (!whole)
            continue;
        std::memcpy(readPassword, read, 5);
        std::memcpy(writePassword, write, 5);
        return true;
    }
    return false;
}

bool setClock(XCDriverConnection* line, int station, const char* writePassword, const XCDateTime& time) {
    char text[40];
    std::snprintf(text, sizeof text, "WCL%02d/%02d/%04d %02d:%02d:%02d", time.getDay(), time.getMonth(),
                  time.getYear(), time.getHour(), time.getMinute(), time.getSecond());
    XCZelBusTransaction t;
    return exchange(line, t, station, writePassword, text, -1, true, 3);
}

bool readTar(XCDriverConnection* line, int station, const char* readPassword, int tries, int count,
             TarBytes& out) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        XCZelBusTransaction t;
        if (!exchange(line, t, station, readPassword, "TAR", -1, false))
            continue;
        if (t.getReceivedCount() <= 12)
            return false;
        TarBytes bytes;
        for (int i = 0; i < count; ++i) {
            uint32_t b = 0;
            if (!hexAt(t, 3 + 2 * i, 2, b))
                return false;
            bytes.byte[i] = static_cast<uint8_t>(b);
        }
        out = bytes;
        return true;
    }
    return false;
}

int maxArmonicOf(const TarBytes& tar) {
    static const int orders[4] = {40, 15, 25, 50};
    return orders[tar.byte[0] & 3];
}

bool keepUtcClock(XCDriverConnection* line, int station, const char* readPassword, const char* writePassword,
                  bool deviceInUtc) {
    if (!deviceInUtc) {
        XCZelBusTransaction t;
        exchange(line, t, station, writePassword, "WUT1", -1, true);
    }
    for (char letter : {'D', 'A'}) {
        XCZelBusTransaction t;
        char command[8];
        std::snprintf(command, sizeof command, "RC%c", letter);
        if (!exchange(line, t, station, readPassword, command, -1, false))
            return false;
        const int length = static_cast<int>(std::strlen(kGepedDummyRecord));
        const bool dummy =
            3 + length <= textEnd(t) &&
            strncasecmp(reinterpret_cast<const char*>(t.frame()) + 3, kGepedDummyRecord, length) == 0;
        if (!dummy) {
            char write[64];
            std::snprintf(write, sizeof write, "WC%c%s", letter, kGepedDummyRecord);
            XCZelBusTransaction w;
            exchange(line, w, station, writePassword, write, -1, true, 3);
        }
    }
    XCZelBusTransaction t;
    XCDateTime now;
    now.setToNowUtc();
    if (exchange(line, t, station, readPassword, "RCL", 23, false)) {
        const XCDateTime device = gepedClockAt(t, 3);
        if (device.isValid()) {
            const int32_t off = (device - now).getTotalSeconds();
            if (off > -31 && off < 31)
                return true;
        }
    }
    setClock(line, station, writePassword, now);
    return true;
}

bool decodeVps(const XCZelBusTransaction& t, VpsAnswer& a) {
    if (t.getStatus() != XCDeviceTransaction::OK || t.getReceivedCount() <= 469)
        return false;
    bool ok = true;
    auto s32 = [&](int at) {
        uint32_t v = 0;
        ok = ok && hexAt(t, at, 8, v);
        return static_cast<int32_t>(v);
    };
    auto u16 = [&](int at) {
        uint32_t v = 0;
        ok = ok && hexAt(t, at, 4, v);
        return v;
    };
    auto exp8 = [&](int at) {
        uint32_t v = 0;
        ok = ok && hexAt(t, at, 2, v);
        return static_cast<int>(static_cast<int8_t>(v));
    };
    uint32_t date = 0;
    ok = hexAt(t, 18, 8, date);
    for (int p = 0; p < 3; ++p) {
        a.voltage[p] = s32(26 + 8 * p);
        a.current[p] = s32(50 + 8 * p);
        a.active[p] = s32(74 + 8 * p);
        a.inductive[p] = s32(98 + 8 * p);
        a.capacitive[p] = s32(122 + 8 * p);
        a.powerFactor[p] = s32(146 + 8 * p);
        a.voltageDistortion[p] = u16(202 + 4 * p);
        a.currentDistortion[p] = u16(214 + 4 * p);
    }
    a.frequency = s32(170);
    a.apparent = s32(178);
    for (int i = 0; i < 5; ++i)
        a.extra[i] = s32(274 + 8 * i);
    a.ev = exp8(314);
    a.ea = exp8(316);
    a.ep = exp8(318);
    a.ed = exp8(322);
    a.eda = exp8(324);
    a.ef = exp8(326);
    a.ex = exp8(328);
    for (int i = 0; i < 9; ++i) {
        uint32_t c = 0;
        ok = ok && hexAt(t, 330 + 2 * i, 2, c);
        a.counters[i] = c;
    }
    for (int i = 0; i < 6; ++i) {
        a.energyWhole[i] = s32(348 + 16 * i);
        a.energyThousandths[i] = s32(356 + 16 * i);
    }
    a.ee = exp8(444);
    a.neutralVoltage = s32(447);
    a.neutralCurrent = s32(455);
    a.evn = exp8(463);
    a.ean = exp8(465);
    if (!ok)
        return false;
    // The count and the three mask bytes lie at 467 to 474: only an answer
    // whose text reaches that far holds them (478 characters with the check
    // characters and the line feed).
    uint32_t count = 0, high = 0, middle = 0, low = 0;
    a.hasInputs = hexAt(t, 467, 2, count) && hexAt(t, 469, 2, high) && hexAt(t, 471, 2, middle) &&
                  hexAt(t, 473, 2, low);
    a.inputCount = static_cast<int>(count);
    a.inputMask = (high << 16) | (middle << 8) | low;
    // Years since 1992, month, day, hour, minute, second.
    a.deviceTime = exactDate(1992 + static_cast<int>(date >> 26), (date >> 22) & 0xF, (date >> 17) & 0x1F,
                             (date >> 12) & 0x1F, (date >> 6) & 0x3F, date & 0x3F);
    return true;
}

void storeVps(XCDriverVars& table, const VpsAnswer& a, bool neutral) {
    const double ev = gepedPower(a.ev), ea = gepedPower(a.ea), ep = gepedPower(a.ep - 3);
    static const wchar_t* const kPairs[3] = {L"VI12", L"VI23", L"VI31"};
    for (int p = 0; p < 3; ++p) {
        const double voltage = a.voltage[p] * ev;
        wchar_t name[8];
        std::swprintf(name, 8, L"VI%d", p + 1);
        for (const wchar_t* n : {static_cast<const wchar_t*>(name), kPairs[p]}) {
            XCVSVariable* v = table.findVariableByName(n);
            if (v != nullptr && v->isEnabled())
                v->setValueDoubleAlias(voltage);
        }
        gepedFeedPhase(table, L"AI", p, a.current[p] * ea);
        const bool exported = a.active[p] < 0;
        struct Split {
            int32_t value;
            const wchar_t* plain;
            const wchar_t* negative;
        } splits[3] = {{a.active[p], L"API", L"NAPI"},
                       {a.inductive[p], L"IPI", L"NIPI"},
                       {a.capacitive[p], L"CPI", L"NCPI"}};
        for (const Split& s : splits) {
            gepedFeedPhase(table, s.plain, p, s.value >= 0 ? s.value * ep : 0.0);
            gepedFeedPhase(table, s.negative, p, s.value < 0 ? -static_cast<double>(s.value) * ep : 0.0);
        }
        const double pf = a.powerFactor[p] * 0.01;
        gepedFeedPhase(table, L"PFI", p, exported ? 0.0 : pf);
        gepedFeedPhase(table, L"NPFI", p, exported ? pf : 0.0);
        gepedFeedPhase(table, L"DVI", p, a.voltageDistortion[p] * gepedPower(a.ed));
        gepedFeedPhase(table, L"DAI", p, a.currentDistortion[p] * gepedPower(a.eda));
    }
    if (neutral) {
        gepedFeed(table, L"VNI", a.neutralVoltage * gepedPower(a.evn));
        gepedFeed(table, L"ANI", a.neutralCurrent * gepedPower(a.ean));
    }
    gepedFeed(table, L"HZI", a.frequency * gepedPower(a.ef));
    const double apparent = std::fabs(static_cast<double>(a.apparent)) * ep;
    double exportedActive = 0;
    XCVSVariable* napi1 = table.findVariableByName(L"NAPI1");
    const bool generating = napi1 != nullptr && napi1->getValueDouble(exportedActive) > 0;
    gepedFeed(table, L"NVAI", generating ? apparent : 0.0);
    gepedFeed(table, L"VAI", generating ? 0.0 : apparent);
    static const wchar_t* const kEnergies[6] = {L"AE", L"NAE", L"IE", L"NIE", L"CE", L"NCE"};
    const double ee = gepedPower(a.ee);
    for (int i = 0; i < 6; ++i)
        gepedFeed(table, kEnergies[i], (a.energyWhole[i] + a.energyThousandths[i] * 0.001) * ee);
    static const wchar_t* const kExtra[5] = {L"FDV12", L"FDV13", L"FDVI1", L"FDVI2", L"FDVI3"};
    for (int i = 0; i < 5; ++i)
        gepedFeed(table, kExtra[i], a.extra[i] * gepedPower(a.ex));
}

void storeInputs(XCDriverVars& table, const VpsAnswer& a) {
    if (!a.hasInputs || a.inputCount < 1 || a.inputCount > 20)
        return;
    for (int k = 0; k < a.inputCount; ++k)
        gepedFeedPhase(table, L"DI", k, ((a.inputMask >> k) & 1) != 0 ? 1.0 : 0.0);
}

bool clockNeedsSetting(const VpsAnswer& a, const XCDateTime& now, bool compare) {
    if (!a.deviceTime.isValid())
        return true;
    if (!compare)
        return false;
    const int32_t off = (a.deviceTime - now).getTotalSeconds();
    return off > 30 || off < -30;
}

void applyUnits(XCDriverVars& table, const XmlNode* units, bool neutral) {
    struct Entry {
        const wchar_t* path;
        bool decimalsOnly;
        std::initializer_list<const wchar_t*> names;
    };
    const Entry entries[] = {
        {L"unit?name=V?", false, {L"VI1", L"VI2", L"VI3", L"VI12", L"VI23", L"VI31", L"VNI"}},
        {L"unit?name=A?", false, {L"AI1", L"AI2", L"AI3", L"ANI"}},
        {L"unit?name=D?", true, {L"DVI1", L"DVI2", L"DVI3", L"DAI1", L"DAI2", L"DAI3"}},
        {L"unit?name=HZ?", true, {L"HZI"}},
        {L"unit?name=AP-VA?",
         false,
         {L"VAI", L"NVAI", L"API1", L"API2", L"API3", L"NAPI1", L"NAPI2", L"NAPI3"}},
        {L"unit?name=CP-IP?",
         false,
         {L"CPI1", L"CPI2", L"CPI3", L"NCPI1", L"NCPI2", L"NCPI3", L"IPI1", L"IPI2", L"IPI3", L"NIPI1",
          L"NIPI2", L"NIPI3"}},
        {L"unit?name=AE?", false, {L"AE", L"NAE", L"AEB", L"NAEB", L"AEE", L"NAEE"}},
        {L"unit?name=CE-IE?",
         false,
         {L"CE", L"NCE", L"IE", L"NIE", L"CEB", L"NCEB", L"IEB", L"NIEB", L"CEE", L"NCEE", L"IEE", L"NIEE"}}};
    for (const Entry& entry : entries) {
        const XmlNode* node = units->findNode(entry.path);
        if (node == nullptr)
            continue;
        const int factor = entry.decimalsOnly ? 0 : node->getChildInt(L"factor", 500);
        const int decimals = node->getChildInt(L"decimals", 500);
        for (const wchar_t* name : entry.names) {
            if (!neutral && (std::wcscmp(name, L"VNI") == 0 || std::wcscmp(name, L"ANI") == 0))
                continue;
            if (XCVSVariable* v = table.findVariableByName(name))
                v->setDisplayFormatAlias(factor, decimals);
        }
    }
}

} // namespace GepedBus

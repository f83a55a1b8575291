// The HEMUN meter's set-up requests: reading the set-up document
// "deviceCfg" (identity and transformer ratios over Modbus; outputs,
// geographic data and firmware version over IEC) and writing the outputs
// and the geographic data the client marked as changed.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// IEC request kinds of the set-up.
enum HemunSetupRequest {
    kHemunSetupInformation = 5,
    kHemunReadCoordinates = 22,
    kHemunWriteCoordinates = 23,
    kHemunSetupReadOutputs = 24,
    kHemunWriteOutputs = 25
};

// The result of a write the meter refused.
const int kHemunWriteRefused = 4224;

// Every output entry but the manoeuvres holds 10 parameter bytes (12 for
// function 120).
const int kHemunParameterBytes = 10;

void hemunProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

void hemunSetText(XmlNode* node, const wchar_t* key, const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    node->setChildText(key, text);
}

void hemunSetInt(XmlNode* node, const wchar_t* key, long value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%ld", value);
    node->setChildText(key, text);
}

// A child's text as a base-10 number; 0 when missing or not a number.
double hemunNumber(const XmlNode* node, const wchar_t* key) {
    XCWString text;
    node->getChildText(text, key, L"0");
    return std::wcstod(text.data(), nullptr);
}

long hemunInteger(const XmlNode* node, const wchar_t* key) {
    XCWString text;
    node->getChildText(text, key, L"0");
    return std::wcstol(text.data(), nullptr, 10);
}

uint16_t hemunLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The thresholds of functions 110..115: their scale and display format.
bool hemunThresholdScale(int function, double& scale, const wchar_t*& format) {
    if (function == 110) {
        scale = 10;
        format = L"%5.1f";
    } else if (function == 112) {
        scale = 1000;
        format = L"%5.3f";
    } else if (function == 111 || (function >= 113 && function <= 115)) {
        scale = 100;
        format = L"%5.2f";
    } else {
        return false;
    }
    return true;
}

// The bytes of an output block being written.
class HemunBlock {
public:
    void byte(long value) { bytes.push_back(static_cast<uint8_t>(value & 0xFF)); }
    void le16(long value) {
        byte(value);
        byte(value >> 8);
    }
    void le32(long value) {
        le16(value);
        le16(value >> 16);
    }
    void zeros(int count) {
        for (int i = 0; i < count; ++i)
            byte(0);
    }
    std::vector<uint8_t> bytes;
};

} // namespace

// ------------------------------------------------------------ reading

int XCDriverDeviceHEMUN::readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                               XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* relation = root->addChild(L"transformationRelation");
    XmlNode* coordinates = root->addChild(L"geographicCoordenates");
    XmlNode* outputs = root->addChild(L"outputsConfig");
    hemunProgress(progress, 0);
    XCModBusTransaction identity(40, 0);
    if (!readRegistersWithRetry(identity, line, stationNumber, 768, 2, 4, 3))
        return REQUEST_NO_ANSWER;
    hemunProgress(progress, 33.33);
    const int high = identity.getRegister(768), low = identity.getRegister(769);
    hemunSetInt(information, L"serial", static_cast<long>(high) * 65536L + low);
    hemunProgress(progress, 66.67);
    hemunSetText(information, L"version", L"%.1f", low / 10.0);
    XCModBusTransaction ratios(40, 0);
    if (!readRegistersWithRetry(ratios, line, stationNumber, 2430, 8, 4, 3))
        return REQUEST_NO_ANSWER;
    hemunProgress(progress, 100);
    const wchar_t* const names[4] = {L"primaryVoltage", L"secondaryVoltage", L"primaryCurrent",
                                     L"secondaryCurrent"};
    for (int i = 0; i < 4; ++i) {
        const uint32_t value = (static_cast<uint32_t>(ratios.getRegister(2430 + 2 * i)) << 16) |
                               static_cast<uint32_t>(ratios.getRegister(2431 + 2 * i));
        hemunSetText(relation, names[i], L"%.1f", value * 0.1);
    }
    if (!requestIecEnabled())
        return REQUEST_DONE;
    XCIEC8705102Transaction t;
    prepareLink(t);
    if (!startSession(line, t))
        return REQUEST_LINE_UNUSABLE;
    const bool read = (outputCount == 0 || readOutputs(line, t, outputs)) &&
                      readCoordinates(line, t, coordinates) && readVersion(line, t, information);
    endSession(line, t);
    return read ? REQUEST_DONE : REQUEST_LINE_UNUSABLE;
}

bool XCDriverDeviceHEMUN::readOutputs(XCDriverConnection* line, XCIEC8705102Transaction& t, XmlNode* node) {
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    if (!exchangeRequest(line, t, kHemunSetupReadOutputs, nullptr, 0) || lastCot != 5)
        return false;
    const int n = answerOf(t, a);
    if (n < 13 + 2 || a[7] != 236)
        return false;
    const int count = a[8];
    outputCount = count;
    // The entries end before the checksum and the end byte.
    const int end = n - 2;
    int at = 13;
    for (int i = 0; i < count; ++i) {
        if (at + 2 > end)
            return false;
        const int number = a[at];
        const int function = a[at + 1];
        at += 2;
        XmlNode* output = node->addChild(L"output");
        hemunSetInt(output, L"numberOuptut", number);
        hemunSetInt(output, L"function", function);
        if (function == 106) {
            if (!decodeManoeuvres(a, end, output, at))
                return false;
            continue;
        }
        const int size = function == 120 ? 12 : kHemunParameterBytes;
        if (at + size > end)
            return false;
        const uint8_t* p = a + at;
        double scale = 1;
        const wchar_t* format = nullptr;
        if (function >= 1 && function <= 4) {
            hemunSetText(output, L"pesoPulso", L"%5.1f", hemunLe16(p) / 10.0);
        } else if (function == 6) {
            hemunSetInt(output, L"contrato", p[0]);
            hemunSetInt(output, L"tarifa", p[1]);
        } else if (hemunThresholdScale(function, scale, format)) {
            hemunSetText(output, L"lowThreshold", format, static_cast<int32_t>(readLe32(p)) / scale);
            hemunSetText(output, L"highThreshold", format, static_cast<int32_t>(readLe32(p + 4)) / scale);
            hemunSetInt(output, L"segundosValidacion", hemunLe16(p + 8));
        } else if (function == 120) {
            hemunSetInt(output, L"contract", p[0]);
            for (int k = 1; k <= 9; ++k) {
                wchar_t key[16];
                std::swprintf(key, 16, L"tariff%d", k);
                hemunSetInt(output, key, p[k]);
            }
            hemunSetInt(output, L"timeMinReconnection", hemunLe16(p + 10));
        }
        at += size;
    }
    return true;
}

bool XCDriverDeviceHEMUN::decodeManoeuvres(const uint8_t* buffer, int end, XmlNode* node, int& position) {
    if (position + 1 > end)
        return false;
    const int count = buffer[position++];
    if (position + 2 * count + 1 > end)
        return false;
    if (count != 0) {
        XmlNode* list = node->addChild(L"maniobras");
        for (int i = 0; i < count; ++i, position += 2) {
            const uint8_t low = buffer[position], high = buffer[position + 1];
            const int mode = (high >> 3) & 3;
            XmlNode* manoeuvre = list->addChild(L"maniobra");
            const int t = mode == 3 ? low + 256 * (high & 7) : low + 256 * (high & 3);
            hemunSetInt(manoeuvre, L"minutos", t % 60);
            hemunSetInt(manoeuvre, L"horas", t / 60);
            if (mode == 3) {
                hemunSetInt(manoeuvre, L"modeCode", 3);
                hemunSetInt(manoeuvre, L"desplazamientoCode", -1);
            } else {
                hemunSetInt(manoeuvre, L"desplazamientoCode", (high >> 2) & 1);
                hemunSetInt(manoeuvre, L"modeCode", mode);
            }
            hemunSetInt(manoeuvre, L"tipoDiaCode", (high >> 5) & 3);
            hemunSetInt(manoeuvre, L"estadoCode", (high >> 7) & 1);
        }
    }
    const int days = buffer[position++];
    if (position + 2 * days > end)
        return false;
    if (days != 0) {
        XmlNode* list = node->addChild(L"specialDays");
        for (int i = 0; i < days; ++i, position += 2) {
            XmlNode* day = list->addChild(L"specialDay");
            hemunSetInt(day, L"dia", buffer[position]);
            hemunSetInt(day, L"mes", buffer[position + 1]);
        }
    }
    return true;
}

bool XCDriverDeviceHEMUN::readCoordinates(XCDriverConnection* line, XCIEC8705102Transaction& t,
                                          XmlNode* node) {
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    if (!exchangeRequest(line, t, kHemunReadCoordinates, nullptr, 0) || lastCot != 5)
        return false;
    if (answerOf(t, a) < 21 + 2 || a[7] != 248)
        return false;
    XmlNode* longitude = node->addChild(L"longitud");
    XmlNode* latitude = node->addChild(L"latitud");
    node->setChildText(L"olsonZone", L"Europe/Brussels");
    hemunSetInt(node, L"derivaGMT", hemunLe16(a + 14));
    const struct {
        XmlNode* node;
        int at;
        const wchar_t* negative;
        const wchar_t* positive;
    } angles[2] = {{latitude, 17, L"S", L"N"}, {longitude, 19, L"O", L"E"}};
    for (const auto& angle : angles) {
        int value = static_cast<int16_t>(hemunLe16(a + angle.at));
        angle.node->setChildText(L"referencia", value < 0 ? angle.negative : angle.positive);
        if (value < 0)
            value = -value;
        hemunSetInt(angle.node, L"grados", value / 60);
        hemunSetInt(angle.node, L"minutos", value % 60);
    }
    return true;
}

bool XCDriverDeviceHEMUN::readVersion(XCDriverConnection* line, XCIEC8705102Transaction& t, XmlNode* node) {
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    if (!exchangeRequest(line, t, kHemunSetupInformation, nullptr, 0) || lastCot != 5)
        return false;
    if (answerOf(t, a) < 232 + 2 || a[7] != 142)
        return false;
    wchar_t text[32];
    std::swprintf(text, 32, L"%d.%d.%d", a[229], a[230], a[231]);
    node->setChildText(L"version", text);
    return true;
}

// ------------------------------------------------------------ writing

int XCDriverDeviceHEMUN::writeSetup(XCDriverConnection* line, XmlDocument* document) {
    XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_DONE;
    auto changed = [](XmlNode* node) {
        XCWString text;
        if (node == nullptr)
            return false;
        node->getChildText(text, L"change", L"F");
        return text == XCWString(L"T");
    };
    XmlNode* outputs = root->findNode(L"outputsConfig");
    if (changed(outputs)) {
        // A block the meter cannot hold is refused before anything is sent.
        std::vector<uint8_t> block;
        int entries = 0;
        if (!encodeOutputs(outputs, block, entries))
            return REQUEST_BAD_DOCUMENT;
        outputs->removeChildren(L"change");
        XCIEC8705102Transaction t;
        prepareLink(t);
        const int cause = startSession(line, t) ? writeOutputs(line, t, block, entries) : -1;
        endSession(line, t);
        if (cause != 7)
            return cause == 14 ? kHemunWriteRefused : REQUEST_LINE_UNUSABLE;
    }
    XmlNode* coordinates = root->findNode(L"geographicCoordenates");
    if (changed(coordinates)) {
        coordinates->removeChildren(L"change");
        XCIEC8705102Transaction t;
        prepareLink(t);
        const bool written = startSession(line, t) && writeCoordinates(line, t, coordinates);
        endSession(line, t);
        if (!written)
            return kHemunWriteRefused;
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceHEMUN::encodeOutputs(const XmlNode* node, std::vector<uint8_t>& out, int& entries) {
    HemunBlock block;
    entries = 0;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        const XmlNode* output = *it;
        if (!(output->getName() == XCWString(L"output")))
            continue;
        ++entries;
        const long function = hemunInteger(output, L"function");
        block.byte(hemunInteger(output, L"numberOuptut"));
        double scale = 1;
        const wchar_t* format = nullptr;
        if (function >= 1 && function <= 4) {
            block.byte(function);
            block.le16(static_cast<long>(hemunNumber(output, L"pesoPulso") * 10));
            block.zeros(8);
        } else if (function == 6) {
            block.byte(function);
            block.byte(hemunInteger(output, L"contrato"));
            block.byte(hemunInteger(output, L"tarifa"));
            block.zeros(8);
        } else if (function == 100 || (function >= 102 && function <= 104)) {
            block.byte(function);
            block.byte(hemunInteger(output, function == 100 ? L"vNominal" : L"corrienteSobreA"));
            block.le16(hemunInteger(output, L"segundosValidacion"));
            block.zeros(7);
        } else if (function == 106) {
            block.byte(function);
            if (!encodeManoeuvres(block.bytes, output))
                return false;
        } else if (hemunThresholdScale(static_cast<int>(function), scale, format)) {
            block.byte(function);
            block.le32(static_cast<long>(hemunNumber(output, L"lowThreshold") * scale));
            block.le32(static_cast<long>(hemunNumber(output, L"highThreshold") * scale));
            block.le16(hemunInteger(output, L"segundosValidacion"));
        } else if (function == 120) {
            block.byte(function);
            block.byte(hemunInteger(output, L"contract"));
            for (int k = 1; k <= 9; ++k) {
                wchar_t key[16];
                std::swprintf(key, 16, L"tariff%d", k);
                block.byte(hemunInteger(output, key));
            }
            block.le16(hemunInteger(output, L"timeMinReconnection"));
        } else {
            // 101 (its parameters are not known), 5, 105, 255 and any
            // other function: ten zero bytes; unknown ones as 255.
            block.byte(function == 101 || function == 5 || function == 105 ? function : 255);
            block.zeros(kHemunParameterBytes);
        }
    }
    // The block and its frame header must fit one frame.
    if (block.bytes.size() > static_cast<size_t>(XCIEC8705102Transaction::MAX_USER_DATA - 6))
        return false;
    out = block.bytes;
    return true;
}

bool XCDriverDeviceHEMUN::encodeManoeuvres(std::vector<uint8_t>& buffer, const XmlNode* output) {
    const XmlNode* manoeuvres = output->findNode(L"maniobras");
    std::vector<const XmlNode*> list;
    if (manoeuvres != nullptr)
        for (auto it = manoeuvres->childrenBegin(); it != manoeuvres->childrenEnd(); ++it)
            list.push_back(*it);
    if (list.size() > 255)
        return false;
    buffer.push_back(static_cast<uint8_t>(list.size()));
    for (const XmlNode* m : list) {
        const long t = hemunInteger(m, L"horas") * 60 + hemunInteger(m, L"minutos");
        const long mode = hemunInteger(m, L"modeCode");
        // Modes 0 to 2 keep two bits of the time's high part: a time from
        // 17:04 on would come back another time of day.
        if (t < 0 || t > (mode == 3 ? 2047 : 1023) || mode < 0 || mode > 3)
            return false;
        uint8_t high = static_cast<uint8_t>(((hemunInteger(m, L"estadoCode") & 1) << 7) |
                                            ((hemunInteger(m, L"tipoDiaCode") & 3) << 5) | (mode << 3));
        if (mode == 3)
            high |= static_cast<uint8_t>((t >> 8) & 7);
        else
            high |=
                static_cast<uint8_t>(((t >> 8) & 3) | (hemunInteger(m, L"desplazamientoCode") == 1 ? 4 : 0));
        buffer.push_back(static_cast<uint8_t>(t & 0xFF));
        buffer.push_back(high);
    }
    const XmlNode* days = output->findNode(L"specialDays");
    std::vector<const XmlNode*> dayList;
    if (days != nullptr)
        for (auto it = days->childrenBegin(); it != days->childrenEnd(); ++it)
            dayList.push_back(*it);
    if (dayList.size() > 255)
        return false;
    buffer.push_back(static_cast<uint8_t>(dayList.size()));
    for (const XmlNode* d : dayList) {
        buffer.push_back(static_cast<uint8_t>(hemunInteger(d, L"dia")));
        buffer.push_back(static_cast<uint8_t>(hemunInteger(d, L"mes")));
    }
    return true;
}

int XCDriverDeviceHEMUN::writeOutputs(XCDriverConnection* line, XCIEC8705102Transaction& t,
                                      const std::vector<uint8_t>& block, int entries) {
    t.setQualifier(entries);
    const bool sent =
        exchangeRequest(line, t, kHemunWriteOutputs, block.data(), static_cast<int>(block.size()));
    t.setQualifier(-1);
    return sent ? lastCot : -1;
}

bool XCDriverDeviceHEMUN::writeCoordinates(XCDriverConnection* line, XCIEC8705102Transaction& t,
                                           const XmlNode* node) {
    auto minutesOf = [](const XmlNode* angle, const wchar_t* negative) {
        if (angle == nullptr)
            return 0L;
        long value = hemunInteger(angle, L"grados") * 60 + hemunInteger(angle, L"minutos");
        XCWString reference;
        angle->getChildText(reference, L"referencia", L"");
        return reference == XCWString(negative) ? -value : value;
    };
    HemunBlock block;
    block.byte(52);
    block.le16(static_cast<long>(hemunNumber(node, L"derivaGMT")));
    block.byte(53);
    block.le16(minutesOf(node->findNode(L"latitud"), L"S"));
    block.le16(minutesOf(node->findNode(L"longitud"), L"O"));
    return exchangeRequest(line, t, kHemunWriteCoordinates, block.bytes.data(), 8) && lastCot == 7;
}

/*
 * Shows the header of a device's data file as property and value rows. writeTable finds the driver
 * through the first column's reference and picks the row writer by the driver's class; the STD
 * kind is written here and the EVA, EVE and POF kinds by writeEventFileProperties. For an STD
 * file, writeStdRows walks the header variables, names each by its code and passes numeric values
 * to writeHeaderValue, which formats them by code. The driver and the file are both held only for
 * the duration of the call and given back at its end.
 */
#include "tables/XCXmlTableFileHeader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverFileEVA.h"
#include "drivers/framework/XCDriverFileEVE.h"
#include "drivers/framework/XCDriverFilePOF.h"
#include "drivers/framework/XCDriverFileSTD.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "tables/TableRecordOperations.h"

namespace {

// The property text id of a listed header code (kind 0xF000 aside).
int headerPropertyTextId(int code) {
    // The first range that holds the code wins, so the entry for 343 must stay ahead of 300 to
    // 353, which also covers it. A nonzero fixed id is returned as it is, otherwise the offset is
    // added: 343 gives 37025, while 301 gives 301 + 19874 = 20175. A result of -1 makes the caller
    // show the code itself.
    static const struct {
        int first, last, offset, fixed;
    } kRanges[] = {
        {343, 343, 0, 37025},   {300, 353, 19874, 0},   {359, 365, 19869, 0},   {367, 381, 19868, 0},
        {386, 390, 19864, 0},   {391, 393, 19865, 0},   {426, 426, 0, 20265},   {466, 489, 19801, 0},
        {492, 495, 19799, 0},   {777, 777, 0, 33053},   {816, 816, 0, 33041},   {824, 824, 0, 33042},
        {1034, 1034, 0, 33052}, {980, 981, 19319, 0},   {4017, 4017, 0, 36103}, {4018, 4018, 0, 36104},
        {4019, 4019, 0, 36105}, {4020, 4020, 0, 36101}, {4021, 4021, 0, 36106}, {4022, 4022, 0, 36102},
        {4046, 4046, 0, 20198}, {4047, 4047, 0, 36032}, {4048, 4048, 0, 36062},
    };
    for (const auto& range : kRanges)
        if (code >= range.first && code <= range.last)
            return range.fixed != 0 ? range.fixed : code + range.offset;
    return -1;
}

void writeHeaderTextValue(XCHttpResponse& response, double value, int decimals) {
    // "%f" of a value near the double's limit takes some 320 characters.
    char text[512];
    // The same number of decimals rounds the value and is sent with it: 12.34 with one decimal is
    // rounded to 12.3 and announced as having one.
    std::snprintf(
        text, sizeof text,
        "<textValue><value>%f</value><decimals>%d</decimals><rightPadding>%d</rightPadding></textValue>",
        roundHalfUp(value, decimals), decimals, decimals);
    response.writeText(text);
}

void writeHeaderTextStr(XCHttpResponse& response, const char* text) {
    writeEscapedTextStr(response, text);
}

// The flags of code 980 as the device reports them.
std::string headerSignalText(int flags) {
    // Each part ends with a comma and a space, so parts can be joined without knowing which comes
    // last. Flags 0x85 collect "NO SIGNAL VL1 VL3, WL1(-), " and, once the end is trimmed, return
    // "NO SIGNAL VL1 VL3, WL1(-)".
    std::string text;
    if ((flags & 7) != 0) {
        text += "NO SIGNAL";
        if (flags & 1)
            text += " VL1";
        if (flags & 2)
            text += " VL2";
        if (flags & 4)
            text += " VL3";
        text += ", ";
    }
    if (flags & 8)
        text += "UnbVL > 500, ";
    if ((flags & 0x70) != 0) {
        text += "NO SIGNAL";
        if (flags & 0x10)
            text += " IL1";
        if (flags & 0x20)
            text += " IL2";
        if (flags & 0x40)
            text += " IL3";
        text += ", ";
    }
    static const struct {
        int bit;
        const char* text;
    } kFlags[] = {{0x80, "WL1(-), "},    {0x100, "WL2(-), "},    {0x200, "WL3(-), "},  {0x400, "oL1 > 30, "},
                  {0x800, "oL2 > 30, "}, {0x1000, "oL3 > 30, "}, {0x2000, "NO XST, "}, {0x4000, "NO PIN, "}};
    for (const auto& flag : kFlags)
        if (flags & flag.bit)
            text += flag.text;
    // Blanks go first, so that the separator's comma is the last character and can be dropped.
    // With no flag set the text is empty, which both steps allow for.
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (!text.empty() && text.back() == ',')
        text.pop_back();
    return text;
}

// The whole seconds of a double, or 0 for one no int holds.
int64_t headerWhole(double x) {
    // The bounds lie just inside the 64-bit range, as converting a double outside it is undefined.
    // Beyond seconds, this also guards years, exponents, flags and packed dates.
    return std::isfinite(x) && x > -9.2e18 && x < 9.2e18 ? static_cast<int64_t>(x) : 0;
}

} // namespace

int XCXmlTableFileHeader::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    if (m_columns.empty())
        return 0;
    // Only the first column counts, and the device is the part before its first dot. A reference
    // without a dot, or with nothing before it, produces no table.
    const XCWString& reference = m_columns.front()->reference;
    const int32_t dot = reference.find(L".");
    if (dot <= 0)
        return 0;
    XCDriver* driver = findDriver(XCWString(reference.data(), dot));
    if (driver == nullptr)
        return 0;
    // The file is the found driver's, whether the request named it by name
    // or by id.
    const XCWString device = driver->getName();
    writeTitle(response, device);
    writeTableInfo(response);
    // A driver of none of these classes still gets its title and column headers, with no rows, and
    // counts as written.
    if (dynamic_cast<XCDriverFileSTD*>(driver) != nullptr) {
        writeStdRows(response, device);
    } else {
        XCString name;
        wideToUtf8(name, device);
        if (dynamic_cast<XCDriverFileEVA*>(driver) != nullptr)
            writeEventFileProperties(*this, response, name.data(), "eva");
        else if (dynamic_cast<XCDriverFileEVE*>(driver) != nullptr)
            writeEventFileProperties(*this, response, name.data(), "eve");
        else if (dynamic_cast<XCDriverFilePOF*>(driver) != nullptr)
            writeEventFileProperties(*this, response, name.data(), "pof");
    }
    // Every path after the driver was found has to come through here, so the branches above must
    // not return early.
    releaseDriver(driver);
    return 1;
}

void XCXmlTableFileHeader::writeTitle(XCHttpResponse& response, const XCWString& device) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return;
    // The title and text elements stay open here for writeTitleEnd. The device name goes in as a
    // parameter of the title text and is escaped on its own.
    response.writeText("<title><text><textParams>");
    writeTableTextId(response, 20295);
    response.writeText("<paramStr>");
    writeEscapedWide(response, device);
    response.writeText("</paramStr></textParams>");
    writeTitleEnd(response);
}

void XCXmlTableFileHeader::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return;
    writeTableInfoStart(response);
    static const struct {
        const char* id;
        int textId;
    } kHeaders[] = {{"PROPERTY", 774}, {"VALUE", 32110}};
    // The two ids must match those of the cells in the row writers, and the widths of 50 fill the
    // table between them.
    for (const auto& header : kHeaders) {
        response.writeText("<header><id>");
        response.writeText(header.id);
        response.writeText("</id><size>50</size><text>");
        writeTableTextId(response, header.textId);
        response.writeText("</text><locked>F</locked><order>T</order></header>");
    }
    response.writeText("</tableInfo>");
}

void XCXmlTableFileHeader::writeStdRows(XCHttpResponse& response, const XCWString& device) {
    // The header shown is that of the file for the month of the earliest data. Without such a
    // month, path or readable file the table simply has no rows.
    const XCDateTime month = findEarliestDataTime(false);
    XCWString path;
    if (!month.isValid() || !monthDataFilePath(device, month, L"std", path))
        return;
    XCStdFile file;
    if (!file.open(path, true))
        return;
    const int count = file.headerVariableCount();
    bool going = writeFileIdentificationRows(response, file.getName(), file.getVersion(), count,
                                             file.recordVariableCount(), file.recordCount());
    // Base year for the packed dates of codes 308 and 309. A numeric code 300 below 100 replaces
    // it by 1900 plus that number, so 90 gives 1990; a missing or larger one leaves 2000.
    int yearBase = 2000;
    const int yearIndex = file.findHeaderVariable(300);
    if (yearIndex >= 0) {
        XCValue year;
        file.getHeaderValue(yearIndex, year);
        if (year.getType() == XCValue::TypeDouble && year.getDouble() < 100)
            yearBase = 1900 + static_cast<int>(headerWhole(year.getDouble()));
    }
    std::set<int> written;
    for (int i = 0; going && i < count; ++i) {
        // The low 12 bits are the code and the top 4 the kind: 0xF12B splits into code 0x12B and
        // kind 0xF000.
        const int word = file.headerVariableCode(i);
        const int code = word & 0x0FFF;
        const int kind = word & 0xF000;
        // The code becomes the row id, so only its first occurrence is written, whatever the kind
        // of a later one.
        if (!isListedHeaderCode(code, kind) || written.count(code) != 0)
            continue;
        XCValue value;
        file.getHeaderValue(i, value);
        if (code == 301 && value.getType() == XCValue::TypeDouble && headerRatioDivisor(file) == 0.0)
            continue; // a ratio without divisor has no value to show
        written.insert(code);
        if (!response.writeText("<row>")) {
            // Leaves the loop instead of returning, so that the file is still closed.
            going = false;
            break;
        }
        char id[64];
        std::snprintf(id, sizeof id, "<id>%d</id><size>-5</size>", code);
        response.writeText(id);
        response.writeText("<column><id>PROPERTY</id><text>");
        // For this kind the low byte of the code is a character, and a plus sign selects its own
        // text: 0xF12B ends in 0x2B, which is '+'.
        if (kind == 0xF000) {
            writeTableTextId(response, (code & 0xFF) == '+' ? 20301 : 20302);
        } else {
            const int textId = headerPropertyTextId(code);
            if (textId >= 0) {
                writeTableTextId(response, textId);
            } else {
                char text[16];
                std::snprintf(text, sizeof text, "%d", code);
                response.writeText("<textId>");
                response.writeText(text);
                response.writeText("</textId>");
            }
        }
        response.writeText("</text></column><column><id>VALUE</id><text>");
        if (value.getType() == XCValue::TypeWString) {
            XCString utf8;
            wideToUtf8(utf8, XCWString(value.getWString()));
            std::string shown(utf8.data() != nullptr ? utf8.data() : "");
            // Control characters are mostly not allowed in XML, so each becomes a question mark.
            // Going byte by byte is fine in UTF-8, whose multibyte sequences use only bytes from
            // 128 up; the unsigned cast keeps those from counting as negative and being replaced.
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 32)
                    c = '?';
            writeHeaderTextStr(response, shown.c_str());
        } else if (value.getType() == XCValue::TypeDouble) {
            writeHeaderValue(response, file, code, value.getDouble(), yearBase);
        }
        response.writeText("</text></column></row>");
    }
    file.close();
}

void XCXmlTableFileHeader::writeHeaderValue(XCHttpResponse& response, const XCStdFile& file, int code,
                                            double x, int yearBase) {
    char text[128];
    switch (code) {
    case 301: {
        const double ratio = scaleByHeaderRatio(file, x);
        // The power of ten comes from code 492 and is -1 if the file has none. A ratio of 1234
        // then shows as 123.4 with one decimal; an exponent of 2 gives 123400 with none.
        int exponent = -1;
        const int index = file.findHeaderVariable(492);
        if (index >= 0) {
            XCValue e;
            file.getHeaderValue(index, e);
            exponent = static_cast<int>(headerWhole(e.getDouble()));
        }
        writeHeaderTextValue(response, ratio * std::pow(10.0, exponent), exponent < 0 ? -exponent : 0);
        return;
    }
    case 302:
        // Stored in tenths and shown whole: 2300 gives 230.
        writeHeaderTextValue(response, x * 0.1, 0);
        return;
    case 304:
    case 325:
        // Below 100 the stored number is first subtracted from 100: 40 gives 60 * 0.1 = 6, while
        // 600 gives 60.
        writeHeaderTextValue(response, (x < 100 ? 100 - x : x) * 0.1, 0);
        return;
    case 307:
    case 981:
        writeHeaderTextValue(response, x, 0);
        return;
    case 308:
    case 309: {
        // From the lowest bit up: 6 bits of seconds, 6 of minutes, 5 of hours, 5 of day, 4 of
        // month and 6 of years since yearBase. 42270 is 10 * 4096 + 20 * 64 + 30 and shows as
        // [10:20:30].
        const uint32_t u = static_cast<uint32_t>(headerWhole(x));
        const int second = u & 0x3F, minute = (u >> 6) & 0x3F, hour = (u >> 12) & 0x1F;
        // 131072 is 2^17, the first date bit, so anything below it holds a time alone. With a base
        // of 2000, 483042590 shows as [05/03/2007 10:20:30].
        if (x < 131072)
            std::snprintf(text, sizeof text, "[%02d:%02d:%02d]", hour, minute, second);
        else
            std::snprintf(text, sizeof text, "[%02d/%02d/%04d %02d:%02d:%02d]", (u >> 17) & 0x1F,
                          (u >> 22) & 0xF, yearBase + static_cast<int>(u >> 26), hour, minute, second);
        writeHeaderTextStr(response, text);
        return;
    }
    case 310: {
        // A duration in seconds, whose hours are not wrapped at a day: 3725 gives [01:02:05] and
        // 90000 gives [25:00:00].
        const long long s = headerWhole(x);
        std::snprintf(text, sizeof text, "[%02lld:%02lld:%02lld]", s / 3600, s / 60 % 60, s % 60);
        writeHeaderTextStr(response, text);
        return;
    }
    case 323:
        writeTableTextId(response, x == 0 ? 33055 : 33056);
        return;
    case 324:
        // Numbers above 1 are shown as such, cut to a whole number; 0 has one text and what
        // remains another.
        if (x > 1) {
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(headerWhole(x)));
            writeHeaderTextStr(response, text);
        } else {
            writeTableTextId(response, x == 0 ? 33057 : 33058);
        }
        return;
    case 338:
    case 339:
    case 340:
    case 341:
    case 359:
    case 360:
    case 361:
    case 377:
    case 380:
    case 381:
        // Tenths again, but here the decimal is kept: 235 shows as 23.5.
        writeHeaderTextValue(response, x * 0.1, 1);
        return;
    case 353:
        // Three states: 0, 1 and one shared text for everything else.
        writeTableTextId(response, x == 0 ? 32171 : x == 1 ? 338 : 337);
        return;
    case 378:
    case 379:
    case 390:
    case 4047:
    case 4048:
        // Two states, where any number but 0 takes the second text.
        writeTableTextId(response, x == 0 ? 712 : 711);
        return;
    case 389:
        writeTableTextId(response, x == 0 ? 15143 : 15144);
        return;
    case 980: {
        XCString escaped;
        // The signal text can hold a ">" as in "UnbVL > 500", so it must be escaped before it goes
        // between tags.
        escapeXmlUtf8(escaped, XCString(headerSignalText(static_cast<int>(headerWhole(x))).c_str()));
        response.writeText("<textId>");
        response.writeString(escaped);
        response.writeText("</textId>");
        return;
    }
    case 4046: {
        static const int kTexts[] = {36030, 36031, 36036, 36037};
        // The value is checked to be whole and within 0 to 3 before it serves as an index, and NaN
        // fails these comparisons as well. So 2 gives 36036, while 1.5 or 7 gives 36038.
        writeTableTextId(response,
                         x >= 0 && x <= 3 && x == std::floor(x) ? kTexts[static_cast<int>(x)] : 36038);
        return;
    }
    default: {
        // Codes without a case of their own show as whole numbers. The buffer holds the markup
        // plus the longest "%f" text of a double, some 320 characters.
        char value[400];
        std::snprintf(value, sizeof value, "<textValue><value>%f</value><decimals>0</decimals></textValue>",
                      roundHalfUp(x, 0));
        response.writeText(value);
        return;
    }
    }
}

/*
 * Writes XML pieces and reads header values that several tables have in common. The writers that
 * take a table test its state first and send their fragments straight to the response, so a result
 * of 0 means that nothing was written. The rows of a month file come from building its path,
 * opening it and passing its name, version and record count to the row writer. The header
 * calculations share one lookup with defaults set by the caller. No state is kept between calls.
 */
#include "tables/TableRecordOperations.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>

#include "datafiles/XCEvaFile.h"
#include "datafiles/XCEveFile.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "foundation/text/FileLookup.h"
#include "foundation/text/TextEncoding.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "tables/XCXmlTable.h"

namespace {

// When the file lacks the variable, out keeps its old value, so callers store their default in it
// first: 1 for the numerator of the ratio, 10 for the divisor.
bool headerNumber(const XCStdFile& file, int identifier, double& out) {
    const int index = file.findHeaderVariable(identifier);
    if (index < 0)
        return false;
    XCValue value;
    file.getHeaderValue(index, value);
    out = value.getDouble();
    return true;
}

} // namespace

bool monthDataFilePath(const XCWString& device, const XCDateTime& month, const wchar_t* extension,
                       XCWString& out) {
    // The name becomes part of a path: it must not reach out of the data
    // folder.
    if (!isFolderBoundName(device))
        return false;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const XCWString folder = hooks != nullptr ? hooks->getDataPath() : XCWString();
    wchar_t path[1024];
    // No separator is put between folder and year, so the data path must end with one; without
    // hooks the path is relative. For the device Meter, March 2024 and eva, the part after the
    // folder is 2024/03/Meter 03-2024.eva. A path that does not fit the 1024 characters gives a
    // negative result, and out stays unchanged.
    if (std::swprintf(path, sizeof path / sizeof path[0], L"%ls%04d/%02d/%ls %02d-%04d.%ls", folder.data(),
                      month.getYear(), month.getMonth(), device.data(), month.getMonth(), month.getYear(),
                      extension) < 0)
        return false;
    out = XCWString(path);
    return true;
}

bool writeFileIdentificationRows(XCHttpResponse& response, const char* name, const char* version, int third,
                                 int fourth, int fifth) {
    const struct {
        int textId;
        const char* text;
        int number;
    } rows[] = {{32314, name, 0},
                {286, version, 0},
                {20296, nullptr, third},
                {20297, nullptr, fourth},
                {20298, nullptr, fifth}};
    for (const auto& row : rows) {
        if (!response.writeText("<row>"))
            return false;
        response.writeText("<id>0</id><size>-5</size><column><id>PROPERTY</id><text>");
        writeTableTextId(response, row.textId);
        response.writeText("</text></column><column><id>VALUE</id><text>");
        // A null text marks a row as numeric, so a null name or version would be written as the
        // number 0.
        if (row.text != nullptr) {
            writeEscapedTextStr(response, row.text);
        } else {
            char number[96];
            // The markup takes 60 characters and a 32-bit int at most 11, so the 96 bytes suffice.
            std::snprintf(number, sizeof number,
                          "<textValue><value>%d</value><decimals>0</decimals></textValue>", row.number);
            response.writeText(number);
        }
        response.writeText("</text></column></row>");
    }
    return true;
}

int writeEventFileProperties(XCXmlTable& table, XCHttpResponse& response, const char* deviceName,
                             const char* kind) {
    if (table.columns().empty())
        return 0;
    const XCDateTime date = table.findEarliestDataTime(false);
    if (!date.isValid())
        return 0;
    std::unique_ptr<XCTimedRecordFile> file;
    const wchar_t* extension = nullptr;
    if (std::strcmp(kind, "eva") == 0) {
        file.reset(new XCEvaFile());
        extension = L"eva";
    } else if (std::strcmp(kind, "eve") == 0 || std::strcmp(kind, "pof") == 0) {
        file.reset(new XCEveFile());
        // Both kinds are read by the same file class; the second letter tells them apart, v for
        // eve and o for pof.
        extension = kind[1] == 'v' ? L"eve" : L"pof";
    } else {
        return 0;
    }
    XCWString device, path;
    utf8ToWide(device, XCString(deviceName != nullptr ? deviceName : ""));
    if (!monthDataFilePath(device, date, extension, path) || !file->open(path, true))
        return 0;
    // The name, version and record count are read while the file is still open; it is closed after
    // the rows are out.
    writeFileIdentificationRows(response, file->getName(), file->getVersion(), 5, 2, file->recordCount());
    file->close();
    return 1;
}

bool isListedHeaderCode(int code, int typeBits) {
    if (typeBits == 0xF000) {
        // Just the low byte counts for these type bits, so 43 and 299 (256 + 43) are both listed.
        const int low = code & 0xFF;
        return low == 43 || low == 44;
    }
    static const int kUnlisted[][2] = {{300, 300}, {320, 322}, {367, 369}, {373, 375}, {393, 393},
                                       {426, 426}, {466, 466}, {475, 475}, {479, 480}, {492, 495}};
    for (const auto& range : kUnlisted)
        if (code >= range[0] && code <= range[1])
            return false;
    // Both ends of a range are included: 365 is listed, while 366 lies in no range and falls
    // through to false.
    static const int kListed[][2] = {
        {301, 319}, {323, 353}, {359, 365}, {370, 372}, {376, 381}, {386, 392},   {467, 474},   {476, 478},
        {481, 489}, {777, 777}, {816, 816}, {824, 824}, {980, 981}, {1034, 1034}, {4017, 4022}, {4046, 4048}};
    for (const auto& range : kListed)
        if (code >= range[0] && code <= range[1])
            return true;
    return false;
}

void unpackHeaderTime(double value, int year, HeaderDateTime& out) {
    // A value outside the 32 bits is no packed time: its bits are taken as
    // they wrap, never as an undefined conversion.
    const uint32_t u = value >= 0.0 && value < 4294967296.0 ? static_cast<uint32_t>(value) : 0u;
    out.day = 0;
    out.month = 0;
    out.year = year;
    out.hour = static_cast<int>((u >> 12) & 0xF);
    out.minute = static_cast<int>((u >> 6) & 0x3F);
    out.second = static_cast<int>(u & 0x3F);
}

double headerRatioDivisor(const XCStdFile& file) {
    double divisor = 10.0;
    // Variable 377 is looked up only when 317 is missing, and only its value is divided by ten. A
    // 317 of 5 gives 5, a 377 of 50 alone also gives 5, and with neither the preset 10 is returned
    // as it is.
    if (!headerNumber(file, 317, divisor) && headerNumber(file, 377, divisor))
        divisor /= 10.0;
    return divisor;
}

double scaleByHeaderRatio(const XCStdFile& file, double value) {
    double numerator = 1.0;
    headerNumber(file, 316, numerator);
    const double divisor = headerRatioDivisor(file);
    // A ratio with a zero divisor is no ratio: the value stays as stored.
    if (divisor == 0.0)
        return value;
    // With 316 at 200 and 317 at 5, a stored 3 becomes 3 × 200 / 5 = 120.
    return value * numerator / divisor;
}

int writeToolbarWithRecordDates(XCXmlTable& table, XCHttpResponse& response, LoggerDataRecordList& records,
                                const XCDateTime& previousTime, const XCDateTime& nextTime) {
    if ((table.getInfoFlags() & XCXmlTable::InfoToolbar) == 0)
        return 0;
    response.writeText("<toolbar>");
    table.writeBackButton(response, previousTime, table.getBegin(), nullptr);
    table.writeNextButton(response, nextTime, table.getBegin(), nullptr);
    // The first record is read only when the window holds one; an empty window falls back to the
    // table's begin.
    const XCDateTime shown =
        records.windowBegin() != records.windowEnd() ? records.windowBegin()->date : table.getBegin();
    table.writeGotoButton(response, shown, XCDateTime(), nullptr);
    response.writeText("</toolbar>");
    return 1;
}

int writeHarmonicsTableInfo(XCXmlTable& table, XCHttpResponse& response) {
    return writeInstantTableInfo(table, response, "HARMONIC", "<textId>IDS_32814</textId>");
}

int writeInstantTableInfo(XCXmlTable& table, XCHttpResponse& response, const char* id, const char* caption) {
    if ((table.getInfoFlags() & XCXmlTable::InfoTableInfo) == 0)
        return 0;
    writeTableInfoStart(response);
    char size[48];
    // The added 1 counts the leading header and keeps the divisor above zero when there are no
    // columns. The division drops fractions: two columns give 33, three give 25, and from 100
    // columns on the size is 0.
    std::snprintf(size, sizeof size, "<size>%d</size>", 100 / (static_cast<int>(table.columns().size()) + 1));
    response.writeText("<header><id>");
    response.writeText(id);
    response.writeText("</id>");
    response.writeText(size);
    response.writeText("<text>");
    // The caption is written unescaped because it may be an element itself, as in the harmonics
    // table; callers must pass well-formed markup.
    response.writeText(caption);
    response.writeText("</text><locked>T</locked><order>T</order></header>");
    table.writeHeaders(response, true);
    response.writeText("</tableInfo>");
    return 1;
}

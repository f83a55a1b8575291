// The file header table of a standard-records file device: the month
// file written by the independent writer (tests/peers/std_file.py), the
// table asked through the logger table builder, checked with xmllint.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/framework/XCDriverFileSTD.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"
#include "tables/XCXmlCreatorTable.h"
#include "tables/XCXmlTable.h"
#include "tables/TableTestSupport.h"

namespace {

// The header variable "HDR" (flag 21) and a plain one.
class FileHeaderVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(300, L"HDR", "header", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(21, -1);
        addVariable(301, L"AE", "energy", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1);
        return true;
    }
};

// A standard-records file device whose data begin in March 2024.
class FileHeaderDevice : public XCDriverFileSTD {
public:
    FileHeaderDevice(const wchar_t* name, const wchar_t* id) : XCDriverFileSTD(new FileHeaderVars()) {
        setName(name);
        setId(id);
        firstDataTime = XCDateTime(2024, 3, 10, 12, 0, 0, 0, 0);
        lastDataTime = XCDateTime(2024, 3, 20, 12, 0, 0, 0, 0);
        registerName();
    }
    const wchar_t* getType() const override { return L"FILESTD"; }
};

// Writes the March 2024 file of the device with these extra header
// variables (std_file.py's [code, value] pairs).
void writeFileHeaderStd(const ScratchFolder& data, const std::string& device, const std::string& header) {
    data.makeDirs("Data/2024/03");
    const std::string json = "{\"name\":\"DrvX&<\",\"version\":\"Alpha\",\"header\":[" + header +
                             "],\"records\":{\"codes\":[4409,301],\"rows\":[[" +
                             std::to_string((24u << 26) | (3u << 22) | (10u << 17) | (12u << 12)) + ",5]]}}";
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write",
                                        data.at("Data/2024/03/" + device + " 03-2024.std")},
                                       json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}

std::string fileHeaderAnswer(const wchar_t* variable, int info = 7) {
    XCXmlCreatorTable creator;
    if (!creator.addVariable(XCWString(variable), 0))
        return "<refused>";
    const std::vector<XCDateTime> none{XCDateTime()};
    creator.setPeriod(XCDateTime(), XCDateTime(), none, none, -1, info, XCString("WEEK"), nullptr);
    TableAnswerCapture out;
    if (!creator.writeXml(XCHttpRequestHeader(), out))
        return "<none>";
    const size_t at = out.body.find("\r\n\r\n");
    return at == std::string::npos ? out.body : out.body.substr(at + 4);
}

std::string fileHeaderValue(const std::string& xml, int id) {
    return xmlXpath(xml, "string(/table/row[id='" + std::to_string(id) + "']/column[id='VALUE']/text)");
}

} // namespace

TEST(FileHeaderTable, IdentificationThenEachListedCodeOnce) {
    ScratchFolder data;
    TableDataHooks hooks(data.path() + "/Data");
    FileHeaderDevice device(L"Meter <1> & 2", L"HF-ID");
    // Code 300 = 5: year base 1905. 301 = 2 with 316 = 1000 and 377 = 50:
    // 2 × 1000 / 5 = 400, shown × 10^-1 with one decimal. 302 twice: once.
    // 308: 12:32:59 on 3 April of year 1 after the base. 980 = 9: the
    // signal text. 324 = 12: the number. A text with a tab and markup.
    const unsigned stamp = (1u << 26) | (4u << 22) | (3u << 17) | (12u << 12) | (32u << 6) | 59u;
    writeFileHeaderStd(data, "Meter <1> & 2",
                       "[20780,5],[20790,900],[316,1000],[377,50],[301,2],[302,50],[302,70],[308," +
                           std::to_string(stamp) + "],[980,9],[324,12],[62507,\"A\\tB&<\"],[354,1]");

    // Asked by the device's id: the file is still the one of its name.
    const std::string xml = fileHeaderAnswer(L"HF-ID.HDR");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 30000).exitCode) << xml;
    EXPECT_EQ("TSTD", xmlXpath(xml, "string(/table/type)"));
    EXPECT_EQ("Meter <1> & 2", xmlXpath(xml, "string(/table/title/text/textParams/paramStr)"));
    EXPECT_EQ("0", xmlXpath(xml, "count(/table/toolbar)"));
    // Five identification rows, then in file order 310, 316, 377, 301, 302,
    // 308, 980, 324 and the text (300 and 354 are not listed).
    EXPECT_EQ("5", xmlXpath(xml, "count(/table/row[id='0'])"));
    EXPECT_EQ("DrvX&<", xmlXpath(xml, "string(/table/row[1]/column[id='VALUE']/text/textStr)"));
    EXPECT_EQ("12", xmlXpath(xml, "string(/table/row[3]/column[id='VALUE']/text/textValue/value)"));
    EXPECT_EQ("1", xmlXpath(xml, "string(/table/row[5]/column[id='VALUE']/text/textValue/value)"));
    EXPECT_EQ("14", xmlXpath(xml, "count(/table/row)")) << xml;
    EXPECT_EQ("310", xmlXpath(xml, "string(/table/row[6]/id)"));
    EXPECT_EQ("[00:15:00]", fileHeaderValue(xml, 310));
    EXPECT_EQ("1", xmlXpath(xml, "count(/table/row[id='302'])"));
    EXPECT_EQ("40.000000",
              xmlXpath(xml, "string(/table/row[id='301']/column[id='VALUE']/text/textValue/value)"));
    EXPECT_EQ("IDS_20175", xmlXpath(xml, "string(/table/row[id='301']/column[id='PROPERTY']/text/textId)"));
    EXPECT_EQ("[03/04/1906 12:32:59]", fileHeaderValue(xml, 308));
    EXPECT_EQ("NO SIGNAL VL1, UnbVL > 500", fileHeaderValue(xml, 980));
    EXPECT_EQ("12", fileHeaderValue(xml, 324));
    EXPECT_EQ("A?B&<", fileHeaderValue(xml, 0x42B)) << xml;

    // Only the parts the info flags ask for.
    const std::string values = fileHeaderAnswer(L"HF-ID.HDR", 1);
    EXPECT_EQ("0", xmlXpath(values, "count(/table/title) + count(/table/tableInfo)"));
    EXPECT_EQ("14", xmlXpath(values, "count(/table/row)"));
}

TEST(FileHeaderTable, MissingFilesAndDivisorsAndMixedKinds) {
    ScratchFolder data;
    TableDataHooks hooks(data.path() + "/Data");
    FileHeaderDevice device(L"Meter 3", L"HF3");
    // No month file: title and table information only.
    const std::string nothing = fileHeaderAnswer(L"Meter 3.HDR");
    EXPECT_EQ("1", xmlXpath(nothing, "count(/table/title)"));
    EXPECT_EQ("2", xmlXpath(nothing, "count(/table/tableInfo/header)"));
    EXPECT_EQ("0", xmlXpath(nothing, "count(/table/row)"));

    // A ratio with a zero divisor has no row; code 300 = 120 keeps the base
    // year 2000.
    const unsigned stamp = (3u << 26) | (4u << 22) | (3u << 17) | (1u << 12);
    writeFileHeaderStd(data, "Meter 3",
                       "[20780,120],[316,1000],[317,0],[301,2],[309," + std::to_string(stamp) + "]");
    const std::string xml = fileHeaderAnswer(L"Meter 3.HDR");
    ASSERT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml, 30000).exitCode) << xml;
    EXPECT_EQ("0", xmlXpath(xml, "count(/table/row[id='301'])")) << xml;
    EXPECT_EQ("[03/04/2003 01:00:00]", fileHeaderValue(xml, 309));

    // A header and a standard variable never share a table.
    XCXmlCreatorTable mixed;
    EXPECT_TRUE(mixed.addVariable(XCWString(L"Meter 3.HDR"), 0));
    EXPECT_FALSE(mixed.addVariable(XCWString(L"Meter 3.AE"), 0));
    EXPECT_EQ(1u, mixed.getTable()->columns().size());
}

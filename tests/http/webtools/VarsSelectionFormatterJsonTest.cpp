// The client's JSON form of a variable selection dialog as a model's
// builder writes it.

#include <gtest/gtest.h>

#include <string>

#include "../../drivers/generic/GmodbusTestSupport.h"
#include "../../graphs/GraphTestHooks.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionJson.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "support/RunProgram.h"

namespace {

// The JSON form of the document, converted for a request of a user who
// sees every device (access control off).
std::string varsSelectionJsonOf(const char* xml) {
    XmlDocument document;
    EXPECT_TRUE(document.parse(xml)) << xml;
    XCString text;
    GraphTestHooks hooks;
    const std::string get = "GET /services/devices/varsSelection.json HTTP/1.1\r\nHost: x\r\n\r\n";
    XCHttpRequestHeader head;
    EXPECT_TRUE(head.parse(get.c_str(), static_cast<int32_t>(get.size())));
    XCSocket unused;
    XCHttpResponse response(unused);
    XCProcessHttpRequest request;
    EXPECT_EQ(200, request.prepare(head, response, XCString("varsSelection.json"), nullptr));
    XCWebToolsResponseFormatterVarsSelectionJson formatter(request);
    if (!formatter.convertDocument(document.getRoot(), text))
        return "(refused)";
    return std::string(text.data());
}

} // namespace

TEST(VarsSelectionJson, SheetsBecomeTabsWithTheirBoxesAndEnabledChecks) {
    // Two sheets; the first holds a box with two checks side by side and a
    // disabled one below them, the second a check outside any box.
    const std::string json = varsSelectionJsonOf(
        "<varsSelection><tab>"
        "<sheet><text><textId>IDS_00100</textId></text><box><text><textStr>Voltages</textStr></text>"
        "<vertical><horizontal><check><id>M.V1</id></check><check><id>M.V2</id></check></horizontal>"
        "<check><id>M.V3</id><enabled>F</enabled></check></vertical></box></sheet>"
        "<sheet><text><textStr>Energy</textStr></text><gap/><check><id>M.EA</id></check></sheet>"
        "</tab></varsSelection>");
    EXPECT_EQ("{\"varsSelection\": {\"tab\": ["
              "{\"text\": {\"textId\": {\"order\": \"0\",\"val\": \"IDS_00100\"}},\"box\": [{\"text\": "
              "{\"textStr\": {\"order\": \"0\",\"val\": \"Voltages\"}},\"hide\": false,\"check\": ["
              "{\"id\": \"M.V1\",\"horizontal\": 1,\"vertical\": 1},"
              "{\"id\": \"M.V2\",\"horizontal\": 1,\"vertical\": 2}]}]},"
              "{\"text\": {\"textStr\": {\"order\": \"0\",\"val\": \"Energy\"}},\"box\": [{\"check\": ["
              "{\"id\": \"M.EA\",\"horizontal\": 0,\"vertical\": 0}]}]}]}}",
              json);
    EXPECT_EQ(0,
              runProgram({"/usr/bin/jq", "-e", ".varsSelection.tab[0].box[0].check[1].vertical == 2"}, json)
                  .exitCode);
}

TEST(VarsSelectionJson, ABoxOutsideTabsAndItsMultiChecks) {
    // Every multi-check of a box is an object of its own, with its own text
    // and checks: one shared object would repeat "text" and "check".
    const std::string json = varsSelectionJsonOf(
        "<varsSelection><box><hide>T</hide><multiCheck><text><textStr>All</textStr></text>"
        "<check>M.A</check><check>M.B</check></multiCheck>"
        "<multiCheck><enabled>F</enabled><check>M.C</check></multiCheck>"
        "<multiCheck><text><textStr>Two</textStr></text><check>M.D</check></multiCheck></box></"
        "varsSelection>");
    EXPECT_EQ(0, runProgram({"/usr/bin/jq", "-e",
                             ".varsSelection.tab[0].box[0].hide == true and "
                             "(.varsSelection.tab[0].box[0].multiCheck | length == 2) and "
                             "(.varsSelection.tab[0].box[0].multiCheck[0].check == [\"M.A\", \"M.B\"]) and "
                             "(.varsSelection.tab[0].box[0].multiCheck[0].text.textStr == \"All\") and "
                             "(.varsSelection.tab[0].box[0].multiCheck[1].check == [\"M.D\"]) and "
                             "(.varsSelection.tab[0].box[0].multiCheck[1].text.textStr == \"Two\")"},
                            json)
                     .exitCode)
        << json;
    EXPECT_EQ(std::string::npos, json.find("M.C"));
}

TEST(VarsSelectionJson, OnlyASelectionDocumentIsConverted) {
    EXPECT_EQ("(refused)", varsSelectionJsonOf("<view><check><id>M.V</id></check></view>"));
}

TEST(VarsSelectionJson, AChecksTextIsItsVariablesDescription) {
    // The device "Meter" with V1 named "Volts <1>"; a check of a variable
    // or a device that does not exist has no text.
    std::unique_ptr<XCDriverDeviceGMODBUS> meter =
        gmodbustest::loadDevice(gmodbustest::deviceXml(gmodbustest::variableXml({{"id", "V1"},
                                                                                 {"name", "Volts &lt;1&gt;"},
                                                                                 {"type", "NUMERIC"},
                                                                                 {"registers", "1"},
                                                                                 {"initAddress", "20"}}) +
                                                       gmodbustest::registerVariable("V2", 21, 1)));
    ASSERT_TRUE(meter != nullptr);
    meter->registerName();
    const std::string json = varsSelectionJsonOf(
        "<varsSelection><box><check><id>Meter.V1</id></check><check><id>Meter.NOPE</id></check>"
        "<check><id>Nobody.V1</id></check><check><id>V1</id></check></box></varsSelection>");
    EXPECT_EQ("[{\"textStr\":{\"order\":\"0\",\"val\":\"Volts <1>\"}},null,null,null]\n",
              runProgram({"/usr/bin/jq", "-c", "[.varsSelection.tab[0].box[0].check[].text]"}, json).output)
        << json;
}

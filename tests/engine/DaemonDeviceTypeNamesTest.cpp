// The words the running daemon names a device's type by, in every answer
// that names it (the user's devices list, the device information, the
// status tree in both its views, the status table and the box's list of
// types, in XML and JSON), on an English and on a Spanish box: the shipped
// program file names the types by text ids, which each box shows in its
// language; a program file that names a type in words is shown as it is
// written, in every language. Asked with curl, read with xmllint and jq.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"

namespace {

// One answer that names the devices' types, and how to read the words it
// names a device's type by: an XPath for an XML answer, a jq filter for a
// JSON one (".json" in its request), in which %N stands for the device's
// name and %T for its type.
struct TypeNamingAnswer {
    const char* request;
    const char* read;
    bool json() const { return std::string(request).find(".json") != std::string::npos; }
};

const TypeNamingAnswer kTypeNamingAnswers[] = {
    {"user/deviceInfo.xml?id=Meter&id=MeterLine", "string(/devices/device[id='%N']/typeDescription)"},
    {"user/deviceInfo.json?id=Meter&id=MeterLine",
     ".devices.device[] | select(.id==\"%N\") | .typeDescription"},
    {"devices/deviceInfo.xml?id=Meter&id=MeterLine", "string(/devices/device[name='%N']/typeDescription)"},
    {"devices/deviceInfo.json?id=Meter&id=MeterLine",
     ".devices.device[] | select(.name==\"%N\") | .typeDescription"},
    {"devices/statusTree.xml", "string(/statusTree/devices/device[name='%N']/typeDescription)"},
    {"devices/statusTree.xml",
     "string(/statusTree/devices/device[name='%N']/info/text[textId='IDS_00356']/textStr[2])"},
    {"devices/statusTree.json", ".statusTree.devices.device[] | select(.name==\"%N\") | .typeDescription"},
    {"devices/statusTree.xml?type=BYDRIVER",
     "string(/statusTree/devices/device[id='NODE_BYDRIVER_%T']/name)"},
    {"devices/statusTree.json?type=BYDRIVER",
     ".statusTree.devices.device[] | select(.id==\"NODE_BYDRIVER_%T\") | .typeDescription"},
    {"devices/statusTable.xml", "string(/table/row[id='%N']/column[id='TYPE']/text/textStr)"},
    {"devices/statusTable.json",
     ".table.row[] | select(.id==\"%N\") | .column[] | select(.id==\"TYPE\") | .text.textStr"},
    {"html5Api/information.json", ".systemInformation.devices.device[] | select(.type==\"%T\") | .name"},
};

// The application's devices: a Modbus/TCP line (nothing answers on its
// port: the names do not wait for a reading) and a Generic Modbus meter on it.
struct TypeNamedDevice {
    const char* name;
    const char* type;
};
const TypeNamedDevice kTypeNamesLine = {"MeterLine", "COM_MBTCP"};
const TypeNamedDevice kTypeNamesMeter = {"Meter", "GMODBUS"};

const char kTypeNamesApplication[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<main><information><program>Telvaro"
    "</program><version>4.29.0</version></information><commSystem><device><id>L1</id><driver>COM_MBTCP"
    "</driver><name>MeterLine</name><address>127.0.0.1</address><socket>9</socket><childDevices>"
    "<childDevice><id>M1</id><driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables><variable>"
    "<id>V</id><type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress><functionCode>3"
    "</functionCode><wr>READ</wr><varCode>1</varCode></variable></variables></childDevice></childDevices>"
    "</device></commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>\n";

std::string typeNamesFor(std::string text, const TypeNamedDevice& device) {
    for (const auto& part :
         {std::make_pair(std::string("%N"), device.name), std::make_pair(std::string("%T"), device.type)})
        for (size_t at = text.find(part.first); at != std::string::npos; at = text.find(part.first, at))
            text.replace(at, part.first.size(), part.second);
    return text;
}

// The words each answer names the device's type by, one line per answer
// (the application has no users: every request is answered).
std::string typeNamesShown(const DaemonFixture& d, const TypeNamedDevice& device) {
    std::string out;
    for (const TypeNamingAnswer& answer : kTypeNamingAnswers) {
        const HttpAnswer got =
            curlAnswer({"--max-time", "60", "--compressed"},
                       "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + answer.request);
        std::string words;
        if (got.status != 200) {
            words = "(status " + std::to_string(got.status) + ")";
        } else if (answer.json()) {
            const ProgramResult r =
                runProgram({"/usr/bin/jq", "-r", typeNamesFor(answer.read, device)}, got.body);
            words = r.exitCode == 0 ? r.output : "(jq " + std::to_string(r.exitCode) + ")";
            while (!words.empty() && words.back() == '\n')
                words.pop_back();
        } else {
            words = xmlXpath(got.body, typeNamesFor(answer.read, device));
        }
        out += std::string(answer.request) + " " + typeNamesFor(answer.read, device) + ": " + words + "\n";
    }
    return out;
}

// What typeNamesShown gives when every answer names the type by words.
std::string typeNamesEverywhere(const TypeNamedDevice& device, const std::string& words) {
    std::string out;
    for (const TypeNamingAnswer& answer : kTypeNamingAnswers)
        out += std::string(answer.request) + " " + typeNamesFor(answer.read, device) + ": " + words + "\n";
    return out;
}

} // namespace

TEST(DaemonDeviceTypeNames, EveryAnswerNamesATypeInTheBoxsLanguage) {
    // The program file of an installation that names its types in words:
    // the English words the package's file once held, and its own.
    const std::string ownWords =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<program><base><name>Telvaro</name>"
        "<code>00000000</code></base><drivers><driver><id>COM_MBTCP</id><name>Modbus/TCP line</name></driver>"
        "<driver><id>GMODBUS</id><name>Contador &amp; planta</name></driver></drivers></program>\n";
    const struct {
        const char* language;
        const char* program; // null: the shipped program file
        const char* line;
        const char* meter;
    } cases[] = {
        {"en", nullptr, "Modbus/TCP line", "Generic Modbus"},
        {"es", nullptr, "L\u00ednea Modbus/TCP", "Modbus gen\u00e9rico"},
        {"es", ownWords.c_str(), "Modbus/TCP line", "Contador & planta"},
        {"en", ownWords.c_str(), "Modbus/TCP line", "Contador & planta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) +
                     (c.program ? ", the program file in words" : ", the shipped file"));
        DaemonFixture d;
        d.useLanguage(c.language);
        d.root().write("mnt/f1/Cfg/default.xcfg", kTypeNamesApplication);
        if (c.program != nullptr)
            d.root().write("usr/share/telvaro/program.xcfg", c.program);
        const pid_t pid = d.startServing();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(typeNamesEverywhere(kTypeNamesLine, c.line), typeNamesShown(d, kTypeNamesLine));
        EXPECT_EQ(typeNamesEverywhere(kTypeNamesMeter, c.meter), typeNamesShown(d, kTypeNamesMeter));
        EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    }
}

// The central server of the chain example shows a building's records as
// the building shows them: a mirrored variable's table keeps the decimals
// the building gives it (its display set-up's, which may differ from the
// value's own). The building's records are written beforehand by the
// independent writer; the central copies them.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/MidMonthClock.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The building's meter with VL1 and SP stored every 900 s under codes 1
// and 2, both values of two decimals; the building's display set-up shows
// SP without decimals, and VL1 with the three its model shows.
void centralRecordsChangeBuilding(const DaemonFixture& b) {
    std::string config = b.root().read("mnt/f1/Cfg/default.xcfg");
    centralReplace(config, "<name>Meter</name><stNum>1</stNum>",
                   "<name>Meter</name><stNum>1</stNum><savePeriod>900</savePeriod>");
    centralReplace(config, "<initAddress>0</initAddress><functionCode>3</functionCode></variable>",
                   "<initAddress>0</initAddress><functionCode>3</functionCode><precision>2</precision>"
                   "<save>T</save><varCode>1</varCode></variable>");
    centralReplace(config, "<initAddress>10</initAddress><functionCode>3</functionCode>",
                   "<initAddress>10</initAddress><functionCode>3</functionCode><precision>2</precision>"
                   "<save>T</save><varCode>2</varCode>");
    centralReplace(config, "<unitSetups/>",
                   "<unitSetups><unitSetup><driverId>DemoMeter</driverId><unit><name>SP</name>"
                   "<decimals>0</decimals></unit></unitSetup></unitSetups>");
    b.root().write("mnt/f1/Cfg/default.xcfg", config);
}

// Stores the meter's records at the times (VL1 230.654 + k, SP 17.6 + k)
// in their month files by the independent writer.
void centralRecordsStore(const DaemonFixture& b, const std::vector<XCDateTime>& times) {
    std::map<std::string, std::string> months;
    for (size_t k = 0; k < times.size(); ++k) {
        char file[96];
        std::snprintf(file, sizeof file, "mnt/f1/Data/%04d/%02d/Meter %02d-%04d.std", times[k].getYear(),
                      times[k].getMonth(), times[k].getMonth(), times[k].getYear());
        char record[128];
        std::snprintf(record, sizeof record, "[%lld,[[1,%.3f],[2,%.3f]]]",
                      static_cast<long long>(times[k].toUnixTime()), 230.654 + static_cast<double>(k),
                      17.6 + static_cast<double>(k));
        std::string& records = months[file];
        records += (records.empty() ? "" : ",") + std::string(record);
    }
    for (const auto& month : months) {
        b.root().write(month.first, "");
        const ProgramResult written =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", b.at(month.first)},
                       "{\"period\": 900, \"name\": \"Meter\", \"records\": [" + month.second + "]}");
        EXPECT_EQ(written.exitCode, 0) << written.output;
    }
}

// The shown values of a table, each with its decimals ("230.654000/3"), in
// the order the answer gives them, from its XML or JSON form.
std::vector<std::string> centralShownValues(const std::string& body, bool json) {
    const std::regex shown(json ? "\"textValue\": \\{\"decimals\": \"(-?[0-9]+)\",(?:\"rightPadding\": "
                                  "\"-?[0-9]+\",)?\"value\": \"([-0-9.]+)\""
                                : "<textValue><value>([-0-9.]+)</value><decimals>(-?[0-9]+)</decimals>");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), shown); it != std::sregex_iterator(); ++it)
        out.push_back(json ? (*it)[2].str() + "/" + (*it)[1].str() : (*it)[1].str() + "/" + (*it)[2].str());
    return out;
}

} // namespace

TEST(DaemonCentralRecords, AMirroredVariablesTableKeepsTheDecimalsItsBuildingShows) {
    CentralChain chain;
    chain.building.runOnClock(kMidMonthClock);
    chain.central.runOnClock(kMidMonthClock);
    XCDateTime last = chain.building.clockNow();
    last.truncateToPeriod(XCTimeSpan(0, 1, 0, 0, 0, 0));
    last -= XCTimeSpan(0, 2, 0, 0, 0, 0);
    const XCDateTime first = last - XCTimeSpan(0, 3, 0, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = first; !(last < t); t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    chain.changeBuilding = [&](const DaemonFixture& b) {
        centralRecordsChangeBuilding(b);
        centralRecordsStore(b, times);
    };
    ASSERT_TRUE(chain.start());
    // A row is dated by the start of its period: the first record's row
    // begins a period before it.
    const std::string span = "&begin=" + formatDateTimeCompactStd(first - XCTimeSpan(0, 0, 15, 0, 0, 0)) +
                             "&end=" + formatDateTimeCompactStd(last + XCTimeSpan(0, 0, 15, 0, 0, 0));
    for (const bool json : {false, true}) {
        const std::string form = json ? "logger/table.json?" : "logger/table.xml?";
        for (const std::string variable : {"VL1", "SP"}) {
            SCOPED_TRACE(form + variable);
            const CentralAnswer there =
                centralRequest(chain.building, "demo:demo", "GET", form + "var=Meter." + variable + span);
            ASSERT_EQ(there.status, 200) << there.body;
            const std::vector<std::string> expected = centralShownValues(there.body, json);
            ASSERT_GE(expected.size(), times.size()) << there.body;
            std::printf("%s%s on the building: %s ...\n", form.c_str(), variable.c_str(),
                        expected[0].c_str());
            CentralAnswer here;
            std::vector<std::string> shown;
            EXPECT_TRUE(waitUntil(
                [&] {
                    here = centralRequest(chain.central, "demo:demo", "GET",
                                          form + "var=SiteA.Meter." + variable + span);
                    shown = centralShownValues(here.body, json);
                    return here.status == 200 && shown.size() >= expected.size();
                },
                120000))
                << here.status << " " << here.body;
            EXPECT_EQ(shown, expected) << here.body;
        }
    }
    // A central over this one is given the same decimals.
    const CentralAnswer info =
        centralRequest(chain.central, "demo:demo", "GET", "user/varInfo.xml?mode=raw&var=SiteA.Meter.SP");
    EXPECT_NE(info.body.find("<decimals>2</decimals><displayDecimals>0</displayDecimals>"), std::string::npos)
        << info.body;
    EXPECT_EQ(chain.central.stop(chain.centralPid), 0);
    EXPECT_EQ(chain.building.stop(chain.buildingPid), 0);
}

// The requests of the central server of the chain example that list a
// device's variables, values or information by its id (user/deviceInfo,
// user/varInfo, user/values and html5Api/values, the device information
// and state): a device of the building, asked by its mirrored name or by
// the id of the central's tree, is listed alone, as the building lists it;
// the building's own driver with its own variables; and an id under the
// building's name that names none of its devices is answered as an id
// nobody has.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// The names of the variables an answer lists, read as its request's form
// writes them.
std::set<std::string> listedNames(const std::string& request, const std::string& body) {
    std::string text = body;
    const char* pattern = "<id>([^<]*)</id>";
    if (request.rfind("user/deviceInfo.xml", 0) == 0) {
        pattern = "<var>([^<]*)</var>";
    } else if (request.rfind("user/deviceInfo.json", 0) == 0) {
        // The "var" member: an array of names, or one name.
        std::smatch member;
        text = std::regex_search(body, member, std::regex("\"var\": (\\[[^\\]]*\\]|\"[^\"]*\")"))
                   ? member[1].str()
                   : std::string();
        pattern = "\"([^\"]*)\"";
    } else if (request.rfind("user/varInfo.xml", 0) == 0) {
        pattern = "<idEx>([^<]*)</idEx>";
    } else if (request.find(".json") != std::string::npos) {
        pattern = "\"id\": \"([^\"]*)\"";
    }
    std::set<std::string> out;
    const std::regex one(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), one), end; it != end; ++it)
        out.insert((*it)[1].str());
    return out;
}

std::string listingFill(std::string request, const std::string& device) {
    const size_t at = request.find("{D}");
    return at == std::string::npos ? request : request.replace(at, 3, device);
}

} // namespace

TEST(DaemonCentralListing, AMirroredDeviceIsListedAloneAsItsBuildingListsItAndAnUnknownOneAsNobodys) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& a = chain.central;
    DaemonFixture& b = chain.building;
    // Once the central has read the building's devices, their information
    // and the meter's values.
    ASSERT_TRUE(waitUntil(
        [&] {
            const CentralAnswer info =
                centralRequest(a, "op:op", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter");
            const std::string value =
                centralRequest(a, "op:op", "GET", "user/values.xml?var=SiteA.Meter.VL1").body;
            return info.status == 200 && info.body.find("\"views\"") != std::string::npos &&
                   value.find("<value>") != std::string::npos && value.find("<value>-") == std::string::npos;
        },
        DaemonFixture::kChainMs))
        << a.stderrText();

    // The meter as the building itself lists it, under the central's name
    // of the building.
    const CentralAnswer own = centralRequest(b, "demo:demo", "GET", "user/deviceInfo.xml?id=Meter");
    ASSERT_EQ(own.status, 200) << own.body;
    std::set<std::string> meter;
    for (const std::string& name : listedNames("user/deviceInfo.xml", own.body))
        meter.insert("SiteA." + name);
    ASSERT_FALSE(meter.empty()) << own.body;
    std::smatch typed;
    ASSERT_TRUE(std::regex_search(own.body, typed,
                                  std::regex("<type>[^<]*</type><typeDescription>[^<]*"
                                             "</typeDescription>")))
        << own.body;
    const std::string meterType = typed[0].str();

    const std::vector<std::string> forms = {"user/deviceInfo.xml?id=", "user/deviceInfo.json?id=",
                                            "user/values.xml?id=", "html5Api/values.json?id="};
    const struct {
        const char* asked;
        const char* name;
    } devices[] = {{"SiteA.Meter", "SiteA.Meter"},
                   {"SiteA.DemoMeter", "SiteA.Meter"},
                   {"SiteA.Relay", "SiteA.Relay"},
                   {"SiteA.B1", "SiteA.Relay"},
                   {"SiteA", "SiteA"}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.asked);
        const std::string name(device.name);
        // What the variable information lists of the device: its own
        // variables, the building's for the meter.
        const CentralAnswer described =
            centralRequest(a, "op:op", "GET", "user/varInfo.xml?id=" + std::string(device.asked));
        ASSERT_EQ(described.status, 200) << described.body;
        const std::set<std::string> variables = listedNames("user/varInfo.xml", described.body);
        EXPECT_FALSE(variables.empty()) << described.body;
        for (const std::string& variable : variables)
            EXPECT_EQ(variable.rfind(name + ".", 0), 0u) << variable;
        if (name == "SiteA.Meter") {
            EXPECT_EQ(variables, meter);
        }
        for (const std::string& form : forms) {
            SCOPED_TRACE(form);
            const CentralAnswer listed = centralRequest(a, "op:op", "GET", form + device.asked);
            EXPECT_EQ(listed.status, 200) << listed.body;
            EXPECT_EQ(listedNames(form, listed.body), variables) << listed.body.substr(0, 3000);
            if (form == "user/deviceInfo.xml?id=") {
                EXPECT_NE(listed.body.find("<device><id>" + name + "</id>"), std::string::npos)
                    << listed.body;
                if (name == "SiteA.Meter") {
                    EXPECT_NE(listed.body.find(meterType), std::string::npos) << listed.body;
                }
            }
        }
    }

    // A device the building does not have, by every form of a device's
    // listing, is answered as one no configuration has.
    const std::vector<std::string> unknown = {
        "user/deviceInfo.xml?id={D}",       "user/deviceInfo.json?id={D}",
        "user/varInfo.xml?id={D}",          "user/values.xml?id={D}",
        "html5Api/values.json?id={D}",      "devices/deviceInfo.xml?id={D}",
        "html5Api/devicesInfo.json?id={D}", "devices/deviceState.xml?id={D}",
        "html5Api/deviceState.json?id={D}", "user/values.xml?var={D}.VL1",
        "html5Api/values.json?var={D}.VL1"};
    for (const std::string& form : unknown) {
        SCOPED_TRACE(form);
        const CentralAnswer nobodys = centralRequest(a, "op:op", "GET", listingFill(form, "NoSuchMeter"));
        const CentralAnswer mirrored =
            centralRequest(a, "op:op", "GET", listingFill(form, "SiteA.NoSuchMeter"));
        if (form.find("?id=") != std::string::npos) {
            EXPECT_EQ(nobodys.status, 404) << nobodys.body;
        }
        EXPECT_EQ(mirrored.status, nobodys.status) << mirrored.body;
        std::string expected = nobodys.body;
        const size_t named = expected.find("'NoSuchMeter'");
        if (named != std::string::npos)
            expected.replace(named, 13, "'SiteA.NoSuchMeter'");
        EXPECT_SAME_TEXT(expected, mirrored.body);
    }
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

/*
 * Applies unit entries to a newly created ROPOD driver and compares the display factor and
 * decimals of chosen variables with expected pairs. The driver comes from the model registry,
 * apply() wraps the entries in a document and hands its root to applyUnits(), and format() reads
 * the outcome back by variable code. Variables that must not change are compared with their own
 * formats read beforehand, so the order is create, read, apply, compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// The ROPOD unit set-up: each entry of the application's unit set-up sets
// the display formats of its variables with their maxima and minima (or
// their harmonic maxima), and nothing else.

namespace {

class RopodUnits : public ::testing::Test {
protected:
    void SetUp() override {
        const DriverTypeRegistration* type = modelRegistry().byName("ROPOD");
        ASSERT_TRUE(type && type->device.create);
        // The fixture owns the driver, and reset() destroys the previous one when SetUp() runs
        // again. The cast has no run-time check: it relies on this registration creating an
        // XCDriverDeviceROPOD.
        driver.reset(static_cast<XCDriverDeviceROPOD*>(type->device.create(type->device.variant)));
    }
    // A missing code records a failure and gives (-1, -1), so the remaining codes of a case are
    // still compared.
    std::pair<int, int> format(uint32_t code) {
        XCVSVariable* v = driver->findVariableByCode(code);
        EXPECT_NE(nullptr, v) << code;
        return v ? std::make_pair(v->getDisplayUnitsFactor(), v->getDisplayDecimals())
                 : std::make_pair(-1, -1);
    }
    // Applies a unit set-up of the entries ("<unit>...</unit>" elements).
    void apply(const std::string& units) {
        XmlDocument doc;
        ASSERT_TRUE(doc.parse(("<units>" + units + "</units>").c_str()));
        driver->applyUnits(doc.getRoot());
    }
    std::unique_ptr<XCDriverDeviceROPOD> driver;
};

TEST_F(RopodUnits, EntriesSetTheirVariablesAndPartners) {
    struct Case {
        const char* entry;
        std::vector<uint32_t> changed; // take (factor, decimals)
        // The format expected in the driver, not the entry's own numbers: "D" is given factor 3
        // and its variables must still show 0.
        int factor, decimals;
        std::vector<uint32_t> kept; // keep their own formats
    };
    // The codes pair up by fixed offsets: V lists 6 with its maximum 73 (6 + 67) and its minimum
    // 140 (6 + 134), and the fundamental 207 with its maximum 339 (207 + 132).
    const Case cases[] = {
        {"<unit><name>V</name><factor>3</factor><decimals>4</decimals></unit>",
         {0, 3, 4, 6, 67, 73, 134, 140},
         3,
         4,
         {7, 201, 62}},
        // The fundamentals take the decimals alone, with their maxima.
        {"<unit><name>V</name><factor>3</factor><decimals>4</decimals></unit>",
         {207, 209, 339, 341},
         0,
         4,
         {267}},
        {"<unit><name>V</name><decimals>4</decimals></unit>", {0, 73}, 0, 4, {}},
        {"<unit><name>A</name><factor>-3</factor><decimals>1</decimals></unit>",
         {7, 10, 60, 61, 74, 128, 195},
         -3,
         1,
         {11, 62}},
        {"<unit><name>A</name><factor>-3</factor><decimals>1</decimals></unit>", {267, 401}, 0, 1, {207}},
        // "D" takes no factor; distortions go with their maxima only.
        {"<unit><name>D</name><factor>3</factor><decimals>3</decimals></unit>",
         {201, 206, 333, 338},
         0,
         3,
         {207}},
        {"<unit><name>HZ</name><decimals>3</decimals></unit>", {59, 126, 193}, 0, 3, {60}},
        {"<unit><name>AP-VA</name><factor>6</factor><decimals>1</decimals></unit>",
         {11, 14, 15, 18, 35, 42, 78, 109, 145, 176},
         6,
         1,
         {19, 43}},
        {"<unit><name>CP-IP</name><factor>6</factor><decimals>1</decimals></unit>",
         {19, 26, 43, 50, 86, 117, 153, 184},
         6,
         1,
         {18, 27}},
        {"<unit><name>ARM</name><factor>6</factor><decimals>3</decimals></unit>",
         {210, 266, 270, 326, 342, 398, 402, 458},
         0,
         3,
         {207, 267, 339, 399, 327}},
        {"<unit><name>COS</name><decimals>3</decimals></unit>", {27, 30, 51, 54, 94, 188}, 0, 3, {31, 55}},
        {"<unit><name>PF</name><decimals>3</decimals></unit>", {31, 34, 55, 58, 98, 192}, 0, 3, {27}},
        // The energy counters alone: their readings keep their formats.
        {"<unit><name>AE</name><factor>6</factor><decimals>2</decimals></unit>",
         {493, 496, 497, 500},
         6,
         2,
         {494, 495, 501, 509, 516}},
        {"<unit><name>CE-IE</name><factor>6</factor><decimals>2</decimals></unit>",
         {494, 495, 498, 499},
         6,
         2,
         {493, 502, 503}},
        {"<unit><name>AI</name><factor>3</factor><decimals>1</decimals></unit>", {62, 129, 196}, 0, 1, {61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case needs a driver with default formats. Without this call the V entry that has
        // decimals alone would find the factor 3 left by the first case, where 0 is expected.
        SetUp();
        std::vector<std::pair<int, int>> before;
        for (uint32_t code : c.kept)
            before.push_back(format(code));
        apply(c.entry);
        for (uint32_t code : c.changed)
            EXPECT_EQ(std::make_pair(c.factor, c.decimals), format(code)) << code;
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(before[i], format(c.kept[i])) << c.kept[i];
    }
}

TEST_F(RopodUnits, AnEmptySetupChangesNothing) {
    std::vector<std::pair<int, int>> before;
    // Filled from code 0 without gaps, so the index into before is the variable code, which the
    // comparison below relies on.
    for (uint32_t code = 0; code <= 586; ++code)
        before.push_back(format(code));
    apply("");
    // An entry whose name is none of the known quantities must be passed over like an absent one.
    apply("<unit><name>W</name><decimals>5</decimals></unit>");
    for (uint32_t code = 0; code <= 586; ++code)
        EXPECT_EQ(before[code], format(code)) << code;
}

} // namespace

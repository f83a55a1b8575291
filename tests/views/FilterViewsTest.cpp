// The filter, sensor and regulator views' registration table and the
// MAMON and JOFOR views on the models' own drivers: the gates of each
// model's selection as a table of cases, the message and state texts, the
// mode and filter labels, and documents of drivers that lack variables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/filters/FilterViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "support/RunProgram.h"

namespace {

// A driver of a model's type string that is of no model's class.
class FilterOtherClassDriver : public XCDriver {
public:
    explicit FilterOtherClassDriver(const wchar_t* type)
        : XCDriver(new XCDriverVars(), KIND_ORDINARY), m_type(type) {
        setName(L"FOC1");
    }
    const wchar_t* getType() const override { return m_type; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

private:
    const wchar_t* m_type;
};

class FilterViews : public ::testing::Test {
protected:
    void SetUp() override {
        metrics.setupDefault(76, 76, 10);
        clearDriverTable();
        registerViewsFilters();
    }
    void TearDown() override {
        drivers.clear();
        clearDriverTable();
    }
    // The model's driver as the registry makes it, named and read once.
    XCDriver* filterDriver(const char* type, const wchar_t* name) {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        if (!registration || !registration->device.create)
            return nullptr;
        XCDriver* driver = registration->device.create(registration->device.variant);
        drivers.emplace_back(driver);
        driver->setName(name);
        driver->setId(name);
        driver->registerName();
        driver->setStatus(1);
        return driver;
    }
    std::string filterView(XCDriver* driver, const wchar_t* type, int& status) {
        XmlDocument out;
        bool streamed = false;
        status = answerViewRequest(driver, out, nullptr, nullptr, XCWString(type), L"76", L"76", L"10",
                                   XCWString(driver->getName()), XmlDocument(), streamed);
        XCString text;
        out.toString(text, false);
        return text.data();
    }
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

bool filterWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

SelectionTypeSet filterKinds(std::initializer_list<unsigned> bits) {
    SelectionTypeSet set;
    for (unsigned bit : bits)
        set.set(bit);
    return set;
}

} // namespace

// The gates of every model's selection: MAXMIN alone is for the regulators
// with a maximum/minimum creator, FORCED alone for none, EVENT alone for all
// but the GASOL; a driver of another class under a regulator's code gets
// nothing.
TEST_F(FilterViews, SelectionGatesOfEveryModel) {
    XCVSFlagSet every;
    for (int bit = 0; bit < 34; ++bit)
        every.set(static_cast<size_t>(bit));
    const struct {
        const char* type;
        int maxMin;
        int forced;
        int event;
    } cases[] = {
        {"MAMON", 0, 0, 1}, {"JOFOR", 0, 0, 1}, {"VULIN", 0, 0, 1}, {"DETI", 0, 0, 1},
        {"GASOL", 0, 0, 0}, {"BOKOS", 1, 0, 1}, {"VEBOX", 1, 0, 1}, {"ROPOD", 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        XCDriver* driver = filterDriver(c.type, (L"G" + std::wstring(c.type, c.type + 5)).c_str());
        ASSERT_NE(nullptr, driver);
        driver->setSelectionFlags(every);
        const VarsSelectionCallback callback = getDriverTableEntry(*driver).varsSelection;
        ASSERT_NE(nullptr, callback);
        XmlDocument out;
        EXPECT_EQ(c.maxMin, callback(driver, out, filterKinds({0}), &metrics, nullptr));
        EXPECT_EQ(c.forced, callback(driver, out, filterKinds({3}), &metrics, nullptr));
        EXPECT_EQ(c.event, callback(driver, out, filterKinds({2}), &metrics, nullptr));
    }
    for (const wchar_t* type : {L"BOKOS", L"VEBOX", L"ROPOD", L"JOFOR"}) {
        FilterOtherClassDriver other(type);
        other.setSelectionFlags(every);
        XmlDocument out;
        const VarsSelectionCallback callback = getDriverTableEntry(other).varsSelection;
        ASSERT_NE(nullptr, callback);
        EXPECT_EQ(0, callback(&other, out, filterKinds({6}), &metrics, nullptr));
        int status = 0;
        filterView(&other, L"TEXT", status);
        EXPECT_EQ(404, status);
    }
}

// The MAMON's texts by value: STMSG 9 shows 32175, INCMSG 15 shows 36093
// and 19 nothing of its own ("-"); the mode and filter labels read the
// values of the moment (the orders above 3 as number texts, which carry
// their value whole).
TEST_F(FilterViews, MamonMessagesAndSettingsLabels) {
    XCDriver* mamon = filterDriver("MAMON", L"FM1");
    ASSERT_NE(nullptr, mamon);
    const struct {
        const char* mode;
        const char* filters;
        double modeValue;
        double filtersValue;
    } cases[] = {
        {"IDS_35744 | IDS_35746", "3h | 5.0000000h", 5, 3},
        {"", "IDS_32180", 16, 0},
        {"IDS_32180", "7.0000000h | 25.0000000h", 0, (1 << 2) | (1 << 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NE(nullptr, mamon->findVariable(L"MODE"));
        mamon->findVariable(L"MODE")->setValueDouble(c.modeValue);
        mamon->findVariable(L"FILTERS")->setValueDouble(c.filtersValue);
        int status = 0;
        const std::string xml = filterView(mamon, L"ANALOG", status);
        ASSERT_EQ(200, status) << xml;
        EXPECT_EQ("TEXT", viewXpath(xml, "string(/varsViewer/type)"));
        const std::string settings = "//tab/sheet[text/textId='IDS_32324']";
        auto labelOf = [&](const char* captionId) {
            const std::string label =
                settings + "//horizontal[label[1]/text/textId='" + captionId + "']/label[2]";
            std::string out;
            const int n = std::atoi(viewXpath(xml, "count(" + label + "/text/*)").c_str());
            for (int i = 1; i <= n; ++i)
                out += viewXpath(xml, "string((" + label + "/text/*)[" + std::to_string(i) + "])");
            return out;
        };
        EXPECT_EQ(c.mode, labelOf("IDS_35662")) << xml;
        EXPECT_EQ(c.filters, labelOf("IDS_35663"));
    }
    int status = 0;
    const std::string xml = filterView(mamon, L"TEXT", status);
    const std::string messages = "//valueCondition[condition/variable/id='FM1.STMSG']";
    EXPECT_EQ("IDS_32175", viewXpath(xml, "string(" + messages + "/condition[begin='9.00']/text/textId)"))
        << xml;
    EXPECT_EQ("10", viewXpath(xml, "count(" + messages + "/condition[variable])"));
    const std::string incidences = "//valueCondition[condition/variable/id='FM1.INCMSG']";
    EXPECT_EQ("34", viewXpath(xml, "count(" + incidences + "/condition[variable])"));
    EXPECT_EQ("IDS_36093", viewXpath(xml, "string(" + incidences + "/condition[begin='15.00']/text/textId)"));
    EXPECT_EQ("IDS_35730", viewXpath(xml, "string(" + incidences + "/condition[begin='27.00']/text/textId)"));
    EXPECT_EQ("0", viewXpath(xml, "count(" + incidences + "/condition[begin='19.00'])"));
    EXPECT_EQ("-", viewXpath(xml, "string(" + incidences + "/condition[not(variable)]/text/textStr)"));
}

// Missing variables leave valid documents: a MAMON without INCMSG has no
// summary sheet; a JOFOR without STATE keeps its summary with an empty
// place; references keep a long name whole.
TEST_F(FilterViews, MissingVariablesLeaveValidDocuments) {
    XCDriver* mamon = filterDriver("MAMON", L"FM2");
    ASSERT_NE(nullptr, mamon);
    mamon->findVariable(L"INCMSG")->setEnabled(false);
    int status = 0;
    const std::string withoutMessages = filterView(mamon, L"TEXT", status);
    EXPECT_TRUE(filterWellFormed(withoutMessages)) << withoutMessages;
    EXPECT_EQ("IDS_00809",
              viewXpath(withoutMessages, "string(/varsViewer/horizontal/vertical/tab/sheet[1]/text/textId)"));

    const std::wstring longName(150, L'J');
    XCDriver* jofor = filterDriver("JOFOR", longName.c_str());
    ASSERT_NE(nullptr, jofor);
    jofor->findVariable(L"STATE")->setEnabled(false);
    const std::string xml = filterView(jofor, L"ANALOG", status);
    ASSERT_EQ(200, status);
    EXPECT_TRUE(filterWellFormed(xml)) << xml;
    EXPECT_EQ("TEXT", viewXpath(xml, "string(/varsViewer/type)"));
    EXPECT_EQ("3", viewXpath(xml, "count(/varsViewer/horizontal/vertical/tab/sheet)"));
    EXPECT_EQ("0", viewXpath(xml, "count(//valueCondition)")) << xml;
    const std::string ai1n = std::string(longName.begin(), longName.end()) + ".AI1N";
    EXPECT_NE("0", viewXpath(xml, "count(//value[variable/id='" + ai1n + "'])"));

    // Not read yet: the status alone.
    jofor->setStatus(4);
    const std::string unread = filterView(jofor, L"TEXT", status);
    EXPECT_EQ("0", viewXpath(unread, "count(//tab)"));
    EXPECT_EQ("1", viewXpath(unread, "count(//status)"));
}

// The JOFOR's state: 13 values, 20 shows 36092, any other value 32889.
TEST_F(FilterViews, JoforStateTexts) {
    XCDriver* jofor = filterDriver("JOFOR", L"FJ1");
    ASSERT_NE(nullptr, jofor);
    int status = 0;
    const std::string xml = filterView(jofor, L"TEXT", status);
    ASSERT_EQ(200, status) << xml;
    const std::string state = "//box[text/textId='IDS_24557']//valueCondition";
    EXPECT_EQ("13", viewXpath(xml, "count(" + state + "/condition[variable])")) << xml;
    EXPECT_EQ("IDS_36092", viewXpath(xml, "string(" + state + "/condition[begin='20.00']/text/textId)"));
    EXPECT_EQ("IDS_32889", viewXpath(xml, "string(" + state + "/condition[not(variable)]/text/textId)"));
    EXPECT_EQ("0", viewXpath(xml, "count(" + state + "/condition[begin='55.00'])"));
}

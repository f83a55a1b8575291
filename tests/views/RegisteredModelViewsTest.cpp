#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/SelectionTypeWords.h"
#include "selections/XCTelvaroFlags.h"
#include "views/AnalyserViewEngine.h"
#include "views/ViewTestSupport.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"

#define TELVARO_VIEW_GROUP(group) void registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP

namespace {

class RegisteredModelViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(nullptr));
        clearDriverTable();
#define TELVARO_VIEW_GROUP(group) registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    XCTelvaroFlags flags;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

// The variable ids of every check box of a selection document.
void collectCheckedIds(const XmlNode* node, std::set<std::wstring>& out) {
    const bool single = node->getName().equals(L"check");
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        // A single check names its variable in "id"; a multiple one lists
        // them as "check" texts.
        if ((single && child->getName().equals(L"id")) ||
            (node->getName().equals(L"multiCheck") && child->getName().equals(L"check")))
            out.insert(child->getText().data());
        collectCheckedIds(child, out);
    }
}

} // namespace

// Every registered model, made as the registry makes it and read once,
// asked for its text and analog views: each view its callback writes is a
// well-formed document. With TELVARO_VIEW_DUMP naming a folder, each is
// kept there as <type>-<view>.xml, for the browser client's renderer test
// to draw.
TEST_F(RegisteredModelViews, EveryViewAModelWritesIsWellFormed) {
    const char* dump = std::getenv("TELVARO_VIEW_DUMP");
    int written = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        XCDriver* driver = viewTestDriver(drivers, type.name, L"Meter");
        if (!driver)
            continue;
        for (const wchar_t* view : {L"TEXT", L"ANALOG"}) {
            XmlDocument out;
            int result = 0;
            try {
                result = callViewCallback(driver, out, XCWString(view), &metrics, XCWString(), XmlDocument());
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                result = kViewCallbackFailed;
            }
            if (result != 1)
                continue;
            const std::string xml = viewDocumentText(out);
            EXPECT_NE(viewCanonical(xml), "<not well-formed>") << type.name;
            ++written;
            if (dump != nullptr) {
                std::string name = std::string(dump) + "/" + type.name + "-";
                for (const wchar_t* c = view; *c; ++c)
                    name += static_cast<char>(*c);
                std::ofstream(name + ".xml", std::ios::binary) << xml;
            }
        }
    }
    // The walk reached models that draw their views without a configuration.
    EXPECT_GT(written, 0);
}

// The browser client's selection page asks for the standard table and
// graph types (its table and graph draw stored records). Every registered
// model, made and started as the registry makes it, offers there the
// variables of its own table, and offers some whenever it stores variables
// meant for the standard table and graph and its driver answers that
// selection; a model that stores none offers none (the page then says so).
TEST_F(RegisteredModelViews, EverySelectionOffersStoredVariablesToTablesAndGraphs) {
    // Models that store such variables and yet offer none here, and why.
    const std::map<std::string, const char*> offerNoneHere = {
        {"HUZIX", "its channels, and their checks, are known once the device was read"},
        {"BEVUX", "its driver answers no variable selection"},
    };
    SelectionTypeSet asked;
    ASSERT_TRUE(addSelectionTypeWord(asked, L"GSTD", SelectionRequestKind::VariableSelection));
    ASSERT_TRUE(addSelectionTypeWord(asked, L"TSTD", SelectionRequestKind::VariableSelection));

    int started = 0, offering = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        XCDriver* driver = viewTestDriver(drivers, type.name, L"Meter");
        if (!driver)
            continue;
        // A model with a connection of its own (the TCP and RS forms) does
        // not start without it; its device form is walked under its name.
        int run = 0;
        try {
            run = driver->start();
        } catch (...) {
            // Some models' start asks for a configuration the walk does not give.
            run = 0;
        }
        if (run != 1)
            continue;
        ++started;
        std::set<std::wstring> variables;
        bool storesForTables = false;
        for (auto it = driver->variablesByCodeBegin(); it != driver->variablesByCodeEnd(); ++it) {
            XCVSVariable* v = it->second;
            if (v == nullptr)
                continue;
            variables.insert(std::wstring(L"Meter.") + v->getName().data());
            VariableInfo info;
            if (v->getEnabled() && v->getStoreInfo() != nullptr && v->getStoreInfo()->getStoreCode() != -1 &&
                driver->getVariables()->getVariableInfo(it->first, info) && info.flags.test(6))
                storesForTables = true;
        }
        XmlDocument out;
        int result = 0;
        try {
            result = callVarsSelectionCallback(driver, out, asked, &metrics, L"");
        } catch (const Domain::CoreExceptionNS::CoreException&) {
            result = kViewCallbackFailed;
        }
        std::set<std::wstring> offered;
        if (result == 1 && out.getRoot() != nullptr)
            collectCheckedIds(out.getRoot(), offered);
        for (const std::wstring& id : offered)
            EXPECT_EQ(variables.count(id), 1u) << type.name << " offers a variable it does not have";
        const bool excused = offerNoneHere.count(type.name) > 0;
        if (storesForTables && !excused)
            EXPECT_FALSE(offered.empty()) << type.name << " stores variables for its tables and offers none";
        else
            EXPECT_TRUE(offered.empty()) << type.name << (excused ? " now offers variables: " : " offers ")
                                         << offered.size() << " variables";
        offering += offered.empty() ? 0 : 1;
        // A started model's threads (a remote engine's worker) end before
        // the driver is freed.
        driver->stop();
        EXPECT_TRUE(driver->joinStop()) << type.name << " did not stop";
    }
    EXPECT_GT(started, 0);
    EXPECT_GT(offering, 0);
}

#pragma once

// What the views of the panel indicators are tested on: a temporary host
// root holding the images the views embed (each file holds its own name),
// the meters' views registered, fixed layout metrics, and the models'
// drivers as the registry makes them.

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnalyserViewEngine.h"
#include "ViewTestSupport.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/meters/MeterViews.h"

// Selection creators that record which one a request reached and the
// choice limit the request gives.
struct IndicatorSelectionRecord {
    std::string creator;
    int limit = 0;
};
inline IndicatorSelectionRecord& indicatorSelectionRecord() {
    static IndicatorSelectionRecord record;
    return record;
}
inline int indicatorPlainCreator(XCDriver*, XmlDocument&, const SelectionTypeSet& request,
                                 const XCDriverLayoutMetrics*) {
    indicatorSelectionRecord().creator = "plain";
    indicatorSelectionRecord().limit = XCSelectionFlatList::selectionLimitOf(request);
    return 1;
}
inline int indicatorMaxMinCreator(XCDriver*, XmlDocument&, const XCDriverLayoutMetrics*) {
    indicatorSelectionRecord().creator = "maxmin";
    return 1;
}

class IndicatorViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(&source));
        registerViewsMeters();
        metrics.setupDefault(76, 76, 10);
        for (const char* image : {"SYSTEM-reset.png", "TAHIKCPP-status_off.png", "TAHIKCPP-status_on.png",
                                  "SYSTEM-status_grey.png", "SYSTEM-status_green.png",
                                  "SYSTEM-status_red.png", "SYSTEM-relay_open.png", "SYSTEM-relay_close.png"})
            engine.root.write(std::string("usr/share/telvaro/resources/") + image, image);
    }
    void TearDown() override {
        drivers.clear();
        loadLanguageTable("/absent.stc", nullptr);
        engine.stop();
    }
    // The model's driver as the registry makes it, named, registered and
    // read once; with a list, only the variables named are enabled.
    XCDriver* device(const char* type, const wchar_t* name, const std::set<std::wstring>& enabled = {}) {
        XCDriver* driver = viewTestDriver(drivers, type, name);
        if (driver)
            enableOnly(driver, enabled);
        return driver;
    }
    static void enableOnly(XCDriver* driver, const std::set<std::wstring>& enabled) {
        if (enabled.empty())
            return;
        XCDriverVars* table = driver->getVariables();
        for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
            it->second->setEnabled(enabled.count(it->second->getName().data()) != 0);
    }
    static void setValue(XCDriver* driver, const wchar_t* name, double value) {
        XCVSVariable* variable = driver->getVariables()->findVariableByName(name);
        ASSERT_NE(nullptr, variable);
        variable->setValueDouble(value);
    }
    std::string view(XCDriver* driver, const wchar_t* type) { return viewDocumentOf(driver, type, metrics); }
    void language(const std::string& entries) { ASSERT_EQ("", engine.loadLanguage(entries)); }
    int count(const std::string& xml, const std::string& path) const {
        return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
    }

    XCTelvaroFlags flags;
    AnalyserViewSetupText source;
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

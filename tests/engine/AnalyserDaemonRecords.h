#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/AnalyserLoadedRows.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "engine/DaemonFixture.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"

// The records a stopped daemon stored for its analyser "Panel" (id D1, store
// period 10 s), loaded back in this process through a record set: the
// daemon's folder as host root, its data folder, and a driver of the type
// named as in the application. The columns are the panel's variables;
// the period runs a day either side of the daemon's now.
inline AnalyserLoadedRows loadDaemonAnalyserRows(const DaemonFixture& d, const char* type,
                                                 const std::vector<std::wstring>& variables) {
    XCHostPath::setRoot(d.root().path());
    std::unique_ptr<XCTelvaroSetup> setup(new XCTelvaroSetup());
    setup->setDataPath(XCWString(L"/mnt/f1/Data/"));
    std::unique_ptr<XCDriver> panel;
    if (const DriverTypeRegistration* registration = modelRegistry().byName(type))
        panel.reset(registration->device.create(registration->device.variant));
    std::vector<std::wstring> names;
    if (panel) {
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"D1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        panel->loadConfig(e);
        panel->registerName();
        for (const std::wstring& v : variables)
            names.push_back(L"Panel." + v);
    }
    const XCDateTime now = d.clockNow();
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    AnalyserLoadedRows rows(names, now - day, now + day);
    panel.reset();
    setup.reset();
    XCHostPath::resetRoot();
    return rows;
}

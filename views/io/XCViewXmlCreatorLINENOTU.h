#pragma once

#include <vector>

#include "views/io/XCViewXmlCreatorConcentrator.h"

class XCDriverRSLineModule;
class XCDriverControlTab;
class XmlNode;

// The view of the LINENOTU gateway: the concentrators' document (frame,
// status page while the gateway is not read, contact images) whose page is
// the gateway's status line over a tab of one sheet per module of its line,
// in the line's order. Each sheet is made by the module's view
// (XCViewXmlCreatorRSLINEModuleFactory) and titled with the language text
// 34868 filled with the module's station, " / " and the module's model name.
//
// A module whose code has no view gets a sheet saying so, and the failure is
// logged; the other modules are shown. A gateway whose line cannot be
// listed shows its status line alone (logged).
class XCViewXmlCreatorLINENOTU : public XCViewXmlCreatorConcentrator {
public:
    // Takes the gateway's module list.
    XCViewXmlCreatorLINENOTU(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorLINENOTU() override;

    // The page under root. 1.
    int buildContent(XmlNode* root, bool analog);

    // The title of a module's sheet: the language text 34868 filled with
    // the station (by the safe formatter, whatever the text holds).
    static XCWString stationTitle(int station);

    const std::vector<XCDriverRSLineModule*>& getModules() const { return modules; }

protected:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

private:
    // The tab of the modules' sheets; null without modules.
    XCDriverControlTab* buildModuleTab(XmlNode* root, bool analog);

    std::vector<XCDriverRSLineModule*> modules;
};

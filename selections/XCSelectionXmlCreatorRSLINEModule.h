#pragma once

#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverControlCheck;
class XCDriverControlTab;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCDriverRSLineModule;
class XmlDocument;

// The base of the module selection creators: what one module of a line
// gateway offers on its sheet of the gateway's variable selection. Through
// the factory (XCSelectionXmlCreatorRSLINEModuleFactory) the gateway's
// selection asks a creator for one layout (buildModuleSelection) and puts it
// into a sheet of its own tab; build writes the same layout as a document of
// its own.
//
// Every check box refers to its variable through the gateway:
// "<gateway>.<module>.<variable>". A creator serves one request on one
// thread; it keeps neither the gateway (only its name) nor ownership of the
// module or the metrics.
class XCSelectionXmlCreatorRSLINEModule {
public:
    virtual ~XCSelectionXmlCreatorRSLINEModule();
    XCSelectionXmlCreatorRSLINEModule(const XCSelectionXmlCreatorRSLINEModule&) = delete;
    XCSelectionXmlCreatorRSLINEModule& operator=(const XCSelectionXmlCreatorRSLINEModule&) = delete;

    // Stores the mask and builds the module's tab (a sheet per group that
    // offers a variable, none when nothing is offered) in its frame:
    // horizontal [G, vertical [G, tab 100, G] 100, G], owned by the caller.
    // Null, logged, only when the module cannot be shown.
    virtual XCDriverLayoutHorizontal* buildModuleSelection(const SelectionTypeSet& mask) = 0;

    // The stand-alone document: root "varsSelection" with the module's "id"
    // and "device", the layout of buildModuleSelection under it (nothing
    // when it is null), no check images. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

    XCDriverRSLineModule* getModule() const { return module; }
    const XCWString& getGatewayName() const { return gatewayName; }

protected:
    XCSelectionXmlCreatorRSLINEModule(XCDriver* gateway, XCDriverRSLineModule* module,
                                      const XCDriverLayoutMetrics* metrics);

    // The check box of the module's variable of that name, null when the
    // reference does not bind or the variable's flags do not meet the mask.
    XCDriverControlCheck* moduleCheck(const XCWString& variableName) const;
    // The name of the module's variable of the family and index, copied
    // while the module's table is held; empty when it has none.
    XCWString variableNameByParts(int family, int index) const;
    // The boxes of indexes 1 to count in order, the variable of each named
    // by nameOf (an empty name gives no box).
    std::vector<XCDriverControlCheck*> indexedChecks(int count,
                                                     const std::function<XCWString(int index)>& nameOf) const;
    // The boxes spread down a column at 75 % beside a gap of 25 %, owning
    // them; null for none.
    XCDriverLayout* groupFrame(const std::vector<XCDriverControlCheck*>& checks) const;
    // A sheet of the tab holding the page, captioned with the text id, in
    // the sheet font; nothing for a null page.
    static void addSheet(XCDriverControlTab& tab, XCDriverLayout* page, int captionId);
    // The tab (taken over) in the module's frame.
    XCDriverLayoutHorizontal* frame(XCDriverControlTab* tab) const;

    XCDriverRSLineModule* module;
    XCWString gatewayName;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};

#pragma once

#include <cstddef>
#include <vector>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionInputList.h"

class XCDriver;
class XCDriverControlCheck;
class XCDriverControlTab;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCDriverRSLineModule;
class XmlDocument;

// The selections of the devices that offer their variables as numbered
// lists (counters, flows, digital inputs and outputs, time counters, analog
// inputs, each numbered from 1): one sheet per kind that offers a variable,
// one check box per offered number, each captioned with its variable's
// description and unit. The members differ by their count, their sheets and
// the rule that lays a sheet out (the table of members in the .cpp); the
// line gateway adds one sheet per module of its line.
class XCSelectionXmlCreatorInputList {
public:
    // One sheet: the kind (the magnitude of the numbered mnemonic: 60 "C",
    // 61 "F", 54 "DI", 55 "DO", 222 "DOP", 140 "CT", 52 "AI") and its
    // caption text id.
    struct Sheet {
        int kind;
        int captionId;
    };
    struct Member {
        int count;
        const Sheet* sheets;
        size_t sheetCount;
        XCSelectionInputList::Rule rule;
    };

    virtual ~XCSelectionXmlCreatorInputList();
    XCSelectionXmlCreatorInputList(const XCSelectionXmlCreatorInputList&) = delete;
    XCSelectionXmlCreatorInputList& operator=(const XCSelectionXmlCreatorInputList&) = delete;

    // The root with the device's "id" and "device", no check images, the
    // tab of the sheets that offer a variable (an empty tab when none does)
    // in the standard frame. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

    // The page of the numbers 1..count of the kind, laid out by the
    // member's rule; null when none is offered.
    XCDriverLayout* buildInputSheet(int kind);
    // The box of one numbered variable; null when the device lacks it or
    // its flags do not meet the request.
    XCDriverControlCheck* buildInputCheck(int number, int kind);

protected:
    XCSelectionXmlCreatorInputList(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                   const Member& member);

    // Sheets a member adds after its own (the gateway's modules).
    virtual void addFurtherSheets(XCDriverControlTab& tab);

    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    const Member& member;
};

// The host box's own inputs, outputs and counters (8 of each kind).
class XCSelectionXmlCreatorGOJOSEmbedded : public XCSelectionXmlCreatorInputList {
public:
    XCSelectionXmlCreatorGOJOSEmbedded(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};

// The pulse concentrators and the TCP pulse and I/O concentrator.
class XCSelectionXmlCreatorNOBAX : public XCSelectionXmlCreatorInputList {
public:
    XCSelectionXmlCreatorNOBAX(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};
class XCSelectionXmlCreatorSAKAS : public XCSelectionXmlCreatorInputList {
public:
    XCSelectionXmlCreatorSAKAS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};
class XCSelectionXmlCreatorVISAL : public XCSelectionXmlCreatorInputList {
public:
    XCSelectionXmlCreatorVISAL(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};
class XCSelectionXmlCreatorVISALA : public XCSelectionXmlCreatorInputList {
public:
    XCSelectionXmlCreatorVISALA(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};
class XCSelectionXmlCreatorDAFARPLUS : public XCSelectionXmlCreatorInputList {
public:
    XCSelectionXmlCreatorDAFARPLUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};

// The TCP gateway of a line of I/O modules: its own two outputs, then one
// sheet per module of its line, built by the module's selection creator
// (XCSelectionXmlCreatorRSLINEModuleFactory) and titled with the module's
// station and model. What cannot be shown is logged and left out, and the
// answer still comes: the line that cannot be listed (no module sheets), a
// module without a registered selection or one whose creator builds
// nothing.
class XCSelectionXmlCreatorLINENOTU : public XCSelectionXmlCreatorInputList {
public:
    // Takes the modules of the gateway's line, in line order.
    XCSelectionXmlCreatorLINENOTU(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCSelectionXmlCreatorLINENOTU() override;

protected:
    void addFurtherSheets(XCDriverControlTab& tab) override;

private:
    std::vector<XCDriverRSLineModule*> modules;
};

#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionPagedRows.h"
#include "views/framework/XCDriverControl.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCDriverLayoutVertical;
class XmlDocument;

// The selections of the devices whose variables belong to numbered
// measuring units: the current-transducer modules (units "M01".."M31") and
// the radio current sensor (sensors "S1".."S8"). The creator walks the
// driver's variable table, sorts the offered variables into groups by the
// first characters of their names (group 0 the device's own, group g unit g)
// and shows a general sheet and one sheet per unit (the modules: pages of up
// to eight units, a sheet per unit inside). The models differ by the table
// in the .cpp.
class XCSelectionXmlCreatorCurrentTransducer {
public:
    struct Model;

    virtual ~XCSelectionXmlCreatorCurrentTransducer();
    XCSelectionXmlCreatorCurrentTransducer(const XCSelectionXmlCreatorCurrentTransducer&) = delete;
    XCSelectionXmlCreatorCurrentTransducer& operator=(const XCSelectionXmlCreatorCurrentTransducer&) = delete;

    // The root with the device's "id" and "device", then the layout of
    // createLayout in horizontal [G, layout 100, G]; no check images.
    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& mask);
    // Collects the offered variables and builds the sheets in vertical [G,
    // horizontal [G, tab 100, G] 100, G]; the tab is left out for a module
    // without any sheet. Never null.
    XCDriverLayoutVertical* createLayout();

    // The group of a variable name for the model: 0 the device's own, g a
    // unit, -1 not shown.
    static int classify(const Model& model, const XCWString& name);

protected:
    XCSelectionXmlCreatorCurrentTransducer(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                           const Model& model);

private:
    typedef XCSelectionPagedRows::Record Record;

    void collect();
    // The layout of the groups (their non-empty ones): null when none has a
    // row; the one group's column, or a tab of a sheet per group.
    XCDriverLayout* buildGroups(const std::vector<int>& groups);
    XCDriverLayout* buildGroupColumn(int group);
    // The caption of a group's sheet inside a page or tab.
    XCDriverControl::XCText groupCaption(int group) const;
    // The row's text: the description, shortened to the candidate text
    // when it is a candidate followed by a blank and the unit's caption.
    XCWString shortened(const XCWString& description, int group) const;

    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    const Model& model;
    std::vector<std::vector<Record>> groups;
    // The candidate texts of caption shortening, resolved once.
    std::vector<XCWString> candidates;
};

// The radio current sensor: sensors S1..S8, one sheet each.
class XCSelectionXmlCreatorPEKUN : public XCSelectionXmlCreatorCurrentTransducer {
public:
    XCSelectionXmlCreatorPEKUN(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};

// The current-transducer module of 15 units (two pages).
class XCSelectionXmlCreatorZEFOK : public XCSelectionXmlCreatorCurrentTransducer {
public:
    XCSelectionXmlCreatorZEFOK(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};

// The current-transducer module of 31 units (four pages).
class XCSelectionXmlCreatorDOMOD : public XCSelectionXmlCreatorCurrentTransducer {
public:
    XCSelectionXmlCreatorDOMOD(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};

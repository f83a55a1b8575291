#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the radio sensor manager: a row per configured
// sensor, its name beside a check box for each of its four readings (signal
// strength, battery, temperature, humidity), under a header row naming the
// readings with their units. The check boxes are made for every sensor
// without a test: the manager's sensors always have their four variables.
class XCSelectionXmlCreatorRFManager {
public:
    XCSelectionXmlCreatorRFManager(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorRFManager();

    // Always 1; 0 when the driver is not a radio sensor manager.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

private:
    // The sensors' names, copied under the driver's lock so that a reload
    // cannot change the list under the walk.
    std::vector<XCWString> sensorNames() const;
    XCDriverLayoutHorizontal* buildHeader(const XCWString& firstSensor);
    XCDriverLayoutHorizontal* buildSensorRow(const XCWString& sensor);

    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    XCWString checkImageId;
    XCWString uncheckImageId;
};

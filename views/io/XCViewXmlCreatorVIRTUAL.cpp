#include "views/io/XCViewXmlCreatorVIRTUAL.h"

#include <algorithm>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

XCViewXmlCreatorVIRTUAL::XCViewXmlCreatorVIRTUAL(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVirtualDevice(deviceIn, metricsIn) {}

XCViewXmlCreatorVIRTUAL::~XCViewXmlCreatorVIRTUAL() = default;

int XCViewXmlCreatorVIRTUAL::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeVirtualFrame(document, L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    return buildVariableList(root);
}

XCViewXmlCreatorGUSERS::XCViewXmlCreatorGUSERS(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorGUSERS::~XCViewXmlCreatorGUSERS() = default;

int XCViewXmlCreatorGUSERS::createXml(XmlDocument&, const XCWString&) {
    return 0;
}

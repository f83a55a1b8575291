#include "views/io/XCViewXmlCreatorRSLINETEZUX.h"

#include <vector>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "views/framework/XCDriverLayout.h"

namespace {

const XCViewXmlCreatorRSLINEIoModule::RowStyle kTezuxRows = {50, 0, false, 37537};
const int kTezuxInputs = 8;
const int kTezuxOutputs = 6;

} // namespace

XCViewXmlCreatorRSLINETEZUX::XCViewXmlCreatorRSLINETEZUX(XCDriver* owner, XCDriverRSLineModule* module,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCViewXmlCreatorRSLINEIoModule(owner, module, metrics, kTezuxRows) {}

XCViewXmlCreatorRSLINEModule* XCViewXmlCreatorRSLINETEZUX::create(XCDriver* owner,
                                                                  XCDriverRSLineModule* module,
                                                                  const XCDriverLayoutMetrics* metrics) {
    return new XCViewXmlCreatorRSLINETEZUX(owner, module, metrics);
}

XCWString XCViewXmlCreatorRSLINETEZUX::channelCode(Role role, int n) const {
    switch (role) {
    case RoleCounter:
        return codeOfFamily(XCDriverRSLineModule::kFamilyCounter, n);
    case RoleInput:
        return codeOfFamily(XCDriverRSLineModule::kFamilyDigitalInput, n);
    case RoleOutput:
        return codeOfFamily(XCDriverRSLineModule::kFamilyDigitalOutput, n);
    case RolePulse:
        return codeOfFamily(XCDriverRSLineModule::kFamilyPulseOutput, n);
    case RoleCommand:
        return codeOfFamily(kFamilyModuleCommand, n);
    default:
        return XCWString();
    }
}

XCDriverLayout* XCViewXmlCreatorRSLINETEZUX::moduleContent(bool) {
    std::vector<XCDriverLayout*> counters, inputs, outputs;
    for (int n = 1; n <= kTezuxInputs; ++n) {
        counters.push_back(buildCounterRow(n));
        inputs.push_back(buildInputRow(n));
    }
    for (int n = 1; n <= kTezuxOutputs; ++n)
        outputs.push_back(buildOutputRow(n));
    std::vector<XCDriverControl*> boxes = {buildRowsBox(487, counters), buildRowsBox(570, inputs),
                                           buildRowsBox(571, outputs)};
    return buildBoxesPage(boxes, {2, 2, 5}, true, true);
}

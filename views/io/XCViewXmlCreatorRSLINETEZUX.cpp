#include "views/io/XCViewXmlCreatorRSLINETEZUX.h"

#include <vector>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "views/framework/XCDriverLayout.h"

namespace {

// Counters, inputs, outputs and their pulses and the command by family.
const XCViewXmlCreatorRSLINEIoModule::RowStyle kTezuxRows = {
    50,
    0,
    false,
    37537,
    {XCDriverRSLineModule::kFamilyCounter, XCDriverRSLineModule::kFamilyDigitalInput, 0,
     XCDriverRSLineModule::kFamilyDigitalOutput, 0, XCDriverRSLineModule::kFamilyPulseOutput, 0,
     XCViewXmlCreatorRSLINEIoModule::kFamilyModuleCommand}};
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

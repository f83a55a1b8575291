/*
 * Supplies only the data that makes the shared GEPED view draw this analyser; there is no layout
 * code. The constructor passes the model to the protected base constructor, and the base holds its
 * model by reference, so the model and the tables it points to must outlive each view, which
 * static storage ensures.
 */
#include "views/meters/XCViewXmlCreatorGEPEDEolico.h"

#include "selections/XCSupportVariablesGEPEDEolico.h"

namespace {

const XCViewXmlCreatorGEPED::GraphReference kEolicoWaveforms[] = {{L"%ls.FOXV%d", 1}, {L"%ls.FOXA%d", 1},
                                                                  {L"%ls.FOXV%d", 2}, {L"%ls.FOXA%d", 2},
                                                                  {L"%ls.FOXV%d", 3}, {L"%ls.FOXA%d", 3}};
// The second field must equal the length of the reference array before it, as the model's 5 must
// equal the number of entries here.
const XCViewXmlCreatorGEPED::GraphGroup kEolicoGraphGroups[] = {
    {XCViewXmlCreatorGEPED::kHarmonicReferences, 6, 562, false},
    {kEolicoWaveforms, 6, 33078, false},
    {XCViewXmlCreatorGEPED::kSagReferences, 3, 33801, false},
    {XCViewXmlCreatorGEPED::kInterruptionReferences, 3, 33121, false},
    {XCViewXmlCreatorGEPED::kEventReferences, 1, 32680, true},
};

XCSupportVariablesGEPED* newEolicoSupportVariables() {
    return new XCSupportVariablesGEPEDEolico();
}

} // namespace

const XCViewXmlCreatorGEPED::Model XCViewXmlCreatorGEPEDEolico::kGepedEolicoModel = {
    {L"GEPEDEOLICO-STATUS_GRAYED.png", L"GEPEDEOLICO-STATUS_ON.png", L"GEPEDEOLICO-STATUS_GREEN.png"},
    kEolicoGraphGroups,
    5,
    3,
    false,
    &newEolicoSupportVariables,
};

XCViewXmlCreatorGEPEDEolico::XCViewXmlCreatorGEPEDEolico(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorGEPED(d, m, kGepedEolicoModel) {}

XCViewXmlCreatorGEPEDEolico::~XCViewXmlCreatorGEPEDEolico() = default;

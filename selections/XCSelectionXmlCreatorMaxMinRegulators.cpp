#include <string>
#include <vector>

#include "selections/XCSelectionRegulatorPages.h"
#include "selections/XCSelectionXmlCreatorMaxMinROPOD.h"
#include "selections/XCSelectionXmlCreatorMaxMinVEBOX.h"

// The maximum/minimum tables of the regulators with a built-in analyser:
// the analyser's magnitudes, the analog input (no number: AIMX, AIMN), for
// the ROPOD the harmonics, then the powers of both directions.

namespace {

typedef std::vector<XCSelectionMaxMinColumnsRow> MaxMinRegulatorRows;

const XCSelectionMaxMinColumnsRow kVeboxMagnitudeRows[] = {
    {0, 342, nullptr, -1},   {1, 343, nullptr, -1}, {3, 346, nullptr, -1}, {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1}, {8, 347, nullptr, -1}, {7, 574, nullptr, -1}, {52, 32750, nullptr, -1},
};

const XCSelectionMaxMinColumnsRow kRopodMagnitudeRows[] = {
    {0, 342, nullptr, -1}, {1, 343, nullptr, -1},   {3, 346, nullptr, -1},
    {4, 135, nullptr, -1}, {5, 24510, nullptr, -1}, {6, 169, nullptr, -1},
    {8, 347, nullptr, -1}, {7, 574, nullptr, -1},   {52, 32750, nullptr, -1},
};

// Orders 1 to 20 of a harmonic kind: order 1 captioned firstCaption, the
// others otherCaption with the order (their second text marks that).
void appendRegulatorHarmonicRows(MaxMinRegulatorRows& rows, int32_t kind, int32_t firstCaption,
                                 int32_t otherCaption) {
    static const std::vector<std::wstring> orderTexts = [] {
        std::vector<std::wstring> texts;
        for (int order = 0; order <= 20; ++order)
            texts.push_back(L" " + std::to_wstring(order));
        return texts;
    }();
    rows.push_back({kind, firstCaption, nullptr, 1});
    for (int order = 2; order <= 20; ++order)
        rows.push_back({kind, otherCaption, orderTexts[static_cast<size_t>(order)].c_str(), order});
}

void appendRegulatorPowerRows(MaxMinRegulatorRows& rows) {
    for (const XCSelectionRowDef* row = XCSelectionRegulatorPages::kPowerRows; row->kind >= 0; ++row)
        rows.push_back({row->kind, row->captionId, row->extraCaption, -1});
    rows.push_back({-1, 0, nullptr, -1});
}

} // namespace

const std::vector<XCSelectionMaxMinColumnsRow>& XCSelectionXmlCreatorMaxMinVEBOX::rows() {
    static const MaxMinRegulatorRows table = [] {
        MaxMinRegulatorRows rows(std::begin(kVeboxMagnitudeRows), std::end(kVeboxMagnitudeRows));
        appendRegulatorPowerRows(rows);
        return rows;
    }();
    return table;
}

const std::vector<XCSelectionMaxMinColumnsRow>& XCSelectionXmlCreatorMaxMinROPOD::rows() {
    static const MaxMinRegulatorRows table = [] {
        MaxMinRegulatorRows rows(std::begin(kRopodMagnitudeRows), std::end(kRopodMagnitudeRows));
        appendRegulatorHarmonicRows(rows, XCSelectionMaxMinForm::kMaxMinCurrentHarmonics, 819, 814);
        appendRegulatorHarmonicRows(rows, XCSelectionMaxMinForm::kMaxMinVoltageHarmonics, 818, 813);
        appendRegulatorPowerRows(rows);
        return rows;
    }();
    return table;
}

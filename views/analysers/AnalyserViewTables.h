#pragma once

#include "views/framework/XCXmlCreatorView.h"

// The row tables that several analyser views show alike: each view names
// them in its own boxes, with its own captions and pages.

#define ANALYSER_ROWS(rows) rows, static_cast<int>(sizeof(rows) / sizeof(rows[0]))

// VPN, VPP, DV over L1..III and HZ (III only).
extern const XCXmlCreatorView::RowLayout kAnalyserVoltageRows[4];
// A, AN and DA over L1..III (no leakage-current row).
extern const XCXmlCreatorView::RowLayout kAnalyserCurrentRows[3];
// AE, CE and IE as value rows.
extern const XCXmlCreatorView::RowLayout kAnalyserEnergyRows[3];
// AP, CP, IP and VA (with the three-phase total), PF and COS.
extern const XCXmlCreatorView::RowLayout kAnalyserPowerRows[6];
// NAP, NCP, NIP and NVA (with the three-phase total), NPF and NCOS.
extern const XCXmlCreatorView::RowLayout kAnalyserGeneratedPowerRows[6];
// DO1 and DO2 as value rows (text 573 with the output's number).
extern const XCXmlCreatorView::RowLayout kAnalyserDigitalOutputRows[1];

// The bar boxes of the panel analysers' ANALOG form.
enum PanelAnalyserBarBox {
    PanelBarPhaseVoltage,
    PanelBarLineVoltage,
    PanelBarVoltageDistortion,
    PanelBarCurrent,
    PanelBarNeutral,
    PanelBarLeakage,
    PanelBarCurrentDistortion,
    PanelBarFrequency,
    PanelBarActive,
    PanelBarCapacitive,
    PanelBarInductive,
    PanelBarApparent,
    PanelBarPowerFactor,
    PanelBarCosPhi,
    PanelBarCount
};
extern const XCXmlCreatorView::BarBoxLayout kPanelAnalyserBarBoxes[PanelBarCount];

// The compact panel analysers (REDOX, TOLOS): maximum demand of active,
// capacitive, inductive and apparent power (III) and of current (L1..III).
extern const XCXmlCreatorView::RowLayout kCompactDemandRows[5];
// The generated maximum demands (no current row).
extern const XCXmlCreatorView::RowLayout kCompactGeneratedDemandRows[4];
// QUADRANT as a value row.
extern const XCXmlCreatorView::RowLayout kCompactQuadrantRows[1];
// DI1 and DI2 as value rows (text 572 with the input's number).
extern const XCXmlCreatorView::RowLayout kCompactDigitalInputRows[1];
// DO1 to DO4 as value rows (text 573 with the output's number).
extern const XCXmlCreatorView::RowLayout kCompactDigitalOutputRows[1];

// The single-bar boxes of the compact analysers' ANALOG form (CompactBarBox).
extern const XCXmlCreatorView::BarBoxLayout kCompactBarBoxes[CompactBarCount];
// The bar-pair boxes (CompactPairBox).
extern const XCXmlCreatorView::BarBoxLayout kCompactPairBoxes[CompactPairCount];

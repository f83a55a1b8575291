/*
 * Constant layout data for the analyser views: row tables for the value boxes and bar tables for
 * the ANALOG forms, which the views read through the extern declarations of the header. The header
 * also gives these constants external linkage, which a const at namespace scope lacks by itself,
 * and fixes the array sizes that ANALYSER_ROWS counts from. A row added here therefore needs the
 * new size there too. Index 3 stands for III and 0 to 2 for the single phases, and a magnitude
 * number means the same quantity in each table.
 */
#include "views/analysers/AnalyserViewTables.h"

namespace {
// Local shorthand for the class that declares the layout structs and the caption and measure
// rules.
typedef XCXmlCreatorView AV;
} // namespace

// Caption, caption rule, magnitude, measure, phases or indexes, limit code,
// limit flags, three-phase total, one value row per index.
const AV::RowLayout kAnalyserVoltageRows[4] = {
    {123, AV::CaptionFixed, 0, AV::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, AV::CaptionFixed, 1, AV::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {125, AV::CaptionFixed, 3, AV::MeasurePage, 0, 3, L"DV", 2, false, false},
    {135, AV::CaptionFixed, 4, AV::MeasurePage, 3, 3, L"HZ", 6, false, false},
};
// The magnitudes jump from 6 to 8: number 7 is the leakage current, which only the panel bar boxes
// show, as AEL.
const AV::RowLayout kAnalyserCurrentRows[3] = {
    {24510, AV::CaptionFixed, 5, AV::MeasurePage, 0, 3, L"A", 2, false, false},
    {169, AV::CaptionFixed, 6, AV::MeasurePage, 0, 3, L"AN", 2, false, false},
    {127, AV::CaptionFixed, 8, AV::MeasurePage, 0, 3, L"DA", 2, false, false},
};
// These captions are also those of the first three power rows; the magnitude tells energy from
// power. With index -1, no limit code and limit flags -1, a row has neither a phase range nor
// limits.
const AV::RowLayout kAnalyserEnergyRows[3] = {
    {129, AV::CaptionFixed, 34, AV::MeasureNone, -1, -1, nullptr, -1, false, true},
    {130, AV::CaptionFixed, 38, AV::MeasureNone, -1, -1, nullptr, -1, false, true},
    {131, AV::CaptionFixed, 44, AV::MeasureNone, -1, -1, nullptr, -1, false, true},
};
// PF and COS carry no three-phase total, unlike the four powers above them.
const AV::RowLayout kAnalyserPowerRows[6] = {
    {129, AV::CaptionFixed, 9, AV::MeasurePage, 0, 3, L"AP", 2, true, false},
    {130, AV::CaptionFixed, 11, AV::MeasurePage, 0, 3, L"CP", 2, true, false},
    {131, AV::CaptionFixed, 13, AV::MeasurePage, 0, 3, L"IP", 2, true, false},
    {132, AV::CaptionFixed, 15, AV::MeasurePage, 0, 3, L"VA", 2, true, false},
    {133, AV::CaptionFixed, 17, AV::MeasurePage, 0, 3, L"PF", 32, false, false},
    {32961, AV::CaptionFixed, 19, AV::MeasurePage, 0, 3, L"COS", 32, false, false},
};
// Each row repeats the caption of its partner in kAnalyserPowerRows and takes the next magnitude:
// AP is 9 and NAP is 10. As the captions are equal, the box around the rows has to tell the two
// tables apart.
const AV::RowLayout kAnalyserGeneratedPowerRows[6] = {
    {129, AV::CaptionFixed, 10, AV::MeasurePage, 0, 3, L"NAP", 2, true, false},
    {130, AV::CaptionFixed, 12, AV::MeasurePage, 0, 3, L"NCP", 2, true, false},
    {131, AV::CaptionFixed, 14, AV::MeasurePage, 0, 3, L"NIP", 2, true, false},
    {132, AV::CaptionFixed, 16, AV::MeasurePage, 0, 3, L"NVA", 2, true, false},
    {133, AV::CaptionFixed, 18, AV::MeasurePage, 0, 3, L"NPF", 32, false, false},
    {32961, AV::CaptionFixed, 20, AV::MeasurePage, 0, 3, L"NCOS", 32, false, false},
};
// One layout row yields a value row for each index from 1 to 2, the index being put into the
// caption.
const AV::RowLayout kAnalyserDigitalOutputRows[1] = {
    {573, AV::CaptionIndexParam, 55, AV::MeasureNone, 1, 2, nullptr, -1, false, true},
};

// The entries stand in the order of PanelAnalyserBarBox, so an inserted or moved entry needs the
// same change in the enum. Voltages and currents have bars for 0 to 2 only, while powers, PF and
// COS go on to 3 (III). The boxes with the single index 3 bring their own text: N, AEL or L1.
const AV::BarBoxLayout kPanelAnalyserBarBoxes[PanelBarCount] = {
    {342, 0, 0, 2, L"VPN", 6, false, nullptr, false},  {343, 1, 0, 2, L"VPP", 6, false, nullptr, false},
    {346, 3, 0, 2, L"DV", 2, false, nullptr, false},   {24510, 5, 0, 2, L"A", 2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 2, false, L"N", false},      {546, 7, 3, 3, L"AEL", 2, false, L"AEL", false},
    {347, 8, 0, 2, L"DA", 2, false, nullptr, false},   {135, 4, 3, 3, L"HZ", 6, false, L"L1", false},
    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},  {344, 11, 0, 3, L"CP", 2, true, nullptr, false},
    {345, 13, 0, 3, L"IP", 2, true, nullptr, false},   {241, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {133, 17, 0, 3, L"PF", 32, false, nullptr, false}, {32961, 19, 0, 3, L"COS", 32, false, nullptr, false},
};

// Power demands are shown for III alone (3 to 3); only the current demand runs over the phases.
const AV::RowLayout kCompactDemandRows[5] = {
    {33929, AV::CaptionFixed, 23, AV::MeasurePage, 3, 3, L"MD_AP", 2, false, false},
    {39938, AV::CaptionFixed, 27, AV::MeasurePage, 3, 3, L"MD_CP", 2, false, false},
    {39871, AV::CaptionFixed, 29, AV::MeasurePage, 3, 3, L"MD_IP", 2, false, false},
    {33930, AV::CaptionFixed, 31, AV::MeasurePage, 3, 3, L"MD_VA", 2, false, false},
    {33931, AV::CaptionFixed, 33, AV::MeasurePage, 0, 3, L"MD_A", 2, false, false},
};
// Again each magnitude is one above its partner: MD_AP is 23 and NMD_AP is 24.
const AV::RowLayout kCompactGeneratedDemandRows[4] = {
    {33929, AV::CaptionFixed, 24, AV::MeasurePage, 3, 3, L"NMD_AP", 2, false, false},
    {39938, AV::CaptionFixed, 28, AV::MeasurePage, 3, 3, L"NMD_CP", 2, false, false},
    {39871, AV::CaptionFixed, 30, AV::MeasurePage, 3, 3, L"NMD_IP", 2, false, false},
    {33930, AV::CaptionFixed, 32, AV::MeasurePage, 3, 3, L"NMD_VA", 2, false, false},
};
// First and last index are both 3, so a single value row results.
const AV::RowLayout kCompactQuadrantRows[1] = {
    {32962, AV::CaptionFixed, 72, AV::MeasureNone, 3, 3, nullptr, -1, false, true},
};
// The range 1 to 2 gives two value rows.
const AV::RowLayout kCompactDigitalInputRows[1] = {
    {572, AV::CaptionIndexParam, 54, AV::MeasureNone, 1, 2, nullptr, -1, false, true},
};
// Same caption and magnitude as kAnalyserDigitalOutputRows, but the range runs to 4 instead of 2.
const AV::RowLayout kCompactDigitalOutputRows[1] = {
    {573, AV::CaptionIndexParam, 55, AV::MeasureNone, 1, 4, nullptr, -1, false, true},
};

// The order follows CompactBarBox. The HZ entry differs from the panel one in its last flag, so
// the two tables cannot simply share it.
const AV::BarBoxLayout kCompactBarBoxes[CompactBarCount] = {
    {342, 0, 0, 2, L"VPN", 6, false, nullptr, false}, {343, 1, 0, 2, L"VPP", 6, false, nullptr, false},
    {346, 3, 0, 2, L"DV", 2, false, nullptr, false},  {24510, 5, 0, 2, L"A", 2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 2, false, L"N", false},     {347, 8, 0, 2, L"DA", 2, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", true},     {33931, 33, 0, 3, L"MD_A", 2, false, nullptr, false},
    {32750, 52, 1, 1, L"AI1", 6, false, L"  ", true},
};
// The order follows CompactPairBox. Each entry names the lower magnitude of a pair; in the row
// tables the generated partner is the next number, as with 9 for AP and 10 for NAP, or 23 for
// MD_AP and 24 for NMD_AP.
const AV::BarBoxLayout kCompactPairBoxes[CompactPairCount] = {
    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},
    {344, 11, 0, 3, L"CP", 2, true, nullptr, false},
    {345, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {241, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {133, 17, 0, 3, L"PF", 32, false, nullptr, false},
    {32961, 19, 0, 3, L"COS", 32, false, nullptr, false},
    {33929, 23, 3, 3, L"MD_AP", 2, false, nullptr, false},
    {39938, 27, 3, 3, L"MD_CP", 2, false, nullptr, false},
    {39871, 29, 3, 3, L"MD_IP", 2, false, nullptr, false},
    {33930, 31, 3, 3, L"MD_VA", 2, false, nullptr, false},
};

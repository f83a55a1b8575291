/*
 * Constant tables that drive the four record graph types ARM, FO, XFO and XFO3. Each type has one
 * Family, which sets its graph type, payload kind and point form and points at a table of code
 * rows. The code cut from a variable's name is held against the rows in order, and the row that
 * fits supplies the title, the phase form, the quantity and the magnitudes. Row order is therefore
 * part of the data.
 */
#include "graphs/GraphRecordFamilies.h"

#include "model/values/XCValueComplex.h"

namespace {

typedef RecordCodeRow FamilyRow;

// Tried in order; the first row whose prefix (and whole code) matches.
const RecordCodeRow kArmRows[] = {
    {L"ARMV", L"ARMVN", 33928, FamilyRow::kAlone, 1, 59, 0},
    {L"ARMV", nullptr, 808, FamilyRow::kLine, 1, 57, 372},
    {L"ARMA", L"ARMAN", 33927, FamilyRow::kAlone, 2, 58, 0},
    {L"ARMA", nullptr, 809, FamilyRow::kLine, 2, 56, 371},
    {L"IARMV", L"IARMVN", 36484, FamilyRow::kAlone, 1, 336, 0},
    {L"IARMV", nullptr, 36458, FamilyRow::kLine, 1, 334, 0},
    {L"IARMA", L"IARMAN", 36485, FamilyRow::kAlone, 2, 335, 0},
    {L"IARMA", nullptr, 36459, FamilyRow::kLine, 2, 333, 0},
    {L"ARMC", nullptr, 809, FamilyRow::kChannel, 2, 56, 0},
    {L"ARMMXCV", nullptr, 33085, FamilyRow::kLine, 3, 90, 0},
    {L"ARMMXPV", nullptr, 33086, FamilyRow::kLine, 2, 91, 0},
};

// FOAN has to stand before the open FOA row. That row has the same prefix and no whole code, so it
// would match FOAN first and title it " LN".
const RecordCodeRow kFoRows[] = {
    {L"FOV", nullptr, 33075, FamilyRow::kLine, 1, 0, 0},
    {L"FOA", L"FOAN", 33077, FamilyRow::kAlone, 2, 0, 0},
    {L"FOA", nullptr, 33076, FamilyRow::kLine, 2, 0, 0},
};

// These rows reuse the FO titles 33075 and 33076 under longer prefixes. FOXV2 takes the first row
// and becomes the title plus " L2", with phase 2.
const RecordCodeRow kXfoRows[] = {
    {L"FOXV", nullptr, 33075, FamilyRow::kLine, 1, 0, 0},
    {L"FOXA", nullptr, 33076, FamilyRow::kLine, 2, 0, 0},
};

// The whole codes come before the open row of their prefix. FOX3A1 falls past FOX3AN and FOX3AEL
// to title 35109 with " L1" and phase 1.
const RecordCodeRow kXfo3Rows[] = {
    {L"FOX3V", L"FOX3VN", 35110, FamilyRow::kAlone, 0, 0, 0},
    {L"FOX3V", nullptr, 35108, FamilyRow::kLine, 0, 0, 0},
    {L"FOX3A", L"FOX3AN", 35111, FamilyRow::kAlone, 0, 0, 0},
    {L"FOX3A", L"FOX3AEL", 35112, FamilyRow::kAlone, 0, 0, 0},
    {L"FOX3A", nullptr, 35109, FamilyRow::kLine, 0, 0, 0},
};

// N is deduced from the array itself, so a family's row count follows its table when rows are
// added. A plain pointer does not compile here.
template <size_t N> constexpr size_t recordRowCount(const RecordCodeRow (&)[N]) {
    return N;
}

} // namespace

// Filled by position, so the two flags on either side of the table must not trade places. This is
// the one family that probes orders, and its rows are the ones with magnitudes.
const XCXmlGraphSubsetRecord::Family kGraphFamilyARM = {XCXmlGraphSubset::kGraphARM,
                                                        true,
                                                        kArmRows,
                                                        recordRowCount(kArmRows),
                                                        true,
                                                        XCValueComplex::KindARM,
                                                        XCXmlGraphSubsetRecord::kHarmonicOrders,
                                                        true};
const XCXmlGraphSubsetRecord::Family kGraphFamilyFO = {XCXmlGraphSubset::kGraphFO,
                                                       false,
                                                       kFoRows,
                                                       recordRowCount(kFoRows),
                                                       false,
                                                       XCValueComplex::KindFO,
                                                       XCXmlGraphSubsetRecord::kSampleOffsets,
                                                       true};
const XCXmlGraphSubsetRecord::Family kGraphFamilyXFO = {XCXmlGraphSubset::kGraphXFO,
                                                        true,
                                                        kXfoRows,
                                                        recordRowCount(kXfoRows),
                                                        false,
                                                        XCValueComplex::KindXFO,
                                                        XCXmlGraphSubsetRecord::kSampleDates,
                                                        false};
// The payload kind is the FO one, so the payload alone does not tell XFO3 from FO; the graph type
// does.
const XCXmlGraphSubsetRecord::Family kGraphFamilyXFO3 = {XCXmlGraphSubset::kGraphXFO3,
                                                         false,
                                                         kXfo3Rows,
                                                         recordRowCount(kXfo3Rows),
                                                         false,
                                                         XCValueComplex::KindFO,
                                                         XCXmlGraphSubsetRecord::kSampleOffsets,
                                                         true};

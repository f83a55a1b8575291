/*
 * Holds the constant rows that set the axes of six graph types apart, so that one axis record
 * class can serve them by reading its row. Each row is filled by position, so its values must
 * follow the field order of Rule: graph type, comparison, x type, y type, x content, y from zero,
 * markers. The header's extern declarations must come first, since a namespace-level const would
 * otherwise be private to this file.
 */
#include "graphs/GraphAxisRules.h"

#include "graphs/XCXmlGraphSubset.h"

namespace {
typedef XCXmlGraphAxisRecord::Rule AxisRuleRow;
typedef XCXmlGraphSubset AxisRuleSeries;
typedef XCXmlGraphAxis AxisRuleAxis;
} // namespace

// The one row that also compares the order and starts y at zero.
const AxisRuleRow kGraphAxisARM = {AxisRuleSeries::kGraphARM, AxisRuleRow::kUnitQuantityOrder,
                                   AxisRuleAxis::kDouble,     AxisRuleAxis::kDouble,
                                   AxisRuleRow::kOrders,      true,
                                   AxisRuleRow::kNoMarkers};
const AxisRuleRow kGraphAxisFO = {AxisRuleSeries::kGraphFO, AxisRuleRow::kUnitQuantity, AxisRuleAxis::kDouble,
                                  AxisRuleAxis::kDouble,    AxisRuleRow::kOffsets,      false,
                                  AxisRuleRow::kNoMarkers};
// The one row that compares with kAll.
const AxisRuleRow kGraphAxisDEVQ = {AxisRuleSeries::kGraphDEVQ, AxisRuleRow::kAll,
                                    AxisRuleAxis::kDouble,      AxisRuleAxis::kDouble,
                                    AxisRuleRow::kDurations,    false,
                                    AxisRuleRow::kNoMarkers};
// Compares the unit alone, and pairs a date x scale with event markers.
const AxisRuleRow kGraphAxisVEVQ = {AxisRuleSeries::kGraphVEVQ, AxisRuleRow::kUnit,       AxisRuleAxis::kDate,
                                    AxisRuleAxis::kDouble,      AxisRuleRow::kEventDates, false,
                                    AxisRuleRow::kEventMarkers};
// Differs from the XFO3 row in its date x scale, sample dates and capture markers.
const AxisRuleRow kGraphAxisXFO = {AxisRuleSeries::kGraphXFO,   AxisRuleRow::kUnitQuantity,
                                   AxisRuleAxis::kDate,         AxisRuleAxis::kDouble,
                                   AxisRuleRow::kSampleDates,   false,
                                   AxisRuleRow::kCaptureMarkers};
const AxisRuleRow kGraphAxisXFO3 = {AxisRuleSeries::kGraphXFO3, AxisRuleRow::kUnitQuantity,
                                    AxisRuleAxis::kDouble,      AxisRuleAxis::kDouble,
                                    AxisRuleRow::kOffsets,      false,
                                    AxisRuleRow::kNoMarkers};

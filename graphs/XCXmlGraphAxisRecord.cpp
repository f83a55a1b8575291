/*
 * Decides which record-based series may share an axis and writes the scale and markers for them,
 * steered by the Rule given at construction. addSubset collects the series, comparing each
 * newcomer with the first one accepted, and the writing methods then read that list together with
 * the logged records. Orders and offsets come from the values of the axis's own series, while the
 * sample range and the capture markers scan the columns of the logger info. Series must therefore
 * be added before anything is written.
 */
#include "graphs/XCXmlGraphAxisRecord.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/Rounding.h"
#include "graphs/GraphAxisRules.h"
#include "graphs/GraphParameters.h"
#include "graphs/GraphText.h"
#include "graphs/XCXmlGraphSubsetRecord.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/values/XCValueComplexFO.h"
#include "model/values/XCValueComplexXFO.h"

namespace {

typedef XCXmlGraphAxisRecord::Rule AxisRule;

// Yields null for a series that does not derive from XCXmlGraphSubsetRecord, as the event series
// do not, so each caller tests the result before using it.
const XCXmlGraphSubsetRecord* axisRecordSeries(const XCXmlGraphSubset* subset) {
    return dynamic_cast<const XCXmlGraphSubsetRecord*>(subset);
}

// The rule's properties of the two series agree.
bool axisRecordCompatible(const AxisRule& rule, const XCXmlGraphSubset& first, const XCXmlGraphSubset& next) {
    // The comparisons build up step by step: kAll accepts at once, kUnit stops after unit and
    // stored power, and the remaining kinds go on to the quantity. Only kUnitQuantityOrder also
    // asks for the same highest order, so under it a series up to order 25 and one up to order 40
    // need separate axes.
    if (rule.compare == AxisRule::kAll)
        return true;
    if (next.getUnit() != first.getUnit() || next.getDecimals() != first.getDecimals())
        return false;
    if (rule.compare == AxisRule::kUnit)
        return true;
    const XCXmlGraphSubsetRecord* a = axisRecordSeries(&first);
    const XCXmlGraphSubsetRecord* b = axisRecordSeries(&next);
    if (a == nullptr || b == nullptr || a->getQuantity() != b->getQuantity())
        return false;
    return rule.compare != AxisRule::kUnitQuantityOrder || a->getHighestOrder() == b->getHighestOrder();
}

// The extended waveform payload of a logged variable's cell in the first
// record; null for anything else.
const XCValueComplexXFO* axisRecordCapture(LoggerDataRecordList& records, int column) {
    // Takes the first record without testing that there is one, so callers must rule out an empty
    // list first, as writeSampleRange and writeCaptureMarkers do.
    const LoggerDataRecord::Cell* cell = records.begin()->cell(column);
    const XCValueComplex* payload = cell != nullptr ? cell->value.getComplex() : nullptr;
    // The kind test is what makes the static cast below valid.
    if (payload == nullptr || payload->getKind() != XCValueComplex::KindXFO)
        return nullptr;
    return static_cast<const XCValueComplexXFO*>(payload);
}

// Writes one dotted vertical line at a date, labelled with that same date. The flag picks the side
// of the line the label stands on, and height is its relative y position, which lets the caller
// stagger labels that would otherwise overlap.
void axisRecordMarker(XCHttpResponse& out, const XCDateTime& at, bool right, int height) {
    char text[256];
    out.writeText("<annotation><type>VERTICAL</type><xScale>ABSOLUTE</xScale><xLimit>");
    writeGraphDate(out, at);
    out.writeText("</xLimit><graphInfo><width>1</width><color>FFFFFF</color><style>DOT</style>"
                  "<spaceLength>2</spaceLength><dotLength>1</dotLength><dashLength>6</dashLength>"
                  "<dotLength>2</dotLength></graphInfo><annotationText>");
    std::snprintf(text, sizeof text, "<xPosition>%s</xPosition><yScale>RELATIVE</yScale><y>%d</y>",
                  right ? "RIGHT" : "LEFT", height);
    out.writeText(text);
    out.writeText("<text><textDate><date>");
    writeGraphDate(out, at);
    out.writeText("</date></textDate></text></annotationText></annotation>");
}

} // namespace

// Keeps a reference, not a copy, so the rule must outlive the axis.
XCXmlGraphAxisRecord::XCXmlGraphAxisRecord(const Rule& rule) : m_rule(rule) {}

int XCXmlGraphAxisRecord::getGraphType() const {
    return m_rule.graphType;
}

// A refused series leaves the axis unchanged and gives false. The first series only has to match
// the graph type; later ones are compared with the first alone, which is enough because the
// compared properties are tested for equality. The pointer is stored without taking ownership.
bool XCXmlGraphAxisRecord::addSubset(XCXmlGraphSubset* subset) {
    if (subset == nullptr || subset->getGraphType() != m_rule.graphType)
        return false;
    if (!m_subsets.empty() && !axisRecordCompatible(m_rule, *m_subsets.front(), *subset))
        return false;
    xType = m_rule.xType;
    yType = m_rule.yType;
    m_subsets.push_back(subset);
    return true;
}

int XCXmlGraphAxisRecord::writeXml(XCHttpResponse& out, const GraphParameters& parameters,
                                   const XCLoggerInfo& info, LoggerDataRecordList& records) {
    return writeFrame(out, parameters, info, records);
}

// Answers with the power the values are logged in, whereas the standard axis uses the power they
// are shown in.
int XCXmlGraphAxisRecord::unitTitlePower(const XCXmlGraphSubset& first) const {
    return first.getDecimals();
}

void XCXmlGraphAxisRecord::writeYContent(XCHttpResponse& out, const GraphParameters&) {
    if (m_rule.yFromZero)
        out.writeText("<min>0</min>");
}

void XCXmlGraphAxisRecord::writeXContent(XCHttpResponse& out, const GraphParameters& parameters,
                                         const XCLoggerInfo& info, LoggerDataRecordList& records) {
    switch (m_rule.x) {
    case AxisRule::kOrders:
        writeTitleId(out, 32814);
        writeOrders(out, info, records);
        break;
    case AxisRule::kOffsets:
        out.writeText("<title><text><textStr>ms</textStr></text></title>");
        writeOffsets(out, info, records);
        break;
    case AxisRule::kDurations:
        out.writeText("<title><text><textStr>ms</textStr></text></title><min>0</min>");
        break;
    case AxisRule::kEventDates:
        writeTitleId(out, 32430);
        break;
    case AxisRule::kSampleDates:
        writeTitleId(out, 32430);
        writeSampleRange(out, parameters, info, records);
        break;
    }
}

// Labels every whole order between the lowest and the highest found in the first record's values.
// Series covering 0 to 25 and 2 to 40 give ticks 0 to 40, including orders that no series holds.
void XCXmlGraphAxisRecord::writeOrders(XCHttpResponse& out, const XCLoggerInfo& info,
                                       LoggerDataRecordList& records) const {
    // The start values are reversed on purpose: if no series supplies an order, lowest stays above
    // highest and the loop below writes nothing.
    int lowest = INT_MAX, highest = INT_MIN;
    for (const XCXmlGraphSubset* subset : m_subsets) {
        const XCXmlGraphSubsetRecord* series = axisRecordSeries(subset);
        XCValue value;
        if (series == nullptr || !series->firstRecordValue(value, info, records))
            continue;
        const auto* arm = static_cast<const XCValueComplexARM*>(value.getComplex());
        if (arm->orders.empty())
            continue;
        // Reads just the two ends, which relies on the orders being stored in rising order.
        lowest = std::min(lowest, arm->orders.front());
        highest = std::max(highest, arm->orders.back());
    }
    char text[256];
    for (int order = lowest; order <= highest && highest != INT_MIN; ++order) {
        std::snprintf(text, sizeof text, "<value><x>%d</x><text><textStr>%d</textStr></text></value>", order,
                      order);
        out.writeText(text);
    }
}

// Merges the sample offsets of the series into one rising list, so that series sampled at the same
// moments share their ticks.
void XCXmlGraphAxisRecord::writeOffsets(XCHttpResponse& out, const XCLoggerInfo& info,
                                        LoggerDataRecordList& records) const {
    std::vector<double> offsets;
    for (const XCXmlGraphSubset* subset : m_subsets) {
        const XCXmlGraphSubsetRecord* series = axisRecordSeries(subset);
        XCValue value;
        if (series == nullptr || !series->firstRecordValue(value, info, records))
            continue;
        const auto* wave = static_cast<const XCValueComplexFO*>(value.getComplex());
        offsets.insert(offsets.end(), wave->abscissae.begin(), wave->abscissae.end());
    }
    std::sort(offsets.begin(), offsets.end());
    // std::unique drops equal neighbours only, so the sort has to come first. The comparison is on
    // the exact values, before rounding.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (double offset : offsets) {
        // Position and label use the same rounded number, so a tick stands where its text says:
        // 1.66667 is written as 1.667 in both places.
        const double shown = roundHalfUp(offset, 3);
        out.writeText("<value><x>");
        writeGraphDouble(out, shown);
        out.writeText("</x><text><textValue><value>");
        writeGraphDouble(out, shown);
        out.writeText("</value><decimals>3</decimals></textValue></text></value>");
    }
}

// Widens the range from the requested begin to cover the captured samples. It looks at every
// variable of the info, not just the series on this axis. With no records it writes no limits at
// all.
void XCXmlGraphAxisRecord::writeSampleRange(XCHttpResponse& out, const GraphParameters& parameters,
                                            const XCLoggerInfo& info, LoggerDataRecordList& records) const {
    if (records.size() == 0)
        return;
    // Both ends start at the requested begin, so that date is always inside the range; if no
    // column holds a capture with samples, minimum and maximum are both equal to it.
    XCDateTime minimum = parameters.begin, maximum = parameters.begin;
    for (int column = 0; column < static_cast<int>(info.variableCount()); ++column) {
        const XCValueComplexXFO* capture = axisRecordCapture(records, column);
        if (capture == nullptr || capture->times.empty())
            continue;
        // The first and last sample times stand for the whole capture, which relies on the times
        // being in rising order.
        if (capture->times.front() < minimum)
            minimum = capture->times.front();
        if (capture->times.back() > maximum)
            maximum = capture->times.back();
    }
    out.writeText("<min>");
    writeGraphDate(out, minimum);
    out.writeText("</min><max>");
    writeGraphDate(out, maximum);
    out.writeText("</max>");
}

// Marks the record's own time with a label on the right, then each distinct capture offset with a
// label on the left. Without records there is no time to mark and nothing is written.
void XCXmlGraphAxisRecord::writeCaptureMarkers(XCHttpResponse& out, const XCLoggerInfo& info,
                                               LoggerDataRecordList& records) const {
    if (records.size() == 0)
        return;
    const XCDateTime recordTime = records.begin()->date;
    axisRecordMarker(out, recordTime, true, 90);
    std::vector<XCDateTime> marked;
    int height = 90;
    for (int column = 0; column < static_cast<int>(info.variableCount()); ++column) {
        const XCValueComplexXFO* capture = axisRecordCapture(records, column);
        // An offset of exactly -1.0 gets no marker.
        if (capture == nullptr || capture->offset == -1.0)
            continue;
        // The cast drops the fraction, so offsets of 12.2 and 12.7 lead to the same date and share
        // one marker.
        const XCDateTime at = recordTime + XCTimeSpan(0, 0, 0, 0, static_cast<int32_t>(capture->offset), 0);
        // The record's time is not put in this list, so a capture offset of 0 still gets its own
        // left-hand marker on the same date.
        if (std::find(marked.begin(), marked.end(), at) != marked.end())
            continue;
        marked.push_back(at);
        axisRecordMarker(out, at, false, height);
        // Each marker written lowers the next label by 5: 90, 85, 80 and so on, reaching 5 at the
        // eighteenth, where it stays. Skipped duplicates use up no step.
        height = height - 5 < 5 ? 5 : height - 5;
    }
}

// Event markers are left to the series themselves through writeAnnotations, which writes nothing
// unless a series overrides it. A rule with neither marker kind produces no output here.
void XCXmlGraphAxisRecord::writeMarkers(XCHttpResponse& out, const GraphParameters& parameters,
                                        const XCLoggerInfo& info, LoggerDataRecordList& records) {
    if (m_rule.markers == AxisRule::kCaptureMarkers)
        writeCaptureMarkers(out, info, records);
    else if (m_rule.markers == AxisRule::kEventMarkers)
        for (XCXmlGraphSubset* subset : m_subsets)
            subset->writeAnnotations(out, parameters, info, records);
}

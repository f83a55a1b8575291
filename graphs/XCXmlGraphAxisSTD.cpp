/*
 * Groups standard series that can be read against one y scale and writes the date range and fixed
 * limits for that scale. addSubset compares each newcomer with the first series, and the y limits
 * and title power are later taken from that first series as the representative of the group. The x
 * range does not depend on the series: xRange works it out from the request parameters, the record
 * interval and, for the local variant, the variables' aggregations.
 */
#include "graphs/XCXmlGraphAxisSTD.h"

#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/time/XCDateTime.h"
#include "graphs/GraphParameters.h"
#include "graphs/GraphText.h"
#include "graphs/XCXmlGraphSubset.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVariable.h"

namespace {

const int kAxisStdPowerFactorBit = 0x80;
const int kAxisStdDiscrete = 10;
// Limits beyond this magnitude are written as 0 by axisStdWriteLimit.
const double kAxisStdLimit = 99999999.0;

// Scale kinds 3 and 4 draw shares; each shares an axis only with its own
// kind. Ordinary scales compare unit, stored power and limits.
bool axisStdCompatible(const XCXmlGraphSubset& first, const XCXmlGraphSubset& next) {
    const int k = next.getScaleKind();
    const int f = first.getScaleKind();
    if (k == 3)
        return f == 3;
    if (k == 4)
        return f == 4;
    if (f == 3 || f == 4)
        return false;
    // The limits are compared even when neither series has any, so series without limits must
    // report equal placeholder values, as the base class does with -1.0.
    return next.getUnit() == first.getUnit() && next.getDecimals() == first.getDecimals() &&
           next.hasMaxValue() == first.hasMaxValue() && next.hasMinValue() == first.hasMinValue() &&
           next.getMaxValue() == first.getMaxValue() && next.getMinValue() == first.getMinValue();
}

// No variable that binds has an aggregation other than DISCRETE.
bool axisStdAllDiscrete(const XCLoggerInfo& info) {
    for (auto it = info.variablesBegin(); it != info.variablesEnd(); ++it) {
        XCVariable* variable = it->get();
        // Variables that are null or cannot be bound are passed over, as are those that give no
        // info below. An info with no usable variable therefore counts as all discrete. The check
        // may bind variables as a side effect.
        if (variable == nullptr || (!variable->isBound() && !variable->bind()))
            continue;
        VariableInfo vi;
        if (variable->getInfo(vi) && vi.aggregation != kAxisStdDiscrete)
            return false;
    }
    return true;
}

void axisStdWriteLimit(XCHttpResponse& out, const char* open, double value, const char* close) {
    out.writeText(open);
    // The element is still written for an oversized limit, but with 0 as its value; exactly
    // 99999999 is kept.
    writeGraphDouble(out, value > kAxisStdLimit || value < -kAxisStdLimit ? 0.0 : value);
    out.writeText(close);
}

} // namespace

int XCXmlGraphAxisSTD::getGraphType() const {
    return XCXmlGraphSubset::kGraphSTD;
}

bool XCXmlGraphAxisSTD::addSubset(XCXmlGraphSubset* subset) {
    if (subset == nullptr || subset->getGraphType() != getGraphType())
        return false;
    if (!m_subsets.empty() && !axisStdCompatible(*m_subsets.front(), *subset))
        return false;
    xType = kDate;
    // Every accepted series sets the y type again, so the one added last decides it.
    yType = (subset->getVariableFlags() & kAxisStdPowerFactorBit) != 0 ? kPfDouble : kDouble;
    m_subsets.push_back(subset);
    return true;
}

int XCXmlGraphAxisSTD::writeXml(XCHttpResponse& out, const GraphParameters& parameters,
                                const XCLoggerInfo& info, LoggerDataRecordList& records) {
    return writeFrame(out, parameters, info, records);
}

// Moves both ends back by the same margin, so the length of the span is kept. With a period of
// 3600 seconds the margin is 1800, and 10:00 to 14:00 becomes 09:30 to 13:30.
void XCXmlGraphAxisSTD::xRange(const GraphParameters& parameters, const XCLoggerInfo& info,
                               const LoggerDataRecordList& records, bool localVariant, XCDateTime& minimum,
                               XCDateTime& maximum) {
    const int period = parameters.period.getTotalSeconds();
    int64_t margin;
    // For -1 the record list's own interval takes the place of a period. An interval at the top of
    // the 32-bit range gives no shift.
    if (period == -1) {
        const int aggregation = records.interval().getTotalSeconds();
        margin = aggregation >= 2147483647 ? 0 : aggregation / 2;
    } else if (period == -2) {
        const double plotted = (parameters.end - parameters.begin).getTotalSeconds();
        const double requested = (parameters.requestEnd - parameters.requestBegin).getTotalSeconds();
        // For -2 the margin comes to half the requested span: 7200 seconds plotted for 3600
        // requested gives r = 2 and a margin of 1800. A requested span of zero would divide by
        // zero, so r becomes 1 and the margin is half the plotted span.
        double r = requested != 0.0 ? plotted / requested : 0.0;
        if (r <= 0.0)
            r = 1.0;
        margin = static_cast<int64_t>(plotted / (2.0 * r));
    } else {
        margin = period / 2;
    }
    // The test order matters: variables are examined, and possibly bound, only for the local
    // variant.
    if (localVariant && axisStdAllDiscrete(info))
        margin = 0;
    const XCTimeSpan back(0, 0, 0, static_cast<int32_t>(margin), 0, 0);
    minimum = parameters.begin - back;
    maximum = parameters.end - back;
}

void XCXmlGraphAxisSTD::writeXContent(XCHttpResponse& out, const GraphParameters& parameters,
                                      const XCLoggerInfo& info, LoggerDataRecordList& records) {
    if (xType != kDate)
        return;
    writeTitleId(out, 32430);
    const DriverSettings* settings = DriverSettings::getInstance();
    XCDateTime minimum, maximum;
    // Missing settings count as not local, so the shift then always applies.
    xRange(parameters, info, records, settings != nullptr && settings->isLocalProduct(), minimum, maximum);
    out.writeText("<min>");
    writeGraphDate(out, minimum);
    out.writeText("</min><max>");
    writeGraphDate(out, maximum);
    out.writeText("</max>");
}

void XCXmlGraphAxisSTD::writeYContent(XCHttpResponse& out, const GraphParameters&) {
    if (m_subsets.empty())
        return;
    // Ordinary series on this axis have the same limits, so the first speaks for all. For scale
    // kinds 3 and 4 limits are not compared on adding, and the first series' limits still apply.
    const XCXmlGraphSubset& first = *m_subsets.front();
    if (first.hasMinValue())
        axisStdWriteLimit(out, "<min>", first.getMinValue(), "</min>");
    if (first.hasMaxValue())
        axisStdWriteLimit(out, "<max>", first.getMaxValue(), "</max>");
}

int XCXmlGraphAxisSTD::unitTitlePower(const XCXmlGraphSubset& first) const {
    return first.getUnitExponent();
}

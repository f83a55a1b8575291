/*
 * Groups series onto axes and writes them as one zone element. addSubset offers a series to the
 * existing axes in order and falls back to a new axis from createAxis, chosen by the series' graph
 * type. The first series on the first axis has a special role: its unit helps to decide whether a
 * refused series may open another axis, and its scale kind sets the zone's type in writeXml.
 */
#include "graphs/XCXmlGraphZone.h"

#include "graphs/XCXmlGraphAxisARM.h"
#include "graphs/XCXmlGraphAxisDEVQ.h"
#include "graphs/XCXmlGraphAxisFO.h"
#include "graphs/XCXmlGraphAxisSTD.h"
#include "graphs/XCXmlGraphAxisVEVQ.h"
#include "graphs/XCXmlGraphAxisXFO.h"
#include "graphs/XCXmlGraphAxisXFO3.h"
#include "graphs/XCXmlGraphSubset.h"
#include "http/wire/XCHttpResponse.h"

XCXmlGraphZone::XCXmlGraphZone() = default;

XCXmlGraphZone::~XCXmlGraphZone() {
    // Only the axes are deleted here; the series they refer to must be freed by their own owner.
    for (XCXmlGraphAxis* axis : m_axes)
        delete axis;
}

// The caller owns the new axis; addSubset hands it to m_axes, whose entries the destructor
// deletes.
XCXmlGraphAxis* XCXmlGraphZone::createAxis(int graphType) {
    switch (graphType) {
    case XCXmlGraphSubset::kGraphSTD:
        return new XCXmlGraphAxisSTD();
    case XCXmlGraphSubset::kGraphARM:
        return new XCXmlGraphAxisARM();
    case XCXmlGraphSubset::kGraphFO:
        return new XCXmlGraphAxisFO();
    case XCXmlGraphSubset::kGraphDEVQ:
        return new XCXmlGraphAxisDEVQ();
    case XCXmlGraphSubset::kGraphVEVQ:
        return new XCXmlGraphAxisVEVQ();
    case XCXmlGraphSubset::kGraphXFO:
        return new XCXmlGraphAxisXFO();
    case XCXmlGraphSubset::kGraphXFO3:
        return new XCXmlGraphAxisXFO3();
    default:
        return nullptr;
    }
}

bool XCXmlGraphZone::addSubset(XCXmlGraphSubset* subset, bool allowNewAxis, bool mixUnitsInZone) {
    bool newAxis = allowNewAxis;
    const int n = subset->getScaleKind();
    for (XCXmlGraphAxis* axis : m_axes) {
        const int k = axis->subsets().empty() ? 0 : axis->subsets().front()->getScaleKind();
        // Kinds up to 2 may share an axis and kind 4 joins only kind 4. Kind 3 matches nothing,
        // not even another 3, so allowNewAxis alone decides for it. An axis without series counts
        // as kind 0.
        if (!((k <= 2 && n <= 2) || (k == 4 && n == 4)))
            continue;
        if (axis->addSubset(subset))
            return true;
        const XCXmlGraphAxis* firstAxis = m_axes.front();
        const bool sameUnit =
            !firstAxis->subsets().empty() && firstAxis->subsets().front()->getUnit() == subset->getUnit();
        // A refusal by a compatible axis replaces the caller's allowNewAxis: the unit of the
        // zone's first series, or mixUnitsInZone, now decides.
        newAxis = sameUnit ? true : mixUnitsInZone;
    }
    if (!newAxis)
        return false;
    XCXmlGraphAxis* axis = createAxis(subset->getGraphType());
    // Leaving before push_back keeps null out of m_axes, which the loops dereference unchecked.
    if (axis == nullptr)
        return false;
    axis->addSubset(subset);
    m_axes.push_back(axis);
    return true;
}

int XCXmlGraphZone::writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                             LoggerDataRecordList& records) {
    out.writeText("<zone>");
    // A zone without series gets no type element, as there is no scale kind to read.
    if (!m_axes.empty() && !m_axes.front()->subsets().empty()) {
        const int kind = m_axes.front()->subsets().front()->getScaleKind();
        out.writeText(kind == 3   ? "<type>CHEESE_VARIABLE</type>"
                      : kind == 4 ? "<type>CHEESE_PERIOD</type>"
                                  : "<type>SUBSET</type>");
    }
    out.writeText(
        "<graphInfo><static>T</static><hasLegends>T</hasLegends><hasTexts>T</hasTexts></graphInfo>");
    for (XCXmlGraphAxis* axis : m_axes)
        axis->writeXml(out, parameters, info, records);
    out.writeText("</zone>");
    return 1;
}

#include "views/framework/XCDriverControlFasorGraph.h"

#include <cwchar>
#include <cstdio>
#include <cwchar>

#include "views/framework/XCViewSink.h"

XCDriverControlFasorGraph::XCFasor::XCFasor(bool isFixed, int w, int c)
    : fixed(isFixed), scale(nullptr), width(w), color(c), hasFont(false), hasArrow(true), moduleValue(0.0),
      degreesValue(0.0) {}

XCDriverControlFasorGraph::XCFasor::~XCFasor() = default;

void XCDriverControlFasorGraph::XCFasor::describe(XCViewSink& sink) const {
    sink.open(fixed ? L"fixedFasor" : L"fasor");
    if (scale)
        sink.leaf(L"scaleId", scale->id);
    sink.leafInt(L"width", width);
    sink.leafHex6(L"color", color);
    sink.leafBool(L"hasArrow", hasArrow);
    if (!label.empty()) {
        std::vector<XCDriverControl::XCText> items;
        items.reserve(label.size());
        for (const XCWString& text : label)
            items.emplace_back(text.data());
        XCDriverControl::TextList list;
        for (XCDriverControl::XCText& item : items)
            list.push_back(&item);
        describeTextList(sink, list);
    }
    if (hasFont)
        font.describe(sink);
    if (fixed) {
        sink.leafDouble(L"module", "%.2f", moduleValue);
        sink.leafDouble(L"degrees", "%.2f", degreesValue);
    } else {
        sink.leaf(L"module", moduleVariable);
        sink.leaf(L"degrees", degreesVariable);
    }
    sink.close();
}

XCDriverControlFasorGraph::XCDriverControlFasorGraph()
    : horizontalAlign(16), verticalAlign(16), hasXAxis(true), hasYAxis(true) {}

XCDriverControlFasorGraph::~XCDriverControlFasorGraph() {
    for (SScale* scale : m_scales)
        delete scale;
    for (XCFasor* fasor : m_fasors)
        delete fasor;
    for (XCFasor* fasor : m_fixedFasors)
        delete fasor;
    for (SCircle* circle : m_circles)
        delete circle;
    for (SLegend* legend : m_legends)
        delete legend;
}

XCDriverControlFasorGraph::SScale* XCDriverControlFasorGraph::addScale(int type, const wchar_t* id,
                                                                       double limit) {
    m_scales.push_back(new SScale{type, XCWString(id ? id : L""), limit});
    return m_scales.back();
}

XCDriverControlFasorGraph::XCFasor* XCDriverControlFasorGraph::addFasor(int width, int color) {
    m_fasors.push_back(new XCFasor(false, width, color));
    return m_fasors.back();
}

XCDriverControlFasorGraph::XCFasor* XCDriverControlFasorGraph::addFixedFasor(int width, int color) {
    m_fixedFasors.push_back(new XCFasor(true, width, color));
    return m_fixedFasors.back();
}

int XCDriverControlFasorGraph::addCircle(int width, int color, double limit) {
    m_circles.push_back(new SCircle{width, color, limit});
    return 1;
}

int XCDriverControlFasorGraph::addLegend(int quadrant, const std::vector<XCWString>& texts) {
    m_legends.push_back(new SLegend{quadrant, texts, XCDriverControlFont(), false});
    return 1;
}

int XCDriverControlFasorGraph::addLegendWithFont(int quadrant, const std::vector<XCWString>& texts,
                                                 const wchar_t* fontName, double size, int style,
                                                 int horizontalAlignArg, int verticalAlignArg, int color,
                                                 int fontMask) {
    SLegend* legend = new SLegend{quadrant, texts, XCDriverControlFont(), true};
    legend->font.name = XCWString(fontName ? fontName : L"");
    legend->font.size = size;
    legend->font.style = style;
    legend->font.horizontalAlign = horizontalAlignArg;
    legend->font.verticalAlign = verticalAlignArg;
    legend->font.color = color;
    legend->font.mask = static_cast<uint16_t>(fontMask);
    m_legends.push_back(legend);
    return 1;
}

void XCDriverControlFasorGraph::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"fasorGraph");
    describeCommon(sink, size, withFont);
    const wchar_t* horizontal = alignmentWord(horizontalAlign);
    if (*horizontal)
        sink.leaf(L"horizontalAlign", horizontal);
    const wchar_t* vertical = alignmentWord(verticalAlign);
    if (*vertical)
        sink.leaf(L"verticalAlign", vertical);
    sink.leafBool(L"hasXAxis", hasXAxis);
    sink.leafBool(L"hasYAxis", hasYAxis);
    for (const SScale* scale : m_scales) {
        sink.open(L"scale");
        sink.leaf(L"type", scale->type == 1 ? L"FIRST_MAX" : scale->type == 2 ? L"TOTAL_MAX" : L"ACTUAL_MAX");
        sink.leaf(L"id", scale->id);
        sink.leafDouble(L"limit", "%.2f", scale->limit);
        sink.close();
    }
    for (const XCFasor* fasor : m_fasors)
        fasor->describe(sink);
    for (const XCFasor* fasor : m_fixedFasors)
        fasor->describe(sink);
    for (const SCircle* circle : m_circles) {
        sink.open(L"circle");
        sink.leafInt(L"width", circle->width);
        sink.leafHex6(L"color", circle->color);
        sink.leafDouble(L"limit", "%.2f", circle->limit);
        sink.close();
    }
    for (const SLegend* legend : m_legends) {
        wchar_t name[32];
        std::swprintf(name, 32, L"legendQ%d", legend->quadrant);
        sink.open(name);
        if (!legend->texts.empty()) {
            std::vector<XCText> items;
            items.reserve(legend->texts.size());
            for (const XCWString& text : legend->texts)
                items.emplace_back(text.data());
            TextList list;
            for (XCText& item : items)
                list.push_back(&item);
            describeTextList(sink, list);
        }
        if (legend->hasFont)
            legend->font.describe(sink);
        sink.close();
    }
    sink.close();
}

/*
 * Turns a list of variables and their drawing settings into one nested scadaGraph element. The
 * settings sit in parallel vectors joined by index, which addVariable fills; nothing is looked up
 * until describe runs. describe goes through the variables twice: the first pass writes their ids
 * and collects the distinct unit texts, and the second, once the axes are written, adds a subset
 * for each. Both passes bind the variable afresh, and one that cannot be bound keeps its id and
 * drawing settings but loses whatever comes from its information.
 */
#include "views/framework/XCDriverControlGraph.h"

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "views/framework/XCViewSink.h"

namespace {

// Null for a code outside 0 to 4; the caller then leaves the element out.
const wchar_t* graphSubsetTypeWord(int code) {
    static const wchar_t* const words[] = {L"LINE", L"BAR", L"POINT", L"CHEESE_VARIABLE", L"CHEESE_PERIOD"};
    return code >= 0 && code <= 4 ? words[code] : nullptr;
}

// The same style number means different things by type: style 1 is DASH for type 0 but CIRCLE5X5
// for every other type. Styles 5 to 7 give the same word in both tables. Null outside 0 to 7.
const wchar_t* graphStyleWord(int style, int type) {
    static const wchar_t* const lineWords[] = {L"SOLID",        L"DASH",    L"DOT",      L"DASH_DOT",
                                               L"DASH_DOT_DOT", L"PLUS5X5", L"CROSS3X3", L"PLUS3X3"};
    static const wchar_t* const pointWords[] = {L"POINT",    L"CIRCLE5X5", L"BOX5X5",   L"DIAMOND5X5",
                                                L"CROSS5X5", L"PLUS5X5",   L"CROSS3X3", L"PLUS3X3"};
    if (style < 0 || style > 7)
        return nullptr;
    return type == 0 ? lineWords[style] : pointWords[style];
}

const wchar_t* graphValueTypeWord(int code) {
    static const wchar_t* const words[] = {L"STD", L"AVE", L"MAX", L"MIN", L"LAST", L"FIRST", L"SUM"};
    return code >= 0 && code <= 6 ? words[code] : nullptr;
}

// A list shorter than the variables counts as holding 0 for the rest, so describe can index every
// list by the variable's position.
int graphAt(const std::vector<int32_t>& list, size_t i) {
    return i < list.size() ? list[i] : 0;
}

// Writes one axis description. The vertical flag turns the title by 90 degrees, moves the axis
// from BOTTOM to LEFT and swaps the two gaps: 4 and 2 become 2 and 4.
void describeGraphAxisInfo(XCViewSink& sink, const wchar_t* name, const wchar_t* type, const XCWString& title,
                           bool vertical) {
    sink.open(name);
    sink.leaf(L"type", type);
    sink.open(L"title");
    XCDriverControl::XCText text(title.data());
    // The list points at a local object, so it must not be given to deleteTextList.
    XCDriverControl::TextList list{&text};
    describeTextList(sink, list);
    sink.close();
    sink.open(L"graphInfo");
    sink.open(L"texts");
    sink.leaf(L"draw", L"T");
    sink.close();
    sink.open(L"title");
    sink.leaf(L"orientation", vertical ? L"90" : L"0");
    sink.close();
    sink.leaf(L"position", vertical ? L"LEFT" : L"BOTTOM");
    sink.leaf(L"drawBaseLine", L"T");
    sink.leaf(L"baseLineColor", L"000000");
    sink.leaf(L"drawTicks", L"T");
    sink.leaf(L"ticksColor", L"000000");
    sink.leaf(L"ticksLength", L"3");
    sink.leaf(L"gapX", vertical ? L"2" : L"4");
    sink.leaf(L"gapY", vertical ? L"4" : L"2");
    sink.close();
    sink.close();
}

} // namespace

// Window type 2 is written as DATE. The background type stays empty until setup or a direct
// assignment fills it.
XCDriverControlGraph::XCDriverControlGraph()
    : windowType(2), values(0), hasLegends(true), graphBackgroundColor(0xFFFFFF) {}

XCDriverControlGraph::~XCDriverControlGraph() = default;

// Replaces the window settings only; variables already added stay.
void XCDriverControlGraph::setup(int newWindowType, int newValues, bool newHasLegends,
                                 const XCWString& backgroundType, int backgroundColorArg) {
    windowType = newWindowType;
    values = newValues;
    hasLegends = newHasLegends;
    graphBackgroundType = backgroundType;
    graphBackgroundColor = backgroundColorArg;
}

// Every call appends to all six lists, and a null reference is stored as an empty string rather
// than skipped. That keeps index i pointing at the same variable in each of them.
void XCDriverControlGraph::addVariable(const wchar_t* reference, int color, int valueType, int type,
                                       int style, int width) {
    variables.emplace_back(reference ? reference : L"");
    colors.push_back(color);
    valueTypes.push_back(valueType);
    types.push_back(type);
    styles.push_back(style);
    widths.push_back(width);
}

void XCDriverControlGraph::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"scadaGraph");
    describeCommon(sink, size, withFont);
    sink.leaf(L"windowType", windowType == 0 ? L"VALUES" : windowType == 2 ? L"DATE" : L"SECONDS");
    sink.leafInt(L"values", values);
    std::vector<XCWString> units;
    for (const XCWString& reference : variables) {
        sink.open(L"variable");
        sink.leaf(L"id", reference);
        sink.close();
        XCDriverVariable variable;
        variable.setReference(reference);
        VariableInfo info;
        // The id is already written at this point; an unbound variable merely adds no unit, and so
        // no axis pair of its own.
        if (!variable.bind() || !variable.getInfo(info))
            continue;
        XCWString unit;
        formatUnitText(unit, info.unit, info.displayUnitsFactor);
        // Units are compared by their formatted text and kept in the order first seen: kWh, V, kWh
        // leaves kWh and V, which gives two axis pairs.
        bool known = false;
        for (const XCWString& seen : units)
            known = known || seen == unit;
        if (!known)
            units.push_back(unit);
    }
    sink.open(L"graph");
    sink.leaf(L"type", L"GSTD");
    sink.open(L"background");
    sink.leaf(L"type", graphBackgroundType);
    sink.leafHex6(L"color", graphBackgroundColor);
    sink.close();
    sink.open(L"graphInfo");
    sink.leaf(L"static", L"T");
    sink.leaf(L"hasZoom", L"T");
    sink.leaf(L"hasPan", L"T");
    sink.leaf(L"hasTooltip", L"T");
    sink.leaf(L"hasMagnifyingGlass", L"T");
    sink.leaf(L"hasTitle", L"F");
    sink.close();
    sink.open(L"zone");
    sink.leaf(L"static", L"T");
    sink.leaf(L"type", L"SUBSET");
    sink.open(L"graphInfo");
    sink.leaf(L"static", L"T");
    sink.leafBool(L"hasLegends", hasLegends);
    sink.leaf(L"hasTexts", L"T");
    sink.close();
    sink.open(L"axis");
    XCWString dateTitle;
    makeStringIdW(32430, dateTitle);
    // With no unit collected, no axis pair is written, yet the subsets still follow inside the
    // same axis element.
    for (const XCWString& unit : units) {
        describeGraphAxisInfo(sink, L"xInfo", L"DATE", dateTitle, false);
        describeGraphAxisInfo(sink, L"yInfo", L"DOUBLE", unit, true);
    }
    for (size_t i = 0; i < variables.size(); ++i) {
        sink.open(L"subset");
        sink.leaf(L"id", variables[i]);
        sink.open(L"graphInfo");
        sink.leaf(L"modified", L"T");
        // The type is needed twice: for its own word and to choose the table of style words.
        const int type = graphAt(types, i);
        if (const wchar_t* word = graphSubsetTypeWord(type))
            sink.leaf(L"type", word);
        if (const wchar_t* word = graphStyleWord(graphAt(styles, i), type))
            sink.leaf(L"style", word);
        sink.leafInt(L"width", graphAt(widths, i));
        sink.leafHex6(L"color", graphAt(colors, i));
        sink.close();
        XCDriverVariable variable;
        variable.setReference(variables[i]);
        VariableInfo info;
        // The title, the legend and the decimals and factors all depend on this lookup. If it
        // fails, the subset ends after its graphInfo.
        if (variable.bind() && variable.getInfo(info)) {
            // The description is copied as an element; one that does not
            // parse gives no title and no legend text, never raw markup.
            XmlDocument description;
            // The root belongs to the description document, which therefore has to live until both
            // copies below are written.
            const XmlNode* root = nullptr;
            if (info.description && description.parse(info.description))
                root = description.getRoot();
            if (root) {
                sink.open(L"title");
                sink.open(L"text");
                sink.copyElement(*root);
                sink.close();
                sink.close();
            }
            // The legend is written even without a description; it then lacks only its text.
            sink.open(L"legend");
            if (const wchar_t* word = graphValueTypeWord(graphAt(valueTypes, i)))
                sink.leaf(L"type", word);
            if (root) {
                sink.open(L"text");
                sink.copyElement(*root);
                sink.close();
            }
            sink.leaf(L"textPosition", L"RIGHT");
            sink.leaf(L"borderX", L"12");
            sink.leaf(L"borderY", L"3");
            sink.leaf(L"space", L"6");
            sink.leaf(L"representationWidth", L"20");
            sink.close();
            sink.leafInt(L"xDecimals", 0);
            sink.leafInt(L"yDecimals", info.displayDecimals);
            sink.leafInt(L"userUnitsFactor", info.displayUnitsFactor);
            sink.leafInt(L"unitsFactor", info.unitsFactor);
            sink.leafInt(L"period", 10);
        }
        sink.close();
    }
    // The four closes end axis, zone, graph and scadaGraph, in that order.
    sink.close();
    sink.close();
    sink.close();
    sink.close();
}

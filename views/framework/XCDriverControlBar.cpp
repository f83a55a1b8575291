/*
 * Gathers a bar widget's variables, coloured zones and annotations and describes them as one "bar"
 * element. The add methods allocate entries into three lists that the widget owns, and describe
 * writes each list in the order it was filled. Annotations carry text lists of their own, filled
 * through the pointer that addAnnotation returns. applyLimitZones turns limits into zones through
 * an adapter that calls addZone; it needs the first variable's factor, so variables have to be
 * added before limits are applied.
 */
#include "views/framework/XCDriverControlBar.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCViewSink.h"

// Orientation 2 is the horizontal form, so by default the height is described and the width is
// not.
XCDriverControlBar::XCDriverControlBar() : orientation(2), margin(5), height(-3), width(-4), barType(0) {}

XCDriverControlBar::~XCDriverControlBar() {
    for (Variable* variable : m_variables)
        delete variable;
    for (Zone* zone : m_zones)
        delete zone;
    for (Annotation* annotation : m_annotations)
        delete annotation;
}

// A null or empty id adds nothing, and the caller is not told. The first variable accepted also
// supplies the factor for the limit zones, so the order of the calls matters.
void XCDriverControlBar::addVariable(const wchar_t* id, const SelectionTypeSet& mask, int factor,
                                     int decimals, int position, int align) {
    if (!id || !*id)
        return;
    m_variables.push_back(new Variable{XCWString(id), factor, decimals, position, align, mask});
}

// A zone with none of the five low flag bits set would describe no part of itself and is not
// stored. backColor comes before textColor in the parameters but after it in the initialiser; all
// are int, so a mix-up would compile.
void XCDriverControlBar::addZone(int flags, double begin, double end, int barColor, int backColor,
                                 int textColor) {
    if ((flags & 0x1F) == 0)
        return;
    m_zones.push_back(new Zone{flags, begin, end, barColor, textColor, backColor});
}

XCDriverControlBar::Annotation* XCDriverControlBar::addAnnotation(double value, int position, int align) {
    m_annotations.push_back(new Annotation(value, position, align));
    return m_annotations.back();
}

// value goes into the annotation's "value" element and shownValue only into its text, so the two
// may differ: 80 and 176 mark the point 80 but show 176.
XCDriverControlBar::Annotation* XCDriverControlBar::addAnnotationWithText(double value, double shownValue,
                                                                          int position, int align) {
    Annotation* annotation = addAnnotation(value, position, align);
    addAnnotationNumberText(annotation, shownValue, -3, false, 0, 0);
    return annotation;
}

XCDriverControlBar::Annotation*
XCDriverControlBar::addAnnotationWithTexts(double value, const std::vector<XCWString>& texts, int position,
                                           int align) {
    Annotation* annotation = addAnnotation(value, position, align);
    addAnnotationTexts(annotation, texts);
    return annotation;
}

// A null annotation gives null back before anything is allocated. Otherwise the item belongs to
// the annotation's list, and the returned pointer is for further changes such as adding
// parameters.
XCDriverControl::XCText* XCDriverControlBar::addAnnotationText(Annotation* annotation, const wchar_t* text) {
    if (!annotation)
        return nullptr;
    annotation->texts.push_back(new XCText(text));
    return annotation->texts.back();
}

// Returns 0 only for a null annotation; an empty vector adds nothing and still returns 1.
int XCDriverControlBar::addAnnotationTexts(Annotation* annotation, const std::vector<XCWString>& texts) {
    if (!annotation)
        return 0;
    for (const XCWString& text : texts)
        annotation->texts.push_back(new XCText(text.data()));
    return 1;
}

XCDriverControl::XCText* XCDriverControlBar::addAnnotationNumberText(Annotation* annotation, double value,
                                                                     int decimals, bool thousandSeparator,
                                                                     int leftPadding, int rightPadding) {
    if (!annotation)
        return nullptr;
    annotation->texts.push_back(new XCText(value, decimals, thousandSeparator, leftPadding, rightPadding));
    return annotation->texts.back();
}

XCDriverControl::XCText* XCDriverControlBar::addAnnotationDateText(Annotation* annotation,
                                                                   const XCDateTime& date) {
    if (!annotation)
        return nullptr;
    annotation->texts.push_back(new XCText(date));
    return annotation->texts.back();
}

XCDriverControl::XCText* XCDriverControlBar::addAnnotationTextCopy(Annotation* annotation,
                                                                   const XCText& text) {
    if (!annotation)
        return nullptr;
    annotation->texts.push_back(new XCText(text));
    return annotation->texts.back();
}

namespace {

// Receives the ranges that computeLimitZones finds and stores each as a zone, with colours chosen
// by which. Flags 31 set all five low bits, while 15 leaves the bit worth 16 clear, so that part
// is not described. It holds a reference to the widget and must not outlive it.
struct BarZoneAdder : XCLimitZoneSink {
    explicit BarZoneAdder(XCDriverControlBar& widget) : target(widget) {}
    void add(double begin, double end, int which) override {
        if (which == 0)
            target.addZone(31, begin, end, 255, 255, 16777215);
        else if (which == 1)
            target.addZone(31, begin, end, 3595775, 3595775, 0);
        else
            target.addZone(15, begin, end, 5828967, 5828967, 0);
    }
    XCDriverControlBar& target;
};

} // namespace

// Without variables there is no factor to use, and front() on an empty vector is undefined, so the
// method returns first. New zones are appended to those already stored; a second call adds its own
// after them.
void XCDriverControlBar::applyLimitZones(int flags, double nominal, double maxWarning, double maxDanger,
                                         double minWarning, double minDanger) {
    if (m_variables.empty())
        return;
    BarZoneAdder adder(*this);
    computeLimitZones(adder, true, m_variables.front()->factor, flags, nominal, maxWarning, maxDanger,
                      minWarning, minDanger);
}

void XCDriverControlBar::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"bar");
    describeCommon(sink, size, withFont);
    // Any orientation but 2 counts as vertical. Only the size that fits the orientation is
    // written: height when horizontal, width when vertical.
    sink.leaf(L"orientation", orientation == 2 ? L"HORIZONTAL" : L"VERTICAL");
    sink.leafInt(L"margin", margin);
    if (orientation == 2)
        sink.leafInt(L"height", height);
    else
        sink.leafInt(L"width", width);
    sink.leaf(L"type", barType == 32 ? L"PF" : L"NORMAL");
    if (!levelVariable.isEmpty())
        sink.leaf(L"levelVariable", levelVariable);
    for (const Variable* variable : m_variables) {
        sink.open(L"variable");
        sink.leaf(L"id", variable->id);
        sink.leafBool(L"isSelectionable", isSelectionableMask(variable->selectionMask));
        sink.leafInt(L"factor", variable->factor);
        sink.leafInt(L"decimals", variable->decimals);
        sink.leaf(L"position", alignmentWord(variable->position));
        sink.leaf(L"align", alignmentWord(variable->align));
        sink.close();
    }
    for (const Zone* zone : m_zones) {
        sink.open(L"zone");
        // Each part is written only if its flag is set, so a zone may lack a begin or an end and
        // values stored without their flag stay out of the output. Limits are written with three
        // decimals, 12.3456 as 12.346.
        if (zone->flags & ZoneBegin)
            sink.leafDouble(L"begin", "%.3f", zone->begin);
        if (zone->flags & ZoneEnd)
            sink.leafDouble(L"end", "%.3f", zone->end);
        if (zone->flags & ZoneBarColor)
            sink.leafHex6(L"barColor", zone->barColor);
        if (zone->flags & ZoneTextColor)
            sink.leafHex6(L"textColor", zone->textColor);
        if (zone->flags & ZoneBackColor)
            sink.leafHex6(L"backColor", zone->backColor);
        sink.close();
    }
    // A bar with no zones of its own gets one fixed zone from 0.0 to 2.0 when barType has the bit
    // worth 32. A single stored zone, also one from applyLimitZones, is enough to suppress it.
    if (m_zones.empty() && (barType & 0x20)) {
        sink.open(L"zone");
        sink.leaf(L"begin", L"0.0");
        sink.leaf(L"end", L"2.0");
        sink.leafHex6(L"barColor", 65280);
        sink.leafHex6(L"textColor", 0);
        sink.close();
    }
    for (const Annotation* annotation : m_annotations) {
        sink.open(L"annotation");
        sink.leafDouble(L"value", "%.3f", annotation->value);
        // An annotation without texts gets no "text" element but keeps its value, position and
        // align.
        describeTextList(sink, annotation->texts);
        sink.leaf(L"position", alignmentWord(annotation->position));
        sink.leaf(L"align", alignmentWord(annotation->align));
        sink.close();
    }
    sink.close();
}

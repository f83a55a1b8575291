#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControl.h"

// A bar graph of one or more variables (kind 3), with coloured zones and
// annotated marks on its scale.
class XCDriverControlBar : public XCDriverControl {
public:
    enum { kKind = 3 };
    enum ZoneFlags {
        ZoneBegin = 0x01,
        ZoneEnd = 0x02,
        ZoneBarColor = 0x04,
        ZoneTextColor = 0x08,
        ZoneBackColor = 0x10,
    };

    struct Variable {
        XCWString id;
        int32_t factor;
        int32_t decimals;
        int32_t position;
        int32_t align;
        SelectionTypeSet selectionMask;
    };
    struct Zone {
        int32_t flags;
        double begin;
        double end;
        int32_t barColor;
        int32_t textColor;
        int32_t backColor;
    };
    struct Annotation {
        Annotation(double v, int p, int a) : value(v), position(p), align(a) {}
        ~Annotation() { deleteTextList(texts); }
        Annotation(const Annotation&) = delete;
        Annotation& operator=(const Annotation&) = delete;
        double value;
        TextList texts;
        int32_t position;
        int32_t align;
    };

    XCDriverControlBar();
    ~XCDriverControlBar() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    // The scale is the first variable's; a bar without variables has no
    // scale and gets no zones.
    void applyLimitZones(int flags, double nominal, double maxWarning, double maxDanger, double minWarning,
                         double minDanger) override;

    // Nothing for an empty id.
    void addVariable(const wchar_t* id, const SelectionTypeSet& mask, int factor, int decimals, int position,
                     int align);
    // Nothing when no bit of 0x1F is set.
    void addZone(int flags, double begin, double end, int barColor, int backColor, int textColor);
    Annotation* addAnnotation(double value, int position, int align);
    // A number text of shownValue with decimals -3.
    Annotation* addAnnotationWithText(double value, double shownValue, int position, int align);
    Annotation* addAnnotationWithTexts(double value, const std::vector<XCWString>& texts, int position,
                                       int align);
    // Each returns the new text, or null for a null annotation.
    XCText* addAnnotationText(Annotation* annotation, const wchar_t* text);
    int addAnnotationTexts(Annotation* annotation, const std::vector<XCWString>& texts);
    XCText* addAnnotationNumberText(Annotation* annotation, double value, int decimals,
                                    bool thousandSeparator, int leftPadding, int rightPadding);
    XCText* addAnnotationDateText(Annotation* annotation, const XCDateTime& date);
    XCText* addAnnotationTextCopy(Annotation* annotation, const XCText& text);

    const std::vector<Variable*>& getVariables() const { return m_variables; }
    const std::vector<Zone*>& getZones() const { return m_zones; }
    const std::vector<Annotation*>& getAnnotations() const { return m_annotations; }

    int32_t orientation;
    int32_t margin;
    int32_t height;
    int32_t width;
    XCWString levelVariable;
    int32_t barType;

private:
    std::vector<Variable*> m_variables;
    std::vector<Zone*> m_zones;
    std::vector<Annotation*> m_annotations;
};

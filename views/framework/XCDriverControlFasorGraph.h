#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"
#include "views/framework/XCDriverControlFont.h"

// A phasor diagram (kind 19): scales, measured phasors (length and angle
// from two variables), fixed phasors, reference circles and quadrant
// legends. No streamed form.
class XCDriverControlFasorGraph : public XCDriverControl {
public:
    enum { kKind = 19 };
    struct SScale {
        // 1 FIRST_MAX, 2 TOTAL_MAX, other values ACTUAL_MAX.
        int32_t type;
        XCWString id;
        double limit;
    };
    struct SCircle {
        int32_t width;
        int32_t color;
        double limit;
    };
    struct SLegend {
        int32_t quadrant;
        std::vector<XCWString> texts;
        XCDriverControlFont font;
        bool hasFont;
    };
    class XCFasor {
    public:
        explicit XCFasor(bool isFixed, int w, int c);
        virtual ~XCFasor();
        void describe(XCViewSink& sink) const;

        bool fixed;
        // One of the diagram's scales, not owned; may be null.
        const SScale* scale;
        int32_t width;
        int32_t color;
        std::vector<XCWString> label;
        XCDriverControlFont font;
        bool hasFont;
        bool hasArrow;
        XCWString moduleVariable;
        XCWString degreesVariable;
        double moduleValue;
        double degreesValue;
    };

    XCDriverControlFasorGraph();
    ~XCDriverControlFasorGraph() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    SScale* addScale(int type, const wchar_t* id, double limit);
    XCFasor* addFasor(int width, int color);
    XCFasor* addFixedFasor(int width, int color);
    int addCircle(int width, int color, double limit);
    int addLegend(int quadrant, const std::vector<XCWString>& texts);
    int addLegendWithFont(int quadrant, const std::vector<XCWString>& texts, const wchar_t* fontName,
                          double size, int style, int horizontalAlign, int verticalAlign, int color,
                          int fontMask);

    int32_t horizontalAlign;
    int32_t verticalAlign;
    bool hasXAxis;
    bool hasYAxis;

private:
    std::vector<SScale*> m_scales;
    std::vector<XCFasor*> m_fasors;
    std::vector<XCFasor*> m_fixedFasors;
    std::vector<SCircle*> m_circles;
    std::vector<SLegend*> m_legends;
};

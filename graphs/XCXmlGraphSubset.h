#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "graphs/GraphFont.h"

class XCHttpResponse;
class XCLoggerInfo;
class LoggerDataRecordList;
struct GraphParameters;

// One plotted series of a graph document: the variable's name as the request
// gave it, its legend and what the axes and zones ask of it. Each kind of
// series writes its own "<subset>" element. The builder owns every series;
// axes only refer to them.
class XCXmlGraphSubset {
public:
    // Graph type codes; there is no type 4.
    enum GraphType : int {
        kGraphNone = 0,
        kGraphSTD = 1,
        kGraphARM = 2,
        kGraphFO = 3,
        kGraphDEVQ = 5,
        kGraphVEVQ = 6,
        kGraphXFO = 7,
        kGraphXFO3 = 8,
        kGraphSQUARE = 9
    };
    // Legend kinds; any other value is STD.
    enum LegendKind : int { kLegendStd = 0, kLegendSum = 1, kLegendAve = 2, kLegendMax = 3, kLegendMin = 4 };

    explicit XCXmlGraphSubset(const XCWString& variableName);
    XCXmlGraphSubset(const XCXmlGraphSubset&) = delete;
    XCXmlGraphSubset& operator=(const XCXmlGraphSubset&) = delete;
    virtual ~XCXmlGraphSubset();

    // Writes the "<subset>" element; returns 1.
    virtual int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                         LoggerDataRecordList& records) = 0;
    // Writes nothing; returns 1.
    virtual int writeAnnotations(XCHttpResponse& out, const GraphParameters& parameters,
                                 const XCLoggerInfo& info, LoggerDataRecordList& records);
    // Adds the series' variable name to the info; returns 1.
    virtual int setLoggerInfo(XCLoggerInfo& info);
    virtual int getGraphType() const = 0;
    // The unit code of the variable; -1 here.
    virtual int getUnit() const { return -1; }
    // The power of ten the values are logged in; -1 here.
    virtual int getDecimals() const { return -1; }
    // The power of ten the values are shown in; -1 here.
    virtual int getUnitExponent() const { return -1; }
    // The variable's aggregation kind; 0 here.
    virtual int getVariableFlags() const { return 0; }
    virtual double getMaxValue() const { return -1.0; }
    virtual double getMinValue() const { return -1.0; }
    virtual bool hasMaxValue() const { return false; }
    virtual bool hasMinValue() const { return false; }
    // 0 to 2 ordinary scales, 3 shares per variable, 4 shares per period.
    virtual int getScaleKind() const { return 0; }

    void addLegendText(const XCString& text);
    // "<legend>": the kind, the texts, the font, the text position, borders,
    // space and representation width. Returns 1.
    int writeLegend(XCHttpResponse& out);
    // The legend's font. Returns 1.
    int writeFont(XCHttpResponse& out, const GraphFont& font);

    const XCWString& getVariableName() const { return m_variableName; }
    int getLegendKind() const { return m_legendKind; }

    // A logged value in its display power of ten, rounded half up to the
    // display decimals.
    static double displayValue(double value, int storedPower, int displayPower, int displayDecimals);

protected:
    // "<id>" + the escaped name + "</id>".
    void writeId(XCHttpResponse& out) const;

    XCWString m_variableName;
    int m_legendKind;
    std::vector<XCString> m_legendTexts;
    GraphFont m_legendFont;
    int m_textOnRight;
    int m_borderY;
    int m_borderX;
    int m_space;
    int m_representationWidth;
};

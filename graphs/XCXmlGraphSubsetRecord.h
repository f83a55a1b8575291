#pragma once

#include <vector>

#include "graphs/XCXmlGraphSubset.h"

class XCValue;

// The series that plot one logged record holding a whole spectrum or
// waveform: harmonics (one bar per order), waveforms (one point per sample
// offset), three-phase waveforms (the same) and extended waveforms (one
// point per dated sample). The four differ only by a row of settings: which
// part of the name is the code, the code prefixes with their titles, the
// payload kind, the form of x and of the period, and whether the harmonic
// orders are probed. Only the first record of the list is plotted.
class XCXmlGraphSubsetRecord : public XCXmlGraphSubset {
public:
    // How a series of the family writes its points.
    enum PointForm : int { kHarmonicOrders = 0, kSampleOffsets = 1, kSampleDates = 2 };
    struct Family;

    // Recognises the variable code of the family, builds the title texts,
    // binds the variable and copies its unit information (harmonics: also
    // finds the highest order whose variable exists). False for a code of
    // another family or a variable that does not bind.
    bool setVariable(const XCWString& variableName);

    // The first record's cell, when the list has a record and the variable
    // a column; true when it holds the payload kind of the family (the
    // extended waveform: any value).
    bool firstRecordValue(XCValue& out, const XCLoggerInfo& info, LoggerDataRecordList& records) const;

    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    int getGraphType() const override;
    int getUnit() const override { return m_unit; }
    int getDecimals() const override { return m_storedPower; }
    int getUnitExponent() const override { return m_displayPower; }
    // Two flags of this kind of series that nothing reads; 0.
    virtual int getExtraFlagA() const { return 0; }
    virtual int getExtraFlagB() const { return 0; }

    // 1 voltage, 2 current, 3 the maxima of the voltage harmonics; 0 until
    // set. Different quantities never share an axis.
    int getQuantity() const { return m_quantity; }
    // The highest harmonic order (2 to 50) whose variable exists; 0 for
    // the other series.
    int getHighestOrder() const { return m_highestOrder; }
    const std::vector<XCString>& getTitleTexts() const { return m_titles; }

protected:
    XCXmlGraphSubsetRecord(const XCWString& variableName, const Family& family);

private:
    bool recogniseCode(const XCWString& code, int& magnitude, int& phase, XCWString& infix);
    void probeHighestOrder(const XCWString& variableName, int magnitude, int phase, const XCWString& infix);
    void writePoints(XCHttpResponse& out, const XCValue& value) const;

    const Family& m_family;
    int m_quantity = 0;
    int m_highestOrder = 0;
    std::vector<XCString> m_titles;
    int m_unit = 0;
    int m_storedPower = 0;
    int m_displayDecimals = 0;
    int m_displayPower = 0;
};

#pragma once

#include "graphs/XCXmlGraphAxis.h"

// The axes of the harmonics, waveform and quality-event graphs. They differ
// by a rule: which properties of the first series a new series must share,
// the kinds of the two scales, what the x scale describes (the harmonic
// orders, the sample offsets, the durations, the dates of the samples or
// of the events), whether the y scale starts at 0, and which markers stand
// before the series. The y title carries the unit in the stored power of
// ten.
class XCXmlGraphAxisRecord : public XCXmlGraphAxis {
public:
    struct Rule;

    bool addSubset(XCXmlGraphSubset* subset) override;
    int writeXml(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                 LoggerDataRecordList& records) override;
    int getGraphType() const override;

protected:
    explicit XCXmlGraphAxisRecord(const Rule& rule);

    void writeXContent(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                       LoggerDataRecordList& records) override;
    void writeYContent(XCHttpResponse& out, const GraphParameters& parameters) override;
    int unitTitlePower(const XCXmlGraphSubset& first) const override;
    void writeMarkers(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                      LoggerDataRecordList& records) override;

private:
    void writeOrders(XCHttpResponse& out, const XCLoggerInfo& info, LoggerDataRecordList& records) const;
    void writeOffsets(XCHttpResponse& out, const XCLoggerInfo& info, LoggerDataRecordList& records) const;
    void writeSampleRange(XCHttpResponse& out, const GraphParameters& parameters, const XCLoggerInfo& info,
                          LoggerDataRecordList& records) const;
    void writeCaptureMarkers(XCHttpResponse& out, const XCLoggerInfo& info,
                             LoggerDataRecordList& records) const;

    const Rule& m_rule;
};

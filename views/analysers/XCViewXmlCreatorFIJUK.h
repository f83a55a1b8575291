#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the FIJUK panel analyser (and its GOZU variant): the BABA's
// pages without analog and digital inputs or the leakage current, with
// harmonics up to the 31st order; more than 29 harmonic rows share the
// page in two columns. The ANALOG harmonics row grows with the orders the
// device reads.
class XCViewXmlCreatorFIJUK : public XCXmlCreatorView {
public:
    XCViewXmlCreatorFIJUK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorFIJUK() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    XCDriverLayout* buildHarmonicsPage();

    // The rows of the harmonic bar box last built.
    int harmonicRowCount;
};

#pragma once

#include "views/framework/XCXmlCreatorView.h"

// What the DIN-rail energy meters JATE and TOREL share: one page of text
// values whatever the request, a document without "type", rows of a caption
// and one value, the box of the two digital outputs and a page of rows that
// share the height.
class XCViewXmlCreatorDinMeter : public XCXmlCreatorView {
public:
    XCViewXmlCreatorDinMeter(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    // The frame without "type", the status alone while the meter has not
    // been read, else writeModelPrelude and buildBody. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;
    virtual void buildBody(XmlNode* root) = 0;

    // The row of the group's variable (magnitude, kind, index, captions):
    // scaled, or raw with 3 decimals; null when the meter lacks it.
    XCDriverLayout* buildLabelValueRow(SVariableData& group, bool scaled, bool tariff = false);
    // DO1 and DO2 in a box (571); null without either.
    XCDriverControl* buildDigitalOutputsBox();

protected:
    // The rows (null: left out) stacked with 100 / n each, the first also
    // taking the remainder, a gap S0 between them; null for none.
    XCDriverLayout* stackSharedRows(std::vector<XCDriverLayout*>& rows);
};

// The JATE: the consumed and generated energies per tariff (T1-T3, the
// tariff in force marked by "JATE-SELECTED.png"), partial and total, the
// outputs and the two inputs, each a counter or a digital input.
class XCViewXmlCreatorJATE : public XCViewXmlCreatorDinMeter {
public:
    XCViewXmlCreatorJATE(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void writeModelPrelude(XmlNode* root) override;
    void buildBody(XmlNode* root) override;
    XCDriverLayout* buildContent();
    XCDriverControl* buildEnergyTableBox(bool consumed);
    // Column 1-3 (tariffs), 4 (partial) or 5 (total); null without a value.
    XCDriverLayout* buildTariffColumn(int column, bool consumed);
    XCDriverControl* buildInputsBox();

private:
    XCWString m_tariffImageId;
    int m_tariffImageWidth;
    int m_tariffImageHeight;
};

// The TOREL: the four energy boxes (consumed and generated, total and
// partial) and the outputs.
class XCViewXmlCreatorTOREL : public XCViewXmlCreatorDinMeter {
public:
    XCViewXmlCreatorTOREL(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root) override;
    XCDriverControl* buildEnergyBox(bool generated, bool total);
};

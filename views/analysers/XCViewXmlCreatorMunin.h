#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the Munin single-phase analyser (type "HURUD"). It is never
// built as a document: createXmlStream writes it as XML text straight into
// the chunked response, and createXml builds nothing. TEXT: the voltage and
// current, maximum demand, energy and output boxes on the left, the power
// boxes on the right, the reset and RPE buttons below; ANALOG: rows of bar
// boxes, the energy and output boxes and the buttons.
//
// The rows use the single-phase values only (phase III, mnemonics without a
// phase digit): a row shows the instantaneous, maximum and minimum values of
// one magnitude, or its maximum alone, or the partial and total energy.
// Every builder hands its result to the caller; null means nothing to show.
class XCViewXmlCreatorMunin : public XCXmlCreatorView {
public:
    XCViewXmlCreatorMunin(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorMunin() override;

    // Builds nothing: 0.
    int createXml(XmlDocument& document, const XCWString& type) override;
    // buildStreamView.
    int createXmlStream(XCHttpResponse& response, const XCHttpRequestHeader& head,
                        const XCWString& type) override;
    // The whole answer: a chunked 200 head, the declaration and the
    // "varsViewer" element with its frame and the layout of the device's
    // state and form. The result of the response's finish: 1 when the
    // answer went out whole and the connection may carry a further request.
    int buildStreamView(XCHttpResponse& response, const XCWString& type);

    // The frame's "id", "device" and "type" and the status-only layout, as
    // the base writes them.
    using XCXmlCreatorView::buildStatusOnlyLayout;
    using XCXmlCreatorView::describeDocumentFrame;
    // horizontal[gap S0, status 100, gap S0].
    XCDriverLayout* buildStatusRow();
    using XCXmlCreatorView::buildAnalogView;
    using XCXmlCreatorView::buildTextView;
    XCDriverLayout* buildTextView();
    XCDriverLayout* buildAnalogView();

    // Rows of a group (magnitude, kind, firstIndex, captions, limits).
    // Instantaneous, maximum and minimum values with the group's limits.
    XCDriverLayout* buildInstantMaxMinRow(SVariableData& group);
    // The group's kind and the maximum, after an empty first column.
    XCDriverLayout* buildMaxRow(SVariableData& group);
    // The partial ("P" before the mnemonic) and the total value, after an
    // empty first column.
    XCDriverLayout* buildPartialTotalRow(SVariableData& group);
    XCDriverLayout* buildPartialTotalHeader();
    XCDriverLayout* buildInstantMaxMinHeader();
    XCDriverLayout* buildInstantMaxHeader();
    XCDriverLayout* buildVoltageRow();
    XCDriverLayout* buildCurrentRow();
    XCDriverLayout* buildMaxDemandRow();
    // The five power rows of the consumed or the generated direction that
    // exist.
    std::vector<XCDriverLayout*> buildPowerRows(bool generated);
    std::vector<XCDriverLayout*> buildEnergyRows(bool generated);

    // TEXT boxes.
    XCDriverControl* buildVoltageCurrentBox();
    XCDriverControl* buildMaxDemandBox();
    // distinguish: both directions are shown, each box names its own.
    XCDriverControl* buildPowerBox(bool generated, bool distinguish);
    XCDriverControl* buildEnergyBox(bool generated, bool distinguish);
    XCDriverControl* buildOutputBox();

    // ANALOG boxes.
    XCDriverControl* buildBarBox(SVariableData& group);
    XCDriverControl* buildMaxDemandBarsBox(SVariableData& group);
    XCDriverControl* buildBarPairBox(SVariableData& group);

    // The reset button and the RPE plus and minus buttons.
    XCDriverLayout* buildButtonRow();

private:
    // One row of up to three value columns: a caption 40 wide, then per id
    // its value 20 wide (an id that does not bind leaves its column empty),
    // after an empty column when leadingGap. Null when no id binds.
    XCDriverLayout* buildColumnsRow(SVariableData& group, const XCWString* ids, int count, bool leadingGap,
                                    bool withLimits);
    // A header row of text ids over the columns of such a row.
    XCDriverLayout* buildColumnsHeader(const int* textIds, int count, bool leadingGap);
    // The language text of id followed by suffix, as the widget's text or
    // tooltip.
    static void addLanguageText(XCDriverControl& widget, int id, const wchar_t* suffix, bool tooltip);
    // The RPE button: language text, then " (+)" or " (-)"; forces value.
    XCDriverControl* newRpeButton(const wchar_t* sign, double value);
};

#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCSupportVariablesGEPED;

// The view of the GEPED power-quality analysers (RUMIN, VEVI, on a line,
// in a container or behind a GSM line): a TEXT page of two columns of boxes
// under the L1, L2, L3 and III headings, or an ANALOG page of rows of bar
// boxes of fixed heights; both with the quality-event lamps, the digital
// inputs, the phasor box and the graph and table buttons.
//
// The GEPEDEolico analyser has the same view; what tells the two apart is
// data (XCViewXmlCreatorGEPED::Model): the status images, the groups of
// graph and table buttons, the energies' fixed scaling, whether a GSM row
// can stand under the status, and the support variables that draw the
// phasor diagram and the GSM state.
//
// What is shown depends only on the variables the device has: a variable
// that does not bind leaves its widget out (or its place empty in a grid).
class XCViewXmlCreatorGEPED : public XCXmlCreatorView {
public:
    // One reference of a graph or table button: a format of the device
    // name and the phase (1 to 3; 0 for a reference without one).
    struct GraphReference {
        const wchar_t* format;
        int phase;
    };
    // One button: its references in the order tried, its caption text id,
    // and whether it opens a table (always shown) instead of a graph (shown
    // when a reference exists).
    struct GraphGroup {
        const GraphReference* references;
        int count;
        int captionId;
        bool table;
    };
    // What a model of the family shows differently.
    struct Model {
        // Lamp off in the quality-event flags, lamp on, input off.
        const wchar_t* statusImages[3];
        const GraphGroup* graphGroups;
        int graphGroupCount;
        // Decimals of the energy values with factor 0; -1: the variables'
        // own display.
        int energyDecimals;
        // A device behind a GSM line shows its line's state under the
        // status.
        bool gsm;
        XCSupportVariablesGEPED* (*newSupportVariables)();
    };
    static const Model kGepedModel;
    // The references of the buttons both models show: harmonics (ARMV,
    // ARMA), sags (DEVQ), interruptions (VEVQ) and the events table (TEVE).
    static const GraphReference kHarmonicReferences[6];
    static const GraphReference kSagReferences[3];
    static const GraphReference kInterruptionReferences[3];
    static const GraphReference kEventReferences[1];

    enum StatusImageIndex { LampOff = 0, LampOn = 1, InputOff = 2 };

    XCViewXmlCreatorGEPED(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGEPED() override;

    // The document; 1 in every case.
    int createXml(XmlDocument& document, const XCWString& type) override;

protected:
    XCViewXmlCreatorGEPED(XCDriver* device, const XCDriverLayoutMetrics* metrics, const Model& model);

private:
    // The status images, in index order, into the document; each one found
    // enlarges the lamp cells to its 20 by 20 pixels and a margin.
    void loadStatusImages(XmlNode* root);
    // The status row, and the GSM row when there is one, over a gap of
    // 100: the view of a device not read yet.
    void writeStatusOnly(XmlNode* root);
    // horizontal[S0, vertical[the GSM state S1] 100, S0]; null when the
    // device is not behind a GSM line.
    XCDriverLayout* buildGsmStateRow();

    // TEXT.
    void buildTextView(XmlNode* root) override;
    XCDriverLayout* buildTextPage();
    XCDriverControl* buildQualityFlagsBox();
    XCDriverControl* buildEnergyBox();
    // ANALOG.
    void buildAnalogView(XmlNode* root) override;
    XCDriverControl* buildQualityFlagsAnalogBox();
    XCDriverControl* buildPairedBarBox(const BarBoxLayout& layout);
    XCDriverControl* buildEnergyPairBox(int magnitude);
    // Row 1: one to three boxes as buildRowOfUpToThree arranges them, four
    // at 25 % each.
    XCDriverLayout* buildVoltageRow(std::vector<XCDriverControl*>& boxes);
    // horizontal[S0, gap lead, box share, gap trail, S0] (a lead or trail
    // of 0: no gap); null for none.
    XCDriverLayout* buildMarginedBox(XCDriverControl* box, int lead, int share, int trail);
    // Both views.
    XCDriverControl* buildDigitalInputsBox();
    XCDriverControl* buildPhasorBox();
    XCDriverLayout* buildVoltageAngleRow();
    XCDriverLayout* buildCurrentAngleRow();
    XCDriverControl* buildGraphsBox();

    // A quality-event flag row: caption label, then per phase a lamp cell
    // or a gap of share, then trailing items.
    XCDriverLayout* buildQualityFlagRow(int row, int captionShare, int share, bool emptyTotalColumn);
    // The rows with their sizes spread with even gaps in a vertical layout.
    XCDriverLayout* spreadRows(std::vector<std::pair<XCDriverLayout*, int>>& rows);
    // One cell of the digital inputs: lamp and number.
    XCDriverLayout* buildDigitalInputCell(int input);
    // A row of cells (null: an empty place) with equal shares.
    XCDriverLayout* buildCellsRow(std::vector<XCDriverLayout*>& cells);
    // An angle row: caption texts, then per column a value cell or a gap.
    XCDriverLayout* buildAngleRow(const wchar_t* caption, XCDriverControl* first,
                                  std::vector<XCDriverControl*>& cells, const XCWString& unit);
    // A label of a literal text (or text id) in the caption font, or the
    // heading font when heading.
    XCDriverControl* newLabel(const XCWString& text, bool heading) const;

    const Model& model;
    std::unique_ptr<XCSupportVariablesGEPED> supportVariables;
    XCWString statusImageIds[3];
    int statusCellWidth;
    int statusCellHeight;
};

#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControl;
class XCDriverLayout;
class XmlNode;

// The device view of the pulse concentrators and the host box (NOBAX,
// DAFARPLUS, VISAL, SAKAS, VISALA, the embedded box): per channel a counter,
// a flow, the state of a digital input and, where the model has them, time
// counters, analog inputs and outputs, gathered per kind in captioned boxes
// under the device status line.
//
// The models differ only in data (ConcentratorLayout): which kinds of rows
// they show and for how many channels, the caption and column weight of each
// kind's box, how the boxes spread their rows and how the boxes are laid out
// in one or two rows of the page. Each model's creator is this class with
// its layout.
class XCViewXmlCreatorConcentrator : public XCXmlCreatorView {
public:
    // The kinds of rows, each on its variable code followed by the channel
    // number.
    enum RowKind {
        RowCounter = 0,    // "C": description and unit, value
        RowTimeCounter,    // "CT": as the counter
        RowFlow,           // "F": value or bar, limits "F%d"
        RowNarrowFlow,     // "F": full-width label, value or bar at the contact width
        RowAnalogInput,    // "AI": as the flow, limits "AI%d"
        RowInput,          // "DI": description and contact state
        RowOutput,         // "DO": as the input, shown, not switched
        RowSwitchedOutput, // "DO": contact state and the off, on and pulse buttons
    };
    // How a box spreads its rows over its height.
    enum BoxStyle {
        // Centred between two margins of 50; a missing channel keeps its
        // place.
        BoxCentred = 0,
        // Evenly spread with the rows' shares between them.
        BoxSpread,
        // Four channels, missing ones left out; a box without a third
        // channel gets a placeholder line and wider margins so that two
        // rows sit balanced.
        BoxBalanced,
    };
    // One kind of row of the page: its box's caption (text id), its weight
    // in its row of boxes and the page row (0 or 1) it stands in.
    struct ConcentratorColumn {
        RowKind kind;
        int channels;
        int captionId;
        int weight;
        int pageRow;
    };
    struct ConcentratorLayout {
        const ConcentratorColumn* columns;
        int columnCount;
        BoxStyle boxStyle;
        // The rows of boxes begin with a gap (else each box is followed by
        // one only).
        bool leadingGap;
        // The second row of boxes takes half of the page even when it holds
        // no box (else it is left out and the first row takes the page).
        bool keepEmptySecondRow;
    };

    XCViewXmlCreatorConcentrator(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                 const ConcentratorLayout& layout);
    ~XCViewXmlCreatorConcentrator() override;

    // The document: the status alone while the device is not read yet,
    // else the contact images and the page. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The page under root. 1.
    int buildContent(XmlNode* root, bool analog);

    // The rows of channel n, owned by the caller; null when the channel's
    // variable does not bind.
    XCDriverLayout* buildRow(RowKind kind, int n, bool analog);
    XCDriverLayout* buildCounterRow(int n);
    XCDriverLayout* buildTimeCounterRow(int n);
    XCDriverLayout* buildFlowRow(int n, bool analog);
    XCDriverLayout* buildAnalogInputRow(int n, bool analog);
    XCDriverLayout* buildInputRow(int n);
    // The input row on "DI" (input) or on "DO".
    XCDriverLayout* buildDigitalRow(int n, bool input);
    XCDriverLayout* buildOutputRow(int n);

    // The boxes of the model's style over the rows (null entries: channels
    // without a row), owned by the caller; the rows are taken. Null for an
    // empty list or a list without a row.
    XCDriverControl* buildBarRowsBox(int captionId, std::vector<XCDriverLayout*>& rows);
    XCDriverControl* buildRowsBox(int captionId, std::vector<XCDriverLayout*>& rows, bool tall);

    const XCWString& getOpenImageId() const { return openImageId; }
    const XCWString& getClosedImageId() const { return closedImageId; }
    int getStateImageWidth() const { return stateImageWidth; }

protected:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

private:
    // A row of a value or bar on code + n: label (description and unit) at
    // labelShare, the widget at valueSize; limitPrefix (null: none) names
    // the view set-up's limits of the channel.
    XCDriverLayout* buildValueRow(const wchar_t* code, int n, bool bar, const wchar_t* limitPrefix,
                                  int labelShare, int valueSize);
    // The contact state of the variable id: open at 0, closed otherwise.
    XCDriverControl* newContactState(const XCWString& id);
    // The bar box (bars) or the rows box of the model's style.
    XCDriverControl* buildBox(int captionId, std::vector<XCDriverLayout*>& rows, bool bars, bool tall);
    // A line holding nothing but an empty share, at the given height.
    XCDriverLayout* newEmptyLine(bool horizontal) const;

    const ConcentratorLayout& layout;
    // The image ids of the open and the closed contact in this document
    // (empty when the file was not found) and the width of a contact state.
    XCWString openImageId;
    XCWString closedImageId;
    int stateImageWidth;
};

// The layouts of the models.
extern const XCViewXmlCreatorConcentrator::ConcentratorLayout kNOBAXConcentratorLayout;
extern const XCViewXmlCreatorConcentrator::ConcentratorLayout kDAFARPLUSConcentratorLayout;
extern const XCViewXmlCreatorConcentrator::ConcentratorLayout kVISALConcentratorLayout;
extern const XCViewXmlCreatorConcentrator::ConcentratorLayout kGOJOSEmbeddedConcentratorLayout;
extern const XCViewXmlCreatorConcentrator::ConcentratorLayout kSAKASConcentratorLayout;
extern const XCViewXmlCreatorConcentrator::ConcentratorLayout kVISALAConcentratorLayout;

// The models' creators: the family with the model's layout.
class XCViewXmlCreatorNOBAX : public XCViewXmlCreatorConcentrator {
public:
    XCViewXmlCreatorNOBAX(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorConcentrator(driver, metrics, kNOBAXConcentratorLayout) {}
};
class XCViewXmlCreatorDAFARPLUS : public XCViewXmlCreatorConcentrator {
public:
    XCViewXmlCreatorDAFARPLUS(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorConcentrator(driver, metrics, kDAFARPLUSConcentratorLayout) {}
};
class XCViewXmlCreatorVISAL : public XCViewXmlCreatorConcentrator {
public:
    XCViewXmlCreatorVISAL(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorConcentrator(driver, metrics, kVISALConcentratorLayout) {}
};
class XCViewXmlCreatorGOJOSEmbedded : public XCViewXmlCreatorConcentrator {
public:
    XCViewXmlCreatorGOJOSEmbedded(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorConcentrator(driver, metrics, kGOJOSEmbeddedConcentratorLayout) {}
};
class XCViewXmlCreatorSAKAS : public XCViewXmlCreatorConcentrator {
public:
    XCViewXmlCreatorSAKAS(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorConcentrator(driver, metrics, kSAKASConcentratorLayout) {}
};
class XCViewXmlCreatorVISALA : public XCViewXmlCreatorConcentrator {
public:
    XCViewXmlCreatorVISALA(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorConcentrator(driver, metrics, kVISALAConcentratorLayout) {}
};

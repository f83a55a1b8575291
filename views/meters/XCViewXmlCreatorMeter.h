#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControl;
class XCDriverLayout;
class XmlNode;

// The frame every meter view builds on: the shared builders of rows of
// equal columns, captioned column boxes, column headers, label-and-values
// rows found by packed variable code, the status row, force buttons and the
// standard page; and, as tables a model fills in, the phase boxes and energy
// boxes of the SUKUS family of meters. A model's creator holds its tables and
// its body only.
class XCViewXmlCreatorMeter : public XCXmlCreatorView {
public:
    // How a packed code is found in the device.
    enum CodeLookup {
        // The variable of the code is enabled (the device's own locked test).
        LookupEnabled = 0,
        // The device's table holds the code, looked up by its fields under
        // the driver's lock.
        LookupTable = 1,
    };

    // A phase row: family, direction bit, caption text id by value kind
    // (1 instant, 2 maximum, 3 minimum; 0: no row in a box of that kind),
    // literal suffix (null: none), limit code, limit flags (32 also makes
    // the widgets PF) and the three-phase total flag. A table ends with a
    // row whose family is -1.
    struct PhaseRow {
        int family;
        int direction;
        int captionIds[3];
        const wchar_t* suffix;
        const wchar_t* limitCode;
        int limitFlags;
        bool total;
    };
    // An energy row: the families of the second and first columns (-1: no
    // variable in that column), phase field, direction bit, caption text id
    // and literal suffix. A table ends with a row whose second family is -1.
    struct EnergyRow {
        int secondFamily;
        int firstFamily;
        int phase;
        int direction;
        int captionId;
        const wchar_t* suffix;
    };
    // How a model builds its phase box: the phases shown (bit b for phase
    // b + 1: L1, L2, L3, III), whether the phase header stands first,
    // whether the limits of the view set-up are applied, and the box caption
    // text id by value kind.
    struct PhaseBoxForm {
        const PhaseRow* rows;
        bool header;
        bool limits;
        int captionIds[3];
    };
    // How a model builds its energy boxes: the rows, whether the header of
    // text ids 32944 and 32312 stands first, and the box caption (text id;
    // 0: the empty caption).
    struct EnergyBoxForm {
        const EnergyRow* rows;
        bool header;
        int captionId;
    };
    // A force button: caption text id, variable name, value, DIRECT (else
    // USER), confirmation text id (0: none; resolved on the server when
    // confirmationLiteral) and its share of the buttons row.
    struct ForceButton {
        int captionId;
        const wchar_t* variable;
        double value;
        bool direct;
        int confirmationId;
        bool confirmationLiteral;
        int share;
    };

    XCViewXmlCreatorMeter(XCDriver* device, const XCDriverLayoutMetrics* metrics, CodeLookup lookup);

    // The frame's document: root, id, device, type, the status alone while
    // the device has not been read, else buildBody. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;
    virtual void buildBody(XmlNode* root, bool analog) = 0;

    // ------------------------------------------------------------- frame
    // A row of equal columns: share = 100 / n, the remainder as a leading
    // gap, a gap S1 between entries; an empty entry keeps its place as a gap.
    // Takes the widgets; null for an empty list.
    XCDriverLayout* buildColumnsRow(std::vector<XCDriverControl*>& entries);
    // A captioned box of the layouts (taken): TEXT the base's layouts box,
    // ANALOG equal shares with the remainder split around them. Null for an
    // empty list.
    XCDriverControl* buildColumnsBox(const XCWString& caption, std::vector<XCDriverLayout*>& layouts,
                                     bool analog);
    // The header of a table of value columns: a label per caption (a text
    // id "IDS_nnnnn" or a literal text) aligned horizontally by align, in a
    // row of equal columns beside the 30 % of the row labels.
    XCDriverLayout* buildColumnHeaderRow(const std::vector<XCWString>& captions, int align);
    // A caption and its values: null when every entry is empty; otherwise
    // horizontal[gap S0, label 30, gap S0, columns 70, gap S0] with the
    // caption id, the suffix and " (unit)" when unit is not empty. Takes the
    // widgets.
    XCDriverLayout* buildLabelValuesRow(int captionId, const wchar_t* suffix,
                                        std::vector<XCDriverControl*>& entries, const XCWString& unit);
    // horizontal[gap S0, first firstShare, gap S0, second secondShare, gap
    // S0]; without second, horizontal[gap S0, first firstShare, gap S0].
    // Takes the widgets.
    XCDriverLayout* buildPairRow(XCDriverControl* first, int firstShare, XCDriverControl* second = nullptr,
                                 int secondShare = 0);
    // " (", unit, ")" after the widget's texts when unit is not empty.
    static void addUnitCaption(XCDriverControl& widget, const XCWString& unit);
    // The label of a row (caption font): the caption (a text id "IDS_nnnnn"
    // or a literal text), the suffix when not null, " (unit)" when unit is
    // not empty.
    XCDriverControl* newRowLabel(const XCWString& caption, const wchar_t* suffix,
                                 const XCWString& unit) const;
    // The status widget in horizontal[gap S0, status 100, gap S0].
    XCDriverLayout* buildStatusRow();
    // A force-values button bound to device "." variable.
    XCDriverControl* buildForceButton(const ForceButton& button);
    // The buttons of the table (count entries) each with its share after a
    // gap S0, closed by a gap S0.
    XCDriverLayout* buildForceButtonsRow(const ForceButton* buttons, int count);
    // vertical[gap S0, status row S1, gap S0, body 100, gap S0, buttons S0,
    // gap S0] under root; takes the body and the buttons.
    void writeStandardPage(XmlNode* root, XCDriverLayout* body, XCDriverLayout* buttons);
    // Rows spread evenly down a column: n = rows + 1 shares of d = 100 / n,
    // a gap of d before each row (of rowSize) and after the last, the
    // remainder split around them (the smaller half first, each only when
    // not 0). Takes the rows; with none, a column of one gap of 100.
    XCDriverLayout* buildSpreadRows(std::vector<XCDriverLayout*>& rows, int rowSize);
    // A box (caption text id) of rows spread evenly, each row of size S1.
    // Takes the rows; null for none.
    XCDriverControl* buildSpreadRowsBox(int captionId, std::vector<XCDriverLayout*>& rows);
    // The same with rows of rowSize and " (unit)" after the caption when
    // unit is not empty.
    XCDriverControl* buildSpreadRowsBox(int captionId, const XCWString& unit,
                                        std::vector<XCDriverLayout*>& rows, int rowSize);
    // The same box also without rows: it keeps its caption and holds a
    // gap of 100.
    XCDriverControl* newSpreadRowsBox(int captionId, const XCWString& unit,
                                      std::vector<XCDriverLayout*>& rows, int rowSize);
    // Two or more rows down a column, each at share = 100 / rows followed by
    // a gap S0, the remainder split around them (the smaller half first,
    // each only when not 0); after (taken; null: none) at S0 and a gap S0
    // after the last row. Takes the rows.
    void addSharedRows(XCDriverLayout* column, std::vector<XCDriverLayout*>& rows, XCDriverLayout* after);
    // ----------------------------------------------------- relay outputs
    // Widgets of one share each followed by a gap: horizontal[gap S0,
    // (widget share, gap gap) ..., gap S0]. Takes the widgets.
    XCDriverLayout* buildSpacedRow(std::vector<XCDriverControl*>& widgets, int share, int gap);
    // The state of a relay output: a condition widget on reference showing
    // the image file onImage at 1 and offImage at 0 and at any other value,
    // centred at its real size.
    XCDriverControl* newRelayStateWidget(const XCWString& reference, const wchar_t* onImage,
                                         const wchar_t* offImage) const;
    // The ON (text id 32179, value 1) or OFF (32180, value 0) button of the
    // device's relay output variable, DIRECT, without confirmation.
    XCDriverControl* newRelayButton(const wchar_t* variable, bool on);
    // The caption of relay n: the language text 35006 filled with n by the
    // safe formatter, as a literal text, normal and centred.
    XCDriverControl* newRelayCaption(int n) const;
    // The language text of id used as a format with one integer, filled by
    // the safe formatter and then cut to maxLength characters.
    static XCWString formatLanguageText(int id, int value, int maxLength);

    // ------------------------------------------------ indicator images
    // The images of the indicators' lamps and relays, each put into the
    // document under a fresh id in this order: "SYSTEM-status_grey.png",
    // "SYSTEM-status_green.png", "SYSTEM-status_red.png",
    // "SYSTEM-relay_open.png", "SYSTEM-relay_close.png" (an id stays empty
    // when its file is not found). Returns the width of a lamp, 21 pixels
    // as millimetres, once a status image was found; else 0.
    struct IndicatorImages {
        XCWString* statusGrey;
        XCWString* statusGreen;
        XCWString* statusRed;
        XCWString* relayOpen;
        XCWString* relayClose;
    };
    int writeIndicatorImages(XmlNode* root, const IndicatorImages& images);
    // A lamp over the variable id with no default display: 0 shows
    // zeroImage and 1 oneImage (images by id, centred at their real size),
    // each with its tooltip text id; any other value shows nothing.
    XCDriverControl* newTwoStateLamp(const XCWString& id, const XCWString& zeroImage, int zeroTooltip,
                                     const XCWString& oneImage, int oneTooltip) const;
    // A button whose face is the document image imageId (none when empty)
    // forcing value into the variable reference, DIRECT, with the tooltip
    // text id; the widget's own font.
    XCDriverControl* newImageForceButton(const XCWString& reference, double value, const XCWString& imageId,
                                         int tooltipId) const;

    // The reference (device "." name) of the variable of a packed code
    // when the device has it; empty otherwise. The widgets made from it
    // bind it, so a variable found by code is shown only when its reference
    // binds, the test of every other reference of a view.
    XCWString codeReference(uint32_t code);

    // ---------------------------------------------------- SUKUS family
    // A phase row of value kind over the phases of mask: values (TEXT) or
    // bars (ANALOG), PF widgets for limit flags 32, limits when asked.
    XCDriverLayout* buildPhaseRow(const PhaseRow& row, int kind, int mask, bool analog, bool limits);
    // The phase box of kind: header (when the form has one), then one row
    // per table row of the kind; null when no row exists.
    XCDriverControl* buildPhaseValuesBox(const PhaseBoxForm& form, int kind, int mask, bool analog);
    // An energy row of tariff: two value columns.
    XCDriverLayout* buildEnergyRow(const EnergyRow& row, int tariff);
    // The energy box of tariff; null when no row exists.
    XCDriverControl* buildEnergyBox(const EnergyBoxForm& form, int tariff, bool analog);
    // horizontal[gap S0, left leftShare, gap S0, right 100 - leftShare, gap
    // S0] with both, [gap S0, gap g, the one singleShare, gap g, gap S0] with
    // one (g = (100 - singleShare) / 2), [gap S0, gap 100, gap S0] with none.
    // Takes the boxes.
    XCDriverLayout* buildBoxPairRow(XCDriverControl* left, XCDriverControl* right, int leftShare,
                                    int singleShare = 60);

    // The phase captions "L1", "L2", "L3", "III".
    static const wchar_t* phaseText(int phase);
    // The code of a phase row in phase p (1..4) of value kind.
    static uint32_t phaseCode(const PhaseRow& row, int kind, int phase);
    // The code of an energy family of a row for tariff.
    static uint32_t energyCode(const EnergyRow& row, int family, int tariff);

private:
    // The name of the device's variable of the packed code, by the model's
    // look-up; false when the device has none.
    bool findCode(uint32_t code, XCWString& name);

    CodeLookup m_lookup;
};

#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCSelectionAnalyserPages;
class XmlNode;
class XCSelectionOffer;
class XCDriverLayoutMetrics;
class XmlDocument;

// One row of a maximum/minimum selection: the magnitude and kind of the
// maximum and of the minimum mnemonic, and the caption text id. A table
// ends at the first entry whose caption id is negative.
struct XCSelectionMaxMinRowDef {
    int32_t maxMagnitude;
    int32_t maxKind;
    int32_t minMagnitude;
    int32_t minKind;
    int32_t captionId;
};

// One row of an analyser's maximum/minimum selection: {magnitude code,
// caption text id, extra caption or null, input number}. Kind 4 is the
// frequency row (HZMX, HZMN under L1); kind 52 the analog input row
// (AIMX<n>, AIMN<n> under III, or AIMX and AIMN for an n of 0 or less,
// captioned text id 565 with n); kinds 56 and 57 the current and voltage
// harmonics of the order n over L1, L2, L3 and III (ARM2A1MX ... ARM2AMN),
// captioned with the text id alone, or with n as its parameter when the
// entry has an extra caption (which is not shown); any other kind the row
// over L1, L2, L3 and III. A table ends at the first negative kind.
struct XCSelectionMaxMinColumnsRow {
    int32_t kind;
    int32_t captionId;
    const wchar_t* extraCaption;
    int32_t input;
    // How the row is built when not by its kind (XCSelectionMaxMinRowForm).
    int32_t form = 0;
};

// The row forms a table names beside the kind.
enum XCSelectionMaxMinRowForm : int32_t {
    // By the kind: frequency, analog input, or L1, L2, L3 and III.
    MaxMinRowByKind = 0,
    // The total alone (TMX, TMN) under III, its row toggle holding it.
    MaxMinRowTotal = 1,
    // L1, L2, L3 and III of the first tariff (MDAPMX1T1 ... MDAPMXT1); each
    // cell also holds the further tariffs 2 to 9 of its variable that
    // exist, each once.
    MaxMinRowTariff = 2,
    // The input's maximum and minimum (AIMX<n>, AIMN<n>) under III,
    // captioned by the table's caption.
    MaxMinRowNumbered = 3,
};

// The maximum/minimum selection of the meters: one centred column of rows,
// each a label, a maximum and a minimum check, under a select-all row and a
// header row. A reference is offered as soon as it binds; the request's
// selection types are not tested. A device not read yet (status 4) gets the
// root with "id" and "device" only.
class XCSelectionMaxMinForm {
public:
    enum : int32_t { kMaxMinCurrentHarmonics = 56, kMaxMinVoltageHarmonics = 57 };

    // PK/VL (800), voltage (24560), current (160), active power (24535).
    static const XCSelectionMaxMinRowDef kMeterRows[];

    // Writes the document; always 1.
    static int createXml(XCDriver* driver, const XCDriverLayoutMetrics* metrics, XmlDocument& document,
                         const XCSelectionMaxMinRowDef* rows = kMeterRows);

    // The analysers' form: the rows' label column at 34 % beside the
    // maximum (caption 184) and the minimum column (185) at 33 % each, both
    // always built, each row toggle holding its column's phases. As above, a
    // reference is offered when it binds, and a device not read yet gets
    // the root only. Always 1.
    // Fitted: each column's box at its natural height, centred between gaps
    // of 50 % (XCSelectionColumnForm::setFitted).
    static int createColumnsXml(XCDriver* driver, const XCDriverLayoutMetrics* metrics, XmlDocument& document,
                                const XCSelectionMaxMinColumnsRow* rows, bool fitted = false);
    // The parts of that form, for a creator that lays out several column
    // pages: the check images under the root and the pages' settings; the
    // rows of a table into the pages' form; and the page of the label,
    // maximum and minimum columns, which takes the form's rows over (also
    // without rows: the columns then show their headers only).
    static void startColumns(XCSelectionAnalyserPages& pages, XmlNode* root);
    static void addColumnsRows(XCSelectionAnalyserPages& pages, const XCSelectionMaxMinColumnsRow* rows);
    static XCDriverLayout* buildColumnsPage(XCSelectionAnalyserPages& pages);

    // One row of the table: the label at 40 %, then the maximum and the
    // minimum check at 30 % each, or the one that binds at 60 %; null when
    // neither binds. The references that bind join maxList and minList. The
    // PK/VL row is such a row, its mnemonics without kind ("PK", "VL").
    static XCDriverLayoutHorizontal* addMaxMinRow(XCSelectionOffer& offer,
                                                  const XCDriverLayoutMetrics* metrics,
                                                  const XCSelectionMaxMinRowDef& row,
                                                  std::vector<XCWString>& maxList,
                                                  std::vector<XCWString>& minList);
};

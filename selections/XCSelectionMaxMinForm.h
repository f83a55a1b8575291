#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayoutHorizontal;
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

// The maximum/minimum selection of the meters: one centred column of rows,
// each a label, a maximum and a minimum check, under a select-all row and a
// header row. A reference is offered as soon as it binds; the request's
// selection types are not tested. A device not read yet (status 4) gets the
// root with "id" and "device" only.
class XCSelectionMaxMinForm {
public:
    // PK/VL (800), voltage (24560), current (160), active power (24535).
    static const XCSelectionMaxMinRowDef kMeterRows[];

    // Writes the document; always 1.
    static int createXml(XCDriver* driver, const XCDriverLayoutMetrics* metrics, XmlDocument& document,
                         const XCSelectionMaxMinRowDef* rows = kMeterRows);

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

#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

// An edit field of a set-up screen (kind 15, "edit"): a text or numeric
// value the operator types in. The builders set the fields directly. No
// streamed form.
class XCDriverControlEdit : public XCDriverControl {
public:
    enum { kKind = 15 };
    XCDriverControlEdit();
    ~XCDriverControlEdit() override;

    int getControlType() const override { return kKind; }
    // Always with the font, whatever withFont says.
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    bool hasTextForm() const override { return false; }

    // A text limit from a variable's maximum: the maximum truncated towards
    // zero and held within the int range; NaN gives 0 (no limit).
    static int textLimitFromMaximum(double maximum);

    XCWString id;
    // The text shown in the field. A password field never sends it: its
    // "value" element is written empty, so the stored secret stays on the
    // server and the client can only type a new one.
    XCWString value;
    // "NUMERIC" when true, "TEXT" when false.
    bool numeric;
    bool readOnly;
    bool password;
    int32_t decimals;
    double minValue;
    double maxValue;
    // Largest number of characters; 0 means none.
    int32_t textLimit;
    int32_t minLength;
};

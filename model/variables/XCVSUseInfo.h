#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "model/values/XCVSFlagSet.h"

// How a published variable is presented: its description as a text
// fragment that clients resolve, the capability flags other than
// "forceable", and the display format when it differs from the value's own.
//
// A display units factor of -500 means the value information's units
// factor, display decimals of 500 the value information's decimals; readers
// of the display format resolve them, this record keeps them as given.
class XCVSUseInfo {
public:
    XCVSUseInfo();
    virtual ~XCVSUseInfo();
    XCVSUseInfo(const XCVSUseInfo&) = delete;
    XCVSUseInfo& operator=(const XCVSUseInfo&) = delete;

    // The description text (as setText), then the flags are replaced by the
    // given set and both display values stored unchanged. True.
    virtual bool set(const char* text, const XCVSFlagSet& flags, int32_t displayUnitsFactor,
                     int32_t displayDecimals);

    // Replaces the description. Null gives "<textStr></textStr>"; a text
    // whose first five characters are "<text" (case ignored) is an element
    // already and is kept unchanged; any other text is escaped for the five
    // XML characters and wrapped in "<textStr>" and "</textStr>".
    void setText(const char* text);
    const XCString& getText() const { return m_text; }

    // False for a bit outside 0 to 33.
    bool hasFlag(int32_t bit) const;
    // -1 does nothing; a bit above 33 raises std::out_of_range.
    void setFlag(int32_t bit);
    const XCVSFlagSet& getFlags() const { return m_flags; }
    void setFlags(const XCVSFlagSet& flags) { m_flags = flags; }

    int32_t getDisplayUnitsFactor() const { return m_displayUnitsFactor; }
    int32_t getDisplayDecimals() const { return m_displayDecimals; }
    void setDisplayUnitsFactor(int32_t factor) { m_displayUnitsFactor = factor; }
    void setDisplayDecimals(int32_t decimals) { m_displayDecimals = decimals; }

private:
    XCString m_text;
    XCVSFlagSet m_flags;
    int32_t m_displayUnitsFactor;
    int32_t m_displayDecimals;
};

#pragma once

#include "foundation/text/XCStringT.h"

// A charging device as the users-by-charger configuration names it: its
// name and id texts, and of each the part after its last "." (the whole
// text without one), which drops the prefix of the server the device
// belongs to.
class CDevice {
public:
    CDevice(const XCWString& name, const XCWString& id);

    const XCWString& getName() const { return m_name; }
    const XCWString& getId() const { return m_id; }
    const XCWString& getShortName() const { return m_shortName; }
    const XCWString& getShortId() const { return m_shortId; }

    // The part of the text after its last ".", all of it without one.
    static XCWString afterLastDot(const XCWString& text);

private:
    XCWString m_name;
    XCWString m_id;
    XCWString m_shortName;
    XCWString m_shortId;
};

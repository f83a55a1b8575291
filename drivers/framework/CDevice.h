#pragma once

#include "foundation/text/XCStringT.h"

// A reference to one device driver by its id and its name, as configuration
// and answers store it (the charge points of a user, the charge-point
// lists). Ids and names of drivers behind another driver may be qualified
// with dots; each tail is the part after the last dot (the whole text
// without one; empty for an empty text or one ending in a dot).
class CDevice {
public:
    CDevice();
    virtual ~CDevice();

    void setName(const wchar_t* text);
    void setId(const wchar_t* text);
    // Empties name and id, and so both tails.
    void clear();
    // Looks the driver up in the registry by id, else by name; when one is
    // found, takes its current id and name. Nothing changes when none is.
    void refresh();

    const XCWString& getName() const { return name; }
    const XCWString& getId() const { return id; }
    const XCWString& getNameTail() const { return nameTail; }
    const XCWString& getIdTail() const { return idTail; }

    // The part of the text after its last dot.
    static XCWString tailOf(const XCWString& text);

private:
    XCWString name;
    XCWString id;
    XCWString nameTail;
    XCWString idTail;
};

#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;

// The four measuring circuits of a multi-circuit analyser (TUJEK, REZI), as
// its selections show them: the keys "C1" to "C4" that its circuit
// variables carry in their mnemonics, whether each is wired as three
// single-phase circuits, and the circuits' names. The wiring and names are
// one copy taken from the driver at the start of a request, so a set-up
// that rewires a circuit meanwhile never gives a mixture.
class XCSelectionCircuits {
public:
    enum : int { kCount = 4 };

    // The driver's circuits; a driver that is not a multi-circuit analyser
    // (or whose copy could not be had) shows four three-phase circuits
    // without names.
    explicit XCSelectionCircuits(XCDriver* driver);

    static const wchar_t* key(int index);
    // The index of the key, -1 for none of the four.
    static int indexOf(const XCWString& key);
    bool singlePhase(int index) const { return m_singlePhase[index]; }
    // The heading of a circuit's page: a three-phase circuit's name; the
    // three names of a single-phase circuit joined by "  /  ", or empty
    // when all three are.
    XCWString heading(int index) const;

    // The circuit's page under its heading: vertical [G, the heading's
    // line at the font height, the page]; takes the page over.
    XCDriverLayout* headedPage(const XCDriverLayoutMetrics* metrics, int index, XCDriverLayout* page) const;
    // A tab of the pages (index by circuit; null: no sheet), each sheet
    // captioned with text id 32147 and the circuit's number and showing
    // the circuit's wiring; [G, vertical [G, tab 100, G] 100, G]. Null
    // when every page is null. Takes the pages over.
    XCDriverLayout* buildTab(const XCDriverLayoutMetrics* metrics, XCDriverLayout* const* pages) const;

private:
    bool m_singlePhase[kCount];
    XCWString m_names[kCount][3];
};

/*
 * Presents the four circuits of a multi-circuit analyser in selection pages. The constructor
 * copies wiring and names from the driver once, and the later methods work from that copy without
 * asking the driver again. headedPage puts a circuit's name above its page, and buildTab gathers
 * the pages into one tab, with an icon chosen by the wiring.
 */
#include "selections/XCSelectionCircuits.h"

#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const wchar_t* const kCircuitKeys[XCSelectionCircuits::kCount] = {L"C1", L"C2", L"C3", L"C4"};

} // namespace

XCSelectionCircuits::XCSelectionCircuits(XCDriver* driver) {
    // Set before the early return below, because a bool array has no value of its own; the names
    // start out as empty strings without help.
    for (bool& single : m_singlePhase)
        single = false;
    XCDriverDeviceTUJEK* analyser = dynamic_cast<XCDriverDeviceTUJEK*>(driver);
    XCDriverDeviceTUJEK::CircuitConfiguration configuration;
    // The cast gives null for a null driver as well as for another kind of driver, and both keep
    // the three-phase, unnamed defaults.
    if (analyser == nullptr || !analyser->readCircuitConfiguration(configuration))
        return;
    for (int c = 0; c < kCount; ++c) {
        m_singlePhase[c] = configuration.circuitIsSinglePhase[c];
        for (int s = 0; s < 3; ++s)
            m_names[c][s] = configuration.circuitNames[c][s];
    }
}

const wchar_t* XCSelectionCircuits::key(int index) {
    return index >= 0 && index < kCount ? kCircuitKeys[index] : L"";
}

int XCSelectionCircuits::indexOf(const XCWString& key) {
    for (int c = 0; c < kCount; ++c)
        if (key.equals(kCircuitKeys[c]))
            return c;
    return -1;
}

XCWString XCSelectionCircuits::heading(int index) const {
    // A three-phase circuit uses just the first of its three names. The index is not checked here
    // and must be 0 to 3.
    if (!m_singlePhase[index])
        return m_names[index][0];
    const XCWString* names = m_names[index];
    // Without this test three empty names would give a heading of bare slashes. A partly named
    // circuit keeps its separators, so each name holds its position: "A", "" and "C" give "A  /
    // /  C".
    if (names[0].isEmpty() && names[1].isEmpty() && names[2].isEmpty())
        return XCWString();
    return names[0] + XCWString(L"  /  ") + names[1] + XCWString(L"  /  ") + names[2];
}

XCDriverLayout* XCSelectionCircuits::headedPage(const XCDriverLayoutMetrics* metrics, int index,
                                                XCDriverLayout* page) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(heading(index).data());
    XCSelectionDocument::setFont(label, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    line->addControl(label, 100, true);
    line->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* headed = new XCDriverLayoutVertical(metrics);
    headed->addGap(kSizeSymbol0);
    headed->addOwnedLayout(line, kSizeSymbol1);
    headed->addOwnedLayout(page, 0);
    return headed;
}

XCDriverLayout* XCSelectionCircuits::buildTab(const XCDriverLayoutMetrics* metrics,
                                              XCDriverLayout* const* pages) const {
    XCDriverControlTab* tab = nullptr;
    for (int c = 0; c < kCount; ++c) {
        // The tab is created at the first page that exists, so four null pages leave nothing to
        // free.
        if (pages[c] == nullptr)
            continue;
        if (tab == nullptr)
            tab = new XCDriverControlTab();
        const wchar_t* icon = m_singlePhase[c] ? L"REZI-monofasic.png" : L"REZI-trifasic.png";
        XCDriverControl::XCText* caption = XCSelectionDocument::addSheet(*tab, pages[c], icon, 32147);
        // The number comes from the circuit's index and not from the sheet's position: if pages[2]
        // is the sole page, its caption still shows 3.
        if (caption != nullptr)
            caption->addIntegerParam(c + 1);
    }
    if (tab == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(tab, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* framed = new XCDriverLayoutHorizontal(metrics);
    framed->addGap(kSizeSymbol0);
    framed->addOwnedLayout(column, 100);
    framed->addGap(kSizeSymbol0);
    return framed;
}

#pragma once

class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCSelectionOffer;

// One row of a spectrum page: the variables prefix "1" to prefix "3" (one
// per phase, "ARMA1"), each followed by the suffix when there is one
// ("ARMA1MX"), and the row's caption text id, followed by a joiner (" - ")
// and the second text id when that is not 0.
struct XCSelectionHarmonicSetRow {
    const wchar_t* prefix;
    int captionId;
    const wchar_t* suffix = nullptr;
    int secondCaptionId = 0;
    // On a page with a neutral column: the row has no neutral variable.
    bool withoutNeutral = false;
    // What joins the second text id to the first (" - " when null), and
    // the second text's integer parameter (none for 0).
    const wchar_t* joiner = nullptr;
    int secondParameter = 0;
};

// The page of the harmonic distortion variables that the harmonic graphs
// and tables offer: per row a label beside the three phase checks (34, 33,
// 33 %), under a select-all row and a row of L1, L2 and L3 header checks,
// the whole centred at 80 %. Null when no row offers a phase.
//
// Without phases, a row is the one variable of its prefix beside its label,
// under the select-all row alone. With a neutral column the phases and the
// neutral (prefix "N", "ARMAN") stand at 25 % each under L1, L2, L3 and N.
class XCSelectionHarmonicSetsPage {
public:
    static XCDriverLayout* build(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                 const XCSelectionHarmonicSetRow* rows, int rowCount, bool phases = true,
                                 bool neutral = false);
    // The same page over the tariffs T1 and T2 instead of the phases: per
    // row the prefix's variables "T1" and "T2" ("RCOSTT1") at 50 % each
    // under the header checks "T1" and "T2".
    static XCDriverLayout* buildTariffs(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                        const XCSelectionHarmonicSetRow* rows, int rowCount);
};

#include "selections/SelectionTypeWords.h"

#include <cwchar>

#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"

namespace {

struct TypeWord {
    const wchar_t* word;
    unsigned bit;
    bool listingsOnly;
};

const TypeWord kTypeWords[] = {
    {L"MAXMIN", 0, false},
    {L"EVENT", 2, false},
    {L"FORCED", 3, false},
    {L"SCADA", 4, false},
    {L"REPORT", 5, false},
    {L"GSTD", 6, false},
    {L"TSTD", 6, false},
    {L"GARM", 7, false},
    {L"TARM", 7, false},
    {L"GFO", 8, false},
    {L"TFO", 8, false},
    {L"GHEVQ", 9, false},
    {L"THEVQ", 9, false},
    {L"GDEVQ", 10, false},
    {L"TDEVQ", 10, false},
    {L"GVEVQ", 11, false},
    {L"TVEVQ", 11, false},
    {L"TEVE", 12, false},
    {L"TMOV", 13, false},
    {L"TCLW", 14, false},
    {L"GXFO", 15, false},
    {L"TXFO", 15, false},
    {L"GXFO3", 16, false},
    {L"TXFO3", 16, false},
    {L"TFIRE", 17, false},
    {L"TMEKES", 18, false},
    {L"WATT", 19, true},
    {L"CLW", 20, true},
    {L"USERCHARGE", 22, false},
    {L"TENGINEEVENTS", 23, false},
    {L"TCPLC", 24, false},
    {L"TOCCUPANCY", 25, false},
    {L"TMOVEMENTS", 26, false},
    {L"TCPP", 27, false},
    {L"GSQUARE", 28, false},
    {L"TALARM_OCCUPANCY_COUNTER", 29, false},
    {L"TALARM_OCCUPANCY_TIME", 30, false},
    {L"TLOG", 32, true},
    {L"TCLW102", 33, true},
};

const unsigned kStandardBit = 6;

enum Category : unsigned { AllTypes = 1, GraphTypes = 2, TableTypes = 3, LoggerTypes = 4 };

} // namespace

bool addSelectionTypeWord(SelectionTypeSet& set, const wchar_t* word, SelectionRequestKind kind) {
    if (word == nullptr)
        return false;
    const bool listing = kind == SelectionRequestKind::DeviceListing;
    unsigned category = 0;
    if (std::wcscmp(word, L"GRAPH") == 0)
        category = GraphTypes;
    else if (std::wcscmp(word, L"TABLE") == 0)
        category = TableTypes;
    else if (std::wcscmp(word, L"LOGGER") == 0)
        category = LoggerTypes;
    else if (std::wcscmp(word, L"ALL") == 0 && listing)
        category = AllTypes;
    if (category != 0) {
        set |= XCTelvaroFlags::instance().getMask(category);
        return true;
    }
    if (std::wcscmp(word, L"ALL") == 0) {
        set.set(kStandardBit);
        return true;
    }
    for (const TypeWord& entry : kTypeWords) {
        if (std::wcscmp(word, entry.word) != 0)
            continue;
        if (entry.listingsOnly && !listing)
            return false;
        set.set(entry.bit);
        return true;
    }
    return false;
}

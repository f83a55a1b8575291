// Instructions per variable look-up, by name and by code, on tables of 100,
// 1,000 and 10,000 variables: the growth figure of the variable tables that
// the machine's load does not blur. Wall time on a shuffled walk of a large
// table also follows the caches; the instruction count shows the cost of
// the search itself.
//
//   valgrind --tool=callgrind --callgrind-out-file=DIR/out.%p bench_variables_count [LOOKUPS]
//
// Every case zeroes callgrind's counters, runs LOOKUPS look-ups (default
// 100,000) over the table in a shuffled order and dumps the counters under
// the label "<case> lookups=<LOOKUPS>"; bench/report.py divides. Run without
// valgrind it only checks that every look-up lands.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "foundation/sys/XCLogSystem.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"

#ifdef TELVARO_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label) ((void)(label))
#endif

namespace {

// The same table as bench/VariableTableBench.cpp: meter-like names
// ("EA_00042") and codes spread the way device tables spread them.
uint32_t countCodeOf(int i) {
    return 5000u + 3u * static_cast<uint32_t>(i);
}

std::wstring countNameOf(int i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"EA_%05d", i);
    return name;
}

void fillTable(XCDriverVars& table, int n) {
    table.createVariables();
    for (int i = 0; i < n; ++i)
        table.addVariable(countCodeOf(i), countNameOf(i).c_str(), "bench", XCVSValue::TypeDOUBLE, 3, 0, 0, 2,
                          XCDriverVars::kNotStored, 0);
}

std::vector<int> countOrder(int n) {
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    return order;
}

// Kept out of line so that the counted loop is the same for every size.
__attribute__((noinline)) long lookUpByName(const XCDriverVars& table, const std::vector<std::wstring>& names,
                                            long lookups) {
    long found = 0;
    size_t next = 0;
    for (long i = 0; i < lookups; ++i) {
        found += table.findVariableByName(names[next].c_str()) != nullptr;
        if (++next == names.size())
            next = 0;
    }
    return found;
}

__attribute__((noinline)) long lookUpByCode(const XCDriverVars& table, const std::vector<uint32_t>& codes,
                                            long lookups) {
    long found = 0;
    size_t next = 0;
    for (long i = 0; i < lookups; ++i) {
        found += table.getVariable(codes[next]) != nullptr;
        if (++next == codes.size())
            next = 0;
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    initLogSystem(L"NONE", L"", nullptr);
    const long lookups = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    if (lookups <= 0) {
        std::fprintf(stderr, "usage: bench_variables_count [LOOKUPS > 0]\n");
        return 2;
    }
    int failures = 0;
    for (int n : {100, 1000, 10000}) {
        XCDriverVars table;
        fillTable(table, n);
        std::vector<std::wstring> names;
        std::vector<uint32_t> codes;
        for (int i : countOrder(n)) {
            names.push_back(countNameOf(i));
            codes.push_back(countCodeOf(i));
        }
        char label[96];
        std::snprintf(label, sizeof(label), "BM_VariableByName/%d lookups=%ld", n, lookups);
        CALLGRIND_ZERO_STATS;
        const long byName = lookUpByName(table, names, lookups);
        CALLGRIND_DUMP_STATS_AT(label);
        std::snprintf(label, sizeof(label), "BM_VariableByCode/%d lookups=%ld", n, lookups);
        CALLGRIND_ZERO_STATS;
        const long byCode = lookUpByCode(table, codes, lookups);
        CALLGRIND_DUMP_STATS_AT(label);
        if (byName != lookups || byCode != lookups) {
            std::fprintf(stderr, "bench_variables_count: %d variables: a look-up missed\n", n);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// Variable look-up in a device's variable table, by name and by code, on
// tables of 100, 1,000 and 10,000 variables. Every look-up asks for another
// variable of the table, in a shuffled order, so that the figure is the
// cost of a search rather than of the one entry left in the cache.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "foundation/sys/XCLogSystem.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// A table of n numbers named like a meter's ("EA_00042") with codes spread
// the way device tables spread them.
class SizedVariableTable : public XCDriverVars {
public:
    explicit SizedVariableTable(int n) : m_n(n) {}
    bool createVariables() override {
        XCDriverVars::createVariables();
        for (int i = 0; i < m_n; ++i) {
            wchar_t name[32];
            std::swprintf(name, 32, L"EA_%05d", i);
            addVariable(codeOf(i), name, "bench", XCVSValue::TypeDOUBLE, 3, 0, 0, 2, kNotStored, 0);
        }
        return true;
    }
    static uint32_t codeOf(int i) { return 5000u + 3u * static_cast<uint32_t>(i); }

private:
    int m_n;
};

std::vector<int> shuffledIndexes(int n) {
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    return order;
}

void BM_VariableByName(benchmark::State& state) {
    initLogSystem(L"NONE", L"", nullptr);
    const int n = static_cast<int>(state.range(0));
    SizedVariableTable table(n);
    table.createVariables();
    std::vector<std::wstring> names;
    for (int i : shuffledIndexes(n)) {
        wchar_t name[32];
        std::swprintf(name, 32, L"EA_%05d", i);
        names.push_back(name);
    }
    size_t next = 0;
    for (auto _ : state) {
        XCVSVariable* v = table.findVariableByName(names[next].c_str());
        if (!v) {
            state.SkipWithError("a variable was not found");
            break;
        }
        benchmark::DoNotOptimize(v);
        if (++next == names.size())
            next = 0;
    }
}

void BM_VariableByCode(benchmark::State& state) {
    initLogSystem(L"NONE", L"", nullptr);
    const int n = static_cast<int>(state.range(0));
    SizedVariableTable table(n);
    table.createVariables();
    std::vector<uint32_t> codes;
    for (int i : shuffledIndexes(n))
        codes.push_back(SizedVariableTable::codeOf(i));
    size_t next = 0;
    for (auto _ : state) {
        XCVSVariable* v = table.getVariable(codes[next]);
        if (!v) {
            state.SkipWithError("a variable was not found");
            break;
        }
        benchmark::DoNotOptimize(v);
        if (++next == codes.size())
            next = 0;
    }
}

} // namespace

BENCHMARK(BM_VariableByName)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_VariableByCode)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();

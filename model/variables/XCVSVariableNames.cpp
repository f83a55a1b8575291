#include "model/variables/XCVSVariableNames.h"

#include <cwchar>

namespace {

struct TypeName {
    const wchar_t* name;
    int32_t code;
};

const TypeName kTypeNames[] = {
    {L"long", 0x1001}, {L"ulong", 0x1002}, {L"byte", 0x1003},  {L"word", 0x1004},
    {L"int", 0x1005},  {L"uint", 0x1006},  {L"float", 0x1007}, {L"double", 0x1008},
    {L"char", 0x2001}, {L"wchar", 0x2002}, {L"date", 0x3001},
};

struct AggregationName {
    int32_t kind;
    const wchar_t* written;
    // The other spelling that is read, or null.
    const wchar_t* alias;
};

const AggregationName kAggregationNames[] = {
    {1, L"max", L"MAX"},
    {2, L"min", L"MIN"},
    {3, L"average", L"AVERAGE"},
    {7, L"last", L"LAST"},
    {8, L"differential", L"DIFFERENTIAL"},
    {9, L"samples", nullptr},
    {10, L"discrete", nullptr},
    {11, L"first", L"FIRST"},
    {12, L"maxDemand", L"MAXDEMAND"},
    {132, L"pfAverage", nullptr},
    {133, L"pfMax", nullptr},
    {134, L"pfMin", nullptr},
};

} // namespace

int32_t typeCodeFromName(const XCWString& name) {
    for (const TypeName& t : kTypeNames)
        if (name.equals(t.name))
            return t.code;
    return 0;
}

void typeNameFromCode(XCWString& out, int32_t code) {
    for (const TypeName& t : kTypeNames) {
        if (t.code == code) {
            out.assign(t.name);
            return;
        }
    }
    out.assign(L"");
}

int32_t aggregationFromName(const XCWString& name) {
    for (const AggregationName& a : kAggregationNames)
        if (name.equals(a.written) || (a.alias && name.equals(a.alias)))
            return a.kind;
    return 0;
}

void aggregationNameFromCode(XCWString& out, int32_t kind) {
    for (const AggregationName& a : kAggregationNames) {
        if (a.kind == kind) {
            out.assign(a.written);
            return;
        }
    }
    out.assign(L"none");
}

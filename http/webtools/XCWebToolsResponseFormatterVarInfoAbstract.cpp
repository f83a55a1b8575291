/*
 * Holds the parts of the variable-information answer that do not depend on the output format. The
 * capability table fixes names and order, and each entry goes through the virtual writeElement, so
 * a subclass decides only how it looks. The static helpers read the variable's data and keep no
 * state.
 */
#include "http/webtools/XCWebToolsResponseFormatterVarInfoAbstract.h"

#include <cfloat>

#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"

namespace {

struct VarInfoCapability {
    const char* name;
    int bit; // -1: always set
};

// The table order is the output order. The bits are neither sorted nor contiguous, so a new entry
// needs its bit given explicitly.
const VarInfoCapability kVarInfoCapabilities[] = {
    {"hasScada", 4},
    {"hasReport", 5},
    {"hasEvent", 2},
    {"hasDiscriminable", -1},
    {"hasForced", 3},
    {"hasGSTD", 6},
    {"hasGARM", 7},
    {"hasGFO", 8},
    {"hasGHEVQ", 9},
    {"hasGDEVQ", 10},
    {"hasGVEVQ", 11},
    {"hasTEVE", 12},
    {"hasTMOV", 13},
    {"hasTCLW", 14},
    {"hasTLOG", 32},
    {"hasTCPLC", 24},
    {"hasGXFO", 15},
    {"hasGXFO3", 16},
    {"hasTFIRE", 17},
    {"hasTMEKES", 18},
    {"hasWATT", 19},
    {"hasCLW", 20},
    {"hasUSERCHARGE", 22},
    {"hasTENGINEEVENTS", 23},
    {"hasTOCCUPANCY", 25},
    {"hasTMOVEMENTS", 26},
    {"hasTCPP", 27},
    {"hasGSQUARE", 28},
    {"hasTALARM_OCCUPANCY_COUNTER", 29},
    {"hasTALARM_OCCUPANCY_TIME", 30},
    {"hasTCOUNTER", 31},
    {"hasTCLW102", 33},
};

} // namespace

int XCWebToolsResponseFormatterVarInfoAbstract::end(int notFound) {
    if (notFound)
        m_request->getResponse()->writeHeader(404, 0);
    return m_request->finish();
}

void XCWebToolsResponseFormatterVarInfoAbstract::writeCapabilities(const VariableInfo& info,
                                                                   bool onlyPresent) {
    for (const VarInfoCapability& capability : kVarInfoCapabilities) {
        // The sign test must come first: it keeps -1 from being cast to a huge size_t and used as
        // a bit index.
        const bool set = capability.bit < 0 || info.flags.test(static_cast<size_t>(capability.bit));
        if (onlyPresent && !set)
            continue;
        writeElement(capability.name, set ? "T" : "F");
    }
}

// An enumeration wins over the type: a variable of type 0x3001 with enumeration texts gives 1, not
// 3.
int XCWebToolsResponseFormatterVarInfoAbstract::controlKind(const VariableInfo& info) {
    if (!info.enumTexts.empty() || !info.enumValues.empty())
        return 1;
    if (info.type == 0x3001)
        return 3;
    return 0;
}

bool XCWebToolsResponseFormatterVarInfoAbstract::isNoMaximum(double value) {
    return value == DBL_MAX;
}

// DBL_MIN is the smallest positive normal double, not the most negative one; -DBL_MAX counts only
// when the caller asks for it.
bool XCWebToolsResponseFormatterVarInfoAbstract::isNoMinimum(double value, bool mostNegativeToo) {
    return value == DBL_MIN || (mostNegativeToo && value == -DBL_MAX);
}

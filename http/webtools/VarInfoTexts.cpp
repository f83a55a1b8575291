/*
 * Gathers what can be shown of one variable: its description and codes are looked up as wide text
 * and stored as UTF-8, and three yes/no answers come from its flag bits. One wide buffer serves
 * all the texts, so each conversion has to come before the next lookup.
 */
#include "http/webtools/VarInfoTexts.h"

#include <exception>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/ResolveTextXml.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariableNames.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"

VarInfoTexts makeVarInfoTexts(const VariableInfo& info) {
    VarInfoTexts out;
    XCWString text;
    resolveTextXml(info.description, text);
    wideToUtf8(out.title, text);
    aggregationNameFromCode(text, info.aggregation);
    wideToUtf8(out.sampleMode, text);
    unitTokenFromCode(text, info.unit);
    wideToUtf8(out.measureUnits, text);
    typeNameFromCode(text, info.type);
    wideToUtf8(out.varType, text);
    out.hasValue = info.flags.test(4);
    out.hasForced = info.flags.test(3);
    const unsigned long long bits = info.flags.to_ullong();
    // The low 32 bits go first, then the high 32: flag 35 becomes bit 3 of the second word.
    const SelectionTypeSet flags(static_cast<uint32_t>(bits & 0xffffffffull),
                                 static_cast<uint32_t>(bits >> 32));
    // A failure here costs only hasLogger; the texts filled above are still returned.
    try {
        out.hasLogger = flags.meets(XCTelvaroFlags::instance().getMask(4));
    } catch (...) {
        // Without the process-wide masks no variable is shown as logged.
        out.hasLogger = false;
    }
    return out;
}

// Formula texts compiled and evaluated: formulas arrive in configuration
// files and with force requests. Every input must compile or be refused as a
// syntax error, and evaluate to a code, without a crash, a stack overflow or
// undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formulas/XCEvaluator.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCVSValue.h"

namespace {

// A few named formulas, so identifiers in the input reach the nested
// evaluations too. (Formulas that name themselves or each other are left to
// the unit tests: they run up to the nesting and evaluation caps at every
// input and would slow the run down.)
const XmlDocument& fuzzFormulaDocument() {
    static XmlDocument* document = [] {
        XmlDocument* d = new XmlDocument();
        d->parse("<f><formule><name>a</name><text>b*2+sqrt(b)</text></formule>"
                 "<formule><name>b</name><text>if(2&gt;1,3,t)</text></formule>"
                 "<formule><name>t</name><text>\"x\"</text></formule></f>");
        return d;
    }();
    return *document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes widen one to one; the first byte chooses the options.
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    std::wstring text;
    for (size_t i = 1; i < size; ++i)
        text.push_back(static_cast<wchar_t>(data[i]));
    XCEvaluator evaluator;
    evaluator.setAllowQualifiedReferences((options & 1) == 0);
    evaluator.setExpression(XCWString(text.c_str()));
    if (evaluator.compile() == -1)
        return 0;
    XCPolaca& polaca = evaluator.getPolaca();
    if (options & 2)
        polaca.setFormulaDocument(&fuzzFormulaDocument());
    if (options & 4)
        polaca.setPeriod(XCDateTime(2024, 1, 1, 0, 0, 0, 0, 0), XCDateTime(2024, 2, 1, 0, 0, 0, 0, 0));
    XCVSValue* value = nullptr;
    int kind = -1;
    polaca.evaluate(value, kind);
    delete value;
    double number = 0;
    polaca.evaluateDouble(number, kind);
    return 0;
}

#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "formulas/XCEvaluator.h"
#include "model/values/XCVSValue.h"
#include "support/TestText.h"

// Codes of the formula test table's variables.
enum : uint32_t {
    kFormulaCodePower = 200,   // "P", flags 2 and 4, a value
    kFormulaCodeEmpty = 201,   // "EMPTY", flag 2, never a value
    kFormulaCodeLabel = 202,   // "LABEL", a wide text, flag 2
    kFormulaCodeNoFlags = 203, // "BARE", no flags at all
    kFormulaCodeOnly4 = 204,   // "STORED", flag 4 alone
    kFormulaCodeEnergy = 205   // "AE", flag 2
};

class FormulaVars : public TestVars {
public:
    bool createVariables() override {
        TestVars::createVariables();
        addVariable(kFormulaCodePower, L"P", "power", XCVSValue::TypeDOUBLE, 0, 0, 0, 2, kNotStored, -1)
            ->setFlagBits(2, 4, -1);
        addVariable(kFormulaCodeEmpty, L"EMPTY", "empty", XCVSValue::TypeDOUBLE, 0, 0, 0, 2, kNotStored, -1)
            ->setFlagBits(2, -1);
        addVariable(kFormulaCodeLabel, L"LABEL", "label", XCVSValue::TypeWCHAR, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(2, -1);
        addVariable(kFormulaCodeNoFlags, L"BARE", "bare", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1);
        addVariable(kFormulaCodeOnly4, L"STORED", "stored", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(4, -1);
        addVariable(kFormulaCodeEnergy, L"AE", "energy", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(2, -1);
        return true;
    }
};

// What one evaluation gave.
struct FormulaOutcome {
    int compiled = -1;
    int code = -1;
    bool hasValue = false;
    double number = 0.0;
    std::wstring text;
    int kind = -1;
};

// Compiles the text with a fresh evaluator and evaluates it once; the
// prepare hook sets options on the evaluator before compiling.
template <typename Prepare> FormulaOutcome evaluateFormula(const std::wstring& text, Prepare prepare) {
    FormulaOutcome out;
    XCEvaluator evaluator;
    prepare(evaluator);
    evaluator.setExpression(XCWString(text.c_str()));
    out.compiled = evaluator.compile();
    if (out.compiled == -1)
        return out;
    XCVSValue* value = nullptr;
    out.code = evaluator.getPolaca().evaluate(value, out.kind);
    std::unique_ptr<XCVSValue> owned(value);
    if (value) {
        out.hasValue = true;
        value->getDouble(out.number);
        XCWString wideText;
        value->toWText(wideText);
        out.text = w(wideText);
    }
    return out;
}

inline FormulaOutcome evaluateFormula(const std::wstring& text) {
    return evaluateFormula(text, [](XCEvaluator&) {});
}

// A driver "D" (id "D-1") over the formula test table, registered for the
// test's length.
class FormulaDriverFixture : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        device.setName(L"D");
        device.setId(L"D-1");
        device.registerName();
        setValue(device, kFormulaCodePower, 2.0);
        setValue(device, kFormulaCodeNoFlags, 5.0);
        setValue(device, kFormulaCodeOnly4, 6.0);
        setValue(device, kFormulaCodeEnergy, 7.5);
        device.findVariableByCode(kFormulaCodeLabel)->setValueWChars(L"abc");
    }

    TestDriver device{GivenTable{new FormulaVars()}};
};

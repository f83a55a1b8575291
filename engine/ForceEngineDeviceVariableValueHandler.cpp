#include "engine/ForceEngineDeviceVariableValueHandler.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/VariableNames.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"

namespace Infrastructure {
namespace SynchronousCommandBusNS {

namespace {

// Value types with this bit are numbers (and the date, a number of seconds).
const int kNumericTypeBit = 0x1000;

const wchar_t* textOf(const XCWString& text) {
    return text.data() ? text.data() : L"";
}

// Recursive descent over the expression text.
class ConstantParser {
public:
    explicit ConstantParser(const wchar_t* text) : m_at(text) {}
    bool parse(double& out) {
        if (!sum(out))
            return false;
        skipBlanks();
        return *m_at == L'\0' && std::isfinite(out);
    }

private:
    void skipBlanks() {
        while (std::iswspace(*m_at))
            ++m_at;
    }
    bool sum(double& out) {
        if (!product(out))
            return false;
        for (;;) {
            skipBlanks();
            const wchar_t op = *m_at;
            if (op != L'+' && op != L'-')
                return true;
            ++m_at;
            double right;
            if (!product(right))
                return false;
            out = op == L'+' ? out + right : out - right;
        }
    }
    bool product(double& out) {
        if (!factor(out))
            return false;
        for (;;) {
            skipBlanks();
            const wchar_t op = *m_at;
            if (op != L'*' && op != L'/')
                return true;
            ++m_at;
            double right;
            if (!factor(right))
                return false;
            out = op == L'*' ? out * right : out / right;
        }
    }
    bool factor(double& out) {
        if (++m_depth > 64)
            return false;
        skipBlanks();
        bool ok;
        if (*m_at == L'-' || *m_at == L'+') {
            const bool negative = *m_at++ == L'-';
            ok = factor(out);
            if (negative)
                out = -out;
        } else if (*m_at == L'(') {
            ++m_at;
            ok = sum(out);
            skipBlanks();
            ok = ok && *m_at++ == L')';
        } else {
            ok = number(out);
        }
        --m_depth;
        return ok;
    }
    bool number(double& out) {
        if (!std::iswdigit(*m_at) && *m_at != L'.')
            return false;
        wchar_t* end = nullptr;
        out = std::wcstod(m_at, &end);
        if (end == m_at)
            return false;
        // wcstod also takes "inf", "nan" and hexadecimal forms; only plain
        // decimals are constants here.
        for (const wchar_t* p = m_at; p < end; ++p)
            if (!std::iswdigit(*p) && *p != L'.' && *p != L'e' && *p != L'E' && *p != L'+' && *p != L'-')
                return false;
        m_at = end;
        return true;
    }

    const wchar_t* m_at;
    int m_depth = 0;
};

// Hands the driver back however the command ends.
struct DriverHold {
    XCDriver* driver;
    ~DriverHold() { releaseDriver(driver); }
};

} // namespace

bool evaluateConstantExpression(const XCWString& text, double& out) {
    double value = 0.0;
    if (!ConstantParser(textOf(text)).parse(value))
        return false;
    out = value;
    return true;
}

XCWString checkForceReference(const XCWString& reference, const XCWString& deviceName) {
    XCWString stripped = reference;
    const wchar_t* text = textOf(reference);
    const size_t length = std::wcslen(text);
    if (length >= 2 && text[0] == L'[' && text[length - 1] == L']')
        stripped = XCWString(std::wstring(text + 1, length - 2).c_str());
    XCWString head;
    XCWString tail;
    splitAtDot(stripped, head, tail, false);
    return head == deviceName ? stripped : XCWString();
}

bool ForceEngineDeviceVariableValueHandler::forcedValue(const XCWString& text, int valueType, XCValue& out) {
    double number = 0.0;
    if (evaluateConstantExpression(text, number)) {
        out.setDouble(number);
        return true;
    }
    // A text that is no number is forced only into a text variable; a
    // numeric variable would get a made-up number.
    if (valueType & kNumericTypeBit)
        return false;
    out.setWString(textOf(text));
    return true;
}

void ForceEngineDeviceVariableValueHandler::handleForceEngineDeviceVariableValue(
    const XCWString& engineUUID, const XCWString& deviceUUID, const XCWString& variableExpressionUUID,
    const XCWString& newVariableValue) {
    logMessage(LogEmerg,
               L"Request received: engineUUID='%ls', deviceUUID='%ls', variableExpressionUUID='%ls', "
               L"newVariableValue='%ls' -> executing...",
               textOf(engineUUID), textOf(deviceUUID), textOf(variableExpressionUUID),
               textOf(newVariableValue));
    DriverHold hold{findDriver(deviceUUID)};
    if (!hold.driver)
        throw Domain::CoreExceptionNS::CoreException(3,
                                                     "Can't find devicePtr related to received deviceUUID!");
    const XCWString reference = checkForceReference(variableExpressionUUID, hold.driver->getName());
    if (reference.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0);
    XCDriverVariable variable;
    variable.setReference(reference);
    VariableInfo info;
    if (!variable.bind() || !variable.getInfo(info))
        throw Domain::CoreExceptionNS::CoreException(0);
    XCValue value;
    if (!forcedValue(newVariableValue, info.type, value))
        throw Domain::CoreExceptionNS::CoreException(0);
    if (!variable.isBound() || !variable.getDriver()->forceVariableByHandle(variable.getHandle(), value))
        throw Domain::CoreExceptionNS::CoreException(0);
}

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure

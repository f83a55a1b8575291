#include "views/framework/XCDriverControlEdit.h"

#include <climits>
#include <cmath>

#include "views/framework/XCViewSink.h"

XCDriverControlEdit::XCDriverControlEdit()
    : numeric(false), readOnly(false), password(false), decimals(0), minValue(0.0), maxValue(2147483647.0),
      textLimit(0), minLength(1) {}

XCDriverControlEdit::~XCDriverControlEdit() = default;

int XCDriverControlEdit::textLimitFromMaximum(double maximum) {
    if (std::isnan(maximum))
        return 0;
    if (maximum >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (maximum <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(maximum);
}

void XCDriverControlEdit::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"edit");
    describeCommon(sink, size, true);
    sink.leaf(L"id", id);
    sink.leaf(L"type", numeric ? L"NUMERIC" : L"TEXT");
    if (readOnly)
        sink.leaf(L"readOnly", L"T");
    if (password)
        sink.leaf(L"password", L"T");
    sink.leaf(L"value", password ? XCWString() : value);
    if (textLimit > 0)
        sink.leafInt(L"limitText", textLimit);
    if (minLength >= 0)
        sink.leafInt(L"minLength", minLength);
    if (numeric) {
        sink.leafInt(L"decimals", decimals);
        sink.leafDouble(L"maxValue", "%.17g", maxValue);
        sink.leafDouble(L"minValue", "%.17g", minValue);
    }
    sink.close();
}

/*
 * Holds one variable with its number format, coloured zones and conditions, and writes them as a
 * "value" or "digitalValue" element. The setVariable family chooses between the two forms. Limits
 * can be turned into zones by applyLimitZones, which runs computeLimitZones and receives each
 * range through a small sink that calls addZone. That step reads the current factor, so the
 * variable has to be set before it.
 */
#include "views/framework/XCDriverControlValue.h"

#include <cmath>

#include "foundation/text/VariableNames.h"
#include "selections/XCTelvaroFlags.h"
#include "views/framework/XCViewSink.h"

bool isSelectionableMask(const SelectionTypeSet& mask) {
    return mask.meets(XCTelvaroFlags::instance().getMask(4));
}

// Turns warning and danger limits into ranges passed to out: code 0 lies beyond a danger limit, 1
// between warning and danger, 2 on the normal side of the warnings. Flag 0x04 enables the lower
// side, 0x02 the upper, and 0x20 (power factor) both; 0x08 marks the limits as percentages. A
// nominal of zero yields no ranges.
void computeLimitZones(XCLimitZoneSink& out, bool barScale, int factor, int flags, double nominal,
                       double maxWarning, double maxDanger, double minWarning, double minDanger) {
    if (nominal == 0.0)
        return;
    const bool powerFactor = (flags & 0x20) != 0;
    // Limits are scaled by a power of ten, so factor 3 multiplies each by 1000; power factor
    // limits are left unscaled.
    const double f = powerFactor ? 1.0 : std::pow(10.0, factor);
    const double n = nominal;
    // Negative power factors are moved up by 2 to give one rising scale from 0 to 2: -0.95 becomes
    // 1.05, while 0.95 stays.
    if (powerFactor) {
        if (maxWarning < 0.0)
            maxWarning += 2.0;
        if (maxDanger < 0.0)
            maxDanger += 2.0;
        if (minWarning < 0.0)
            minWarning += 2.0;
        if (minDanger < 0.0)
            minDanger += 2.0;
    } else if (flags & 0x08) {
        // Percentages are distances from the nominal: with 230 and 10, the upper warning is 253
        // and the lower one 207.
        maxWarning = n + n * maxWarning / 100.0;
        maxDanger = n + n * maxDanger / 100.0;
        minWarning = n - n * minWarning / 100.0;
        minDanger = n - n * minDanger / 100.0;
    }
    const bool minBlock = (flags & 0x24) != 0;
    const bool maxBlock = (flags & 0x22) != 0;
    if (minBlock) {
        // The outer edge is open, so one is made up. With nominal 100 and danger 80, a bar scale
        // goes a quarter of the gap further, to 75; otherwise it is 0.75 of the limit, 60.
        double low = barScale ? minDanger - 0.25 * (n - minDanger) : 0.75 * minDanger;
        if (powerFactor)
            low = 0.0;
        out.add(low * f, minDanger * f, 0);
        // Equal limits would give a range of zero width, so it is skipped.
        if (minDanger != minWarning)
            out.add(minDanger * f, minWarning * f, 1);
    }
    if (maxBlock) {
        if (maxWarning != maxDanger)
            out.add(maxWarning * f, maxDanger * f, 1);
        // Mirror of the lower edge: nominal 100 and danger 120 give 125 on a bar scale and 150
        // otherwise.
        double high = barScale ? maxDanger + 0.25 * (maxDanger - n) : 1.25 * maxDanger;
        if (powerFactor)
            high = 2.0;
        out.add(maxDanger * f, high * f, 0);
    }
    if (minBlock || maxBlock) {
        // With one side enabled the other end is derived from the known warning: an upper warning
        // of 110 alone gives a normal range from 82.5 to 110.
        const double begin = minBlock ? minWarning : 0.75 * maxWarning;
        const double end = maxBlock ? maxWarning : 1.25 * minWarning;
        out.add(begin * f, end * f, 2);
    }
}

XCDriverControlValue::XCDriverControlValue()
    : displayType(0), factor(0), decimals(3), base(10), isDigital(false) {}

XCDriverControlValue::~XCDriverControlValue() {
    for (Zone* zone : m_zones)
        delete zone;
    for (Condition* condition : m_conditions)
        delete condition;
}

// Stores the variable and decides from its name whether it is digital. A null or empty name
// changes nothing. The base goes back to 10, so setBase must come after this call.
void XCDriverControlValue::setVariable(const wchar_t* name, const SelectionTypeSet& mask, int newFactor,
                                       int newDecimals, bool neverDigital) {
    if (!name || !*name)
        return;
    variable = XCWString(name);
    selectionMask = mask;
    factor = newFactor;
    decimals = newDecimals;
    base = 10;
    XCWString scope, qualifier, device, code;
    splitQualifiedVariableName(variable, scope, qualifier, device, code, true);
    bool digital = !neverDigital;
    const wchar_t* d = device.data();
    if (digital && d && d[0] == L'R' && d[1] == L'$')
        digital = false;
    const wchar_t* c = code.data();
    // Digital codes start with DO or DI and continue with digits only: DO12 qualifies, DO1A does
    // not. A device starting with R$ has already been ruled out above.
    if (digital && !(c && c[0] == L'D' && (c[1] == L'O' || c[1] == L'I')))
        digital = false;
    if (digital) {
        // c cannot be null here, because the test above clears digital in that case.
        for (const wchar_t* p = c + 2; *p; ++p) {
            if (*p < L'0' || *p > L'9') {
                digital = false;
                break;
            }
        }
    }
    isDigital = digital;
}

void XCDriverControlValue::setVariableWithBase(const wchar_t* name, const SelectionTypeSet& mask,
                                               int newFactor, int newDecimals, int newBase) {
    if (!name || !*name)
        return;
    variable = XCWString(name);
    selectionMask = mask;
    factor = newFactor;
    decimals = newDecimals;
    base = newBase;
    // The name is not examined, so even a DO or DI code is written as a plain value.
    isDigital = false;
}

void XCDriverControlValue::setDigitalVariable(const wchar_t* name, const SelectionTypeSet& mask) {
    if (!name || !*name)
        return;
    variable = XCWString(name);
    selectionMask = mask;
    factor = 0;
    decimals = 0;
    base = 10;
    isDigital = true;
}

void XCDriverControlValue::setBase(int newBase) {
    base = newBase;
}

void XCDriverControlValue::setPattern(const wchar_t* newPattern) {
    pattern = XCWString(newPattern ? newPattern : L"");
}

void XCDriverControlValue::addZone(int flags, double begin, double end, int backColor, int textColor) {
    // A zone with none of the low five flag bits is dropped silently.
    if ((flags & 0x1F) == 0)
        return;
    // The initialiser takes the text colour before the back colour, the reverse of the parameters,
    // so keep it in step with the fields of Zone.
    m_zones.push_back(new Zone{flags, begin, end, textColor, backColor});
}

// Common end of the three condition adders: returns 1 when stored, 0 for a null or empty name. The
// two flags record which bounds are real.
int XCDriverControlValue::appendCondition(const wchar_t* name, double begin, double end, bool hasBegin,
                                          bool hasEnd) {
    if (!name || !*name)
        return 0;
    m_conditions.push_back(new Condition{XCWString(name), begin, end, hasBegin, hasEnd});
    return 1;
}

int XCDriverControlValue::addCondition(const wchar_t* name, double begin, double end) {
    return appendCondition(name, begin, end, true, true);
}

int XCDriverControlValue::addConditionBegin(const wchar_t* name, double begin) {
    // The 0.0 only fills the slot; with hasEnd false it is never written.
    return appendCondition(name, begin, 0.0, true, false);
}

int XCDriverControlValue::addConditionEnd(const wchar_t* name, double end) {
    return appendCondition(name, 0.0, end, false, true);
}

namespace {

// Maps range codes to colours as the ranges arrive: 0 gets background 255, 1 gets 65535 and any
// other code 65280. It holds a reference, so it must not outlive the widget.
struct ValueZoneAdder : XCLimitZoneSink {
    explicit ValueZoneAdder(XCDriverControlValue& widget) : target(widget) {}
    void add(double begin, double end, int which) override {
        if (which == 0)
            target.addZone(31, begin, end, 255, 16777215);
        else if (which == 1)
            target.addZone(31, begin, end, 65535, 0);
        else
            target.addZone(15, begin, end, 65280, 0);
    }
    XCDriverControlValue& target;
};

} // namespace

// Appends to the zones already present, so a second call adds a second set. Changing the factor
// afterwards does not rescale them.
void XCDriverControlValue::applyLimitZones(int flags, double nominal, double maxWarning, double maxDanger,
                                           double minWarning, double minDanger) {
    ValueZoneAdder adder(*this);
    computeLimitZones(adder, false, factor, flags, nominal, maxWarning, maxDanger, minWarning, minDanger);
}

void XCDriverControlValue::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(isDigital ? L"digitalValue" : L"value");
    if (isDigital)
        sink.leaf(L"type", L"NORMAL");
    else
        sink.leaf(L"type", displayType == 64 ? L"TEXT" : displayType == 32 ? L"PF" : L"NORMAL");
    if (!pattern.isEmpty())
        sink.leaf(L"pattern", pattern);
    sink.leafInt(L"base", base);
    describeCommon(sink, size, withFont);
    sink.open(L"variable");
    sink.leaf(L"id", variable);
    sink.leafBool(L"isSelectionable", isSelectionableMask(selectionMask));
    // The digital form ends here: both open elements are closed, and number format, zones and
    // conditions are not written even if set.
    if (isDigital) {
        sink.close();
        sink.close();
        return;
    }
    sink.leafInt(L"factor", factor);
    sink.leafInt(L"decimals", decimals);
    sink.close();
    // The client reads nine decimals from a document and three from a
    // streamed view.
    const char* limitFormat = sink.isStream() ? "%.3f" : "%.9f";
    for (const Zone* zone : m_zones) {
        sink.open(L"zone");
        // Each part of a zone is written only if its flag bit is set, so a zone may have just one
        // limit or one colour.
        if (zone->flags & ZoneBegin)
            sink.leafDouble(L"begin", limitFormat, zone->begin);
        if (zone->flags & ZoneEnd)
            sink.leafDouble(L"end", limitFormat, zone->end);
        if (zone->flags & ZoneTextColor)
            sink.leafHex6(L"textColor", zone->textColor);
        if (zone->flags & ZoneBackColor)
            sink.leafHex6(L"backColor", zone->backColor);
        sink.close();
    }
    // Without zones of its own, a power factor display gets one covering the whole 0 to 2 scale in
    // the widget's font colour.
    if (m_zones.empty() && (displayType & 0x20)) {
        sink.open(L"zone");
        sink.leaf(L"begin", L"0.0");
        sink.leaf(L"end", L"2.0");
        sink.leafHex6(L"textColor", font.color);
        sink.close();
    }
    for (const Condition* condition : m_conditions) {
        // A condition with no bound at all would test nothing, so it is left out.
        if (!condition->hasBegin && !condition->hasEnd)
            continue;
        sink.open(L"condition");
        sink.open(L"variable");
        sink.leaf(L"id", condition->variable);
        sink.close();
        if (condition->hasBegin)
            sink.leafDouble(L"begin", "%.2f", condition->begin);
        if (condition->hasEnd)
            sink.leafDouble(L"end", "%.2f", condition->end);
        sink.close();
    }
    sink.close();
}

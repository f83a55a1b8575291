#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControl.h"

// A live variable value (kind 2): "value", or "digitalValue" for an on/off
// display, with the variable, its coloured zones and its conditions.
class XCDriverControlValue : public XCDriverControl {
public:
    enum { kKind = 2 };
    // Zone flag bits: which of the zone's fields are written.
    enum ZoneFlags { ZoneBegin = 0x01, ZoneEnd = 0x02, ZoneTextColor = 0x08, ZoneBackColor = 0x10 };

    struct Zone {
        int32_t flags;
        double begin;
        double end;
        int32_t textColor;
        int32_t backColor;
    };
    struct Condition {
        XCWString variable;
        double begin;
        double end;
        bool hasBegin;
        bool hasEnd;
    };

    XCDriverControlValue();
    ~XCDriverControlValue() override;

    int getControlType() const override { return kKind; }
    void describe(XCViewSink& sink, int size, bool withFont) const override;
    void applyLimitZones(int flags, double nominal, double maxWarning, double maxDanger, double minWarning,
                         double minDanger) override;

    // Each does nothing for an empty name. setVariable decides isDigital by
    // the variable's code (DI or DO followed by digits only), unless
    // neverDigital or the device is a remote one ("R$").
    void setVariable(const wchar_t* name, const SelectionTypeSet& mask, int factor, int decimals,
                     bool neverDigital);
    void setVariableWithBase(const wchar_t* name, const SelectionTypeSet& mask, int factor, int decimals,
                             int base);
    void setDigitalVariable(const wchar_t* name, const SelectionTypeSet& mask);
    void setBase(int base);
    void setPattern(const wchar_t* pattern);

    // Adds nothing when no bit of 0x1F is set.
    void addZone(int flags, double begin, double end, int backColor, int textColor);
    // 1, or 0 without adding anything for an empty variable name.
    int addCondition(const wchar_t* variable, double begin, double end);
    int addConditionBegin(const wchar_t* variable, double begin);
    int addConditionEnd(const wchar_t* variable, double end);

    const std::vector<Zone*>& getZones() const { return m_zones; }
    const std::vector<Condition*>& getConditions() const { return m_conditions; }

    int32_t displayType;
    XCWString variable;
    int32_t factor;
    int32_t decimals;
    int32_t base;
    SelectionTypeSet selectionMask;
    bool isDigital;
    XCWString pattern;

private:
    int appendCondition(const wchar_t* variable, double begin, double end, bool hasBegin, bool hasEnd);

    std::vector<Zone*> m_zones;
    std::vector<Condition*> m_conditions;
};

// "T" when the selection types meet the graph and table types.
bool isSelectionableMask(const SelectionTypeSet& mask);

// The coloured zones of a variable's limits, shared by the value and bar
// widgets: calls add(begin, end, which) with which 0 danger, 1 warning,
// 2 normal, begin and end already scaled. barScale picks the bar's outer
// ends of the danger zones. Nothing is added for a nominal value of 0.
struct XCLimitZoneSink {
    virtual ~XCLimitZoneSink() = default;
    virtual void add(double begin, double end, int which) = 0;
};
void computeLimitZones(XCLimitZoneSink& out, bool barScale, int factor, int flags, double nominal,
                       double maxWarning, double maxDanger, double minWarning, double minDanger);

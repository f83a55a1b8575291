#pragma once

#include <cstdint>
#include <memory>

#include "foundation/text/XCStringT.h"
#include "model/values/XCVSBlockPool.h"
#include "model/values/XCVSFlagSet.h"

class XCDateTime;
class XCValue;
class XCVSValue;
class XCVSValueInfo;
class XCVSUseInfo;
class XCVSStoreInfo;

// One published variable of a driver: a named, coded quantity whose
// current value, period aggregate and pending forced value live in its value
// information, whose presentation (description, capability flags, display
// format) lives in its use information and whose place in the periodic data
// file lives in its store information. Each information is created at most
// once, on demand.
//
// The value operations forward to the value information. Without one,
// setters, status and flag queries answer false or 0, getters leave their
// out-parameter unchanged and return it, conversions answer 0 and direct
// assignments do nothing.
//
// Kinds (getKind): 0 plain, 1 flow, 2 Modbus, 3 remote, 9 counter,
// 11 incremental; a transparent variable answers its wrapped variable's
// kind. A variable has no lock of its own: the owning driver's variable
// mutex guards it; the forced value is guarded inside the value information.
class XCVSVariable {
public:
    XCVS_POOLED_BLOCKS
    // The value of "no reading" of the variable kinds: the smallest positive
    // normalised double.
    static constexpr double kNoReading = 2.2250738585072014e-308;

    // The name is copied; the description is copied when it is not null.
    // Enabled, no informations.
    XCVSVariable(const wchar_t* name, uint32_t code, const wchar_t* description);
    virtual ~XCVSVariable();
    XCVSVariable(const XCVSVariable&) = delete;
    XCVSVariable& operator=(const XCVSVariable&) = delete;

    const XCWString& getName() const { return m_name; }
    uint32_t getCode() const { return m_code; }
    // The configured description, or null.
    const XCWString* getDescription() const { return m_description.get(); }
    // Replaces the description with a copy; null clears it. An empty
    // description is one text shared by every variable that has one.
    void setDescription(const wchar_t* description);

    virtual int32_t getKind() const;
    virtual bool isTransparent() const;
    virtual bool getEnabled() const;
    virtual void setEnabled(bool enabled);

    // Creates the value information of the aggregation kind (any other kind
    // gives the plain one) unless one exists already; a variable that reads
    // a running total gets the DIFFERENTIAL kind whatever kind is named.
    // True.
    virtual bool createValueInfo(int32_t typeCode, int32_t aggregation, int32_t unitCode, int32_t unitsFactor,
                                 int32_t decimals, const XCVSFlagSet& flags);

    // A variable that reads a running total (a counter: a meter's energy, a
    // pulse count, a growth since the period's start) keeps the reading at
    // each record's time and is answered over a longer period as the sum of
    // its increments, whatever aggregation its configuration names: its
    // value information is always of the DIFFERENTIAL kind (period value:
    // the last reading; condensed: summed). Marking it replaces a value
    // information of another kind made before (same type, unit, factor,
    // decimals and flags; marking happens with the configuration, before
    // any reading). Unmarking leaves the value information as it is.
    void setReadsRunningTotal(bool runningTotal);
    bool readsRunningTotal() const { return m_readsRunningTotal; }
    // Creates the use information on first use and sets it; a null
    // description is replaced by the name in UTF-8. True.
    virtual bool setUseInfo(const char* description, const XCVSFlagSet& flags, int32_t displayUnitsFactor,
                            int32_t displayDecimals);
    // Null: false, nothing changes. Otherwise the use information (created
    // on first use) takes the text. True.
    virtual bool setDescriptionText(const char* text);
    // Creates the store information on first use and sets both. True.
    virtual bool setStoreInfo(int32_t storeType, int32_t storeCode);

    virtual XCVSValueInfo* getValueInfo();
    virtual const XCVSValueInfo* getValueInfoConst() const;
    virtual XCVSUseInfo* getUseInfo();
    virtual const XCVSUseInfo* getUseInfoConst() const;
    virtual XCVSStoreInfo* getStoreInfo();

    // Store the display units factor and decimals in the use information
    // (created on first use), resolving the marks now: units factor -500
    // becomes the value information's units factor, 500 becomes 0;
    // decimals 500 become the value information's decimals. Without a value
    // information a mark is kept, for readers to resolve.
    virtual void setDisplayFormat(int32_t unitsFactor, int32_t decimals);
    virtual void setDisplayDecimals(int32_t decimals);
    void setDisplayFormatAlias(int32_t unitsFactor, int32_t decimals) {
        setDisplayFormat(unitsFactor, decimals);
    }
    void setDisplayDecimalsAlias(int32_t decimals) { setDisplayDecimals(decimals); }

    // Flag bits given as a list ended by -1: a list beginning with -1 does
    // nothing; otherwise exactly the listed bits are passed to setFlags. A
    // bit above 33 raises std::out_of_range.
    void setFlagBits(int32_t first, ...);
    // With both the value and the use information: the value information
    // keeps bit 3 of the set, the use information every other bit; both are
    // replaced. Otherwise nothing happens.
    virtual void setFlags(const XCVSFlagSet& flags);
    // Adds one bit (-1 nothing; nothing without both informations; above 33
    // std::out_of_range).
    virtual void setFlag(int32_t bit);
    // out = the union of both informations' bits. True.
    virtual bool getFlags(uint64_t& out) const;
    // False for a bit outside 0 to 33.
    virtual bool hasFlag(int32_t bit) const;

    // One reading each, aggregated by the value information.
    virtual bool setValueLong(int32_t v);
    virtual bool setValueULong(uint32_t v);
    virtual bool setValueByte(uint8_t v);
    virtual bool setValueWord(uint16_t v);
    virtual bool setValueInt(int32_t v);
    virtual bool setValueUInt(uint32_t v);
    virtual bool setValueFloat(float v);
    virtual bool setValueDouble(double v);
    virtual bool setValueText(const XCString& v);
    virtual bool setValueWText(const XCWString& v);
    virtual bool setValueDate(const XCDateTime& v);
    // The current value from a variant, without aggregation.
    virtual bool setValueVariant(const XCValue& v);
    // A wide-text reading; null: false.
    bool setValueWChars(const wchar_t* text);
    // A reading given as a typed value.
    virtual bool setValueFrom(XCVSValue& v);
    virtual bool setValueFromConst(const XCVSValue& v);
    // setValueDouble of this variable's kind.
    bool setValueDoubleAlias(double v) { return setValueDouble(v); }

    virtual int32_t getValueLong(int32_t& out) const;
    virtual uint32_t getValueULong(uint32_t& out) const;
    virtual uint8_t getValueByte(uint8_t& out) const;
    virtual uint16_t getValueWord(uint16_t& out) const;
    virtual int32_t getValueInt(int32_t& out) const;
    virtual uint32_t getValueUInt(uint32_t& out) const;
    virtual float getValueFloat(float& out) const;
    virtual double getValueDouble(double& out) const;
    virtual XCString& getValueText(XCString& out) const;
    virtual XCWString& getValueWText(XCWString& out) const;
    virtual XCDateTime& getValueDate(XCDateTime& out) const;
    virtual XCValue& getValueVariant(XCValue& out) const;

    // 0: no value.
    virtual uint8_t getValueStatus() const;
    virtual uint8_t getAggregateStatus() const;

    // invalidateValue, then resetAggregate. True.
    virtual bool reset();
    // The current value becomes invalid.
    virtual bool invalidateValue();
    // Starts a new aggregation period.
    virtual bool resetAggregate();

    // The period value.
    virtual int32_t getAggregateLong(int32_t& out) const;
    virtual uint32_t getAggregateULong(uint32_t& out) const;
    virtual uint8_t getAggregateByte(uint8_t& out) const;
    virtual uint16_t getAggregateWord(uint16_t& out) const;
    virtual int32_t getAggregateInt(int32_t& out) const;
    virtual uint32_t getAggregateUInt(uint32_t& out) const;
    virtual float getAggregateFloat(float& out) const;
    virtual double getAggregateDouble(double& out) const;
    virtual XCString& getAggregateText(XCString& out) const;
    virtual XCWString& getAggregateWText(XCWString& out) const;
    virtual XCDateTime& getAggregateDate(XCDateTime& out) const;

    virtual bool isForceable() const;
    virtual bool hasForcedValue() const;
    virtual void clearForcedValue();

    // The value to be written to the device; refused (false, nothing
    // stored) when the variable may not be forced or the value cannot take
    // the argument.
    virtual bool setForcedLong(int32_t v);
    virtual bool setForcedULong(uint32_t v);
    virtual bool setForcedByte(uint8_t v);
    virtual bool setForcedWord(uint16_t v);
    virtual bool setForcedInt(int32_t v);
    virtual bool setForcedUInt(uint32_t v);
    virtual bool setForcedFloat(float v);
    virtual bool setForcedDouble(double v);
    virtual bool setForcedText(const XCString& v);
    virtual bool setForcedWText(const XCWString& v);
    virtual bool setForcedDate(const XCDateTime& v);
    virtual bool setForcedVariant(const XCValue& v);

    virtual int32_t getForcedLong(int32_t& out) const;
    virtual uint32_t getForcedULong(uint32_t& out) const;
    virtual uint8_t getForcedByte(uint8_t& out) const;
    virtual uint16_t getForcedWord(uint16_t& out) const;
    virtual int32_t getForcedInt(int32_t& out) const;
    virtual uint32_t getForcedUInt(uint32_t& out) const;
    virtual float getForcedFloat(float& out) const;
    virtual double getForcedDouble(double& out) const;
    virtual XCString& getForcedText(XCString& out) const;
    virtual XCWString& getForcedWText(XCWString& out) const;
    virtual XCDateTime& getForcedDate(XCDateTime& out) const;
    virtual XCValue& getForcedVariant(XCValue& out) const;

    // Copies the forced value into the current value and, with clear,
    // discards it in the same step.
    virtual bool applyForcedValue(bool clear);

    // The current value set without aggregation.
    virtual void assignLong(const int32_t& v);
    virtual void assignULong(const uint32_t& v);
    virtual void assignByte(const uint8_t& v);
    virtual void assignWord(const uint16_t& v);
    virtual void assignInt(const int32_t& v);
    virtual void assignUInt(const uint32_t& v);
    virtual void assignFloat(const float& v);
    virtual void assignDouble(const double& v);
    virtual void assignText(const XCString& v);
    virtual void assignWText(const XCWString& v);
    virtual void assignDate(const XCDateTime& v);

    virtual bool valueEqualsLong(const int32_t& v) const;
    virtual bool valueEqualsULong(const uint32_t& v) const;
    virtual bool valueEqualsByte(const uint8_t& v) const;
    virtual bool valueEqualsWord(const uint16_t& v) const;
    virtual bool valueEqualsInt(const int32_t& v) const;
    virtual bool valueEqualsUInt(const uint32_t& v) const;
    virtual bool valueEqualsFloat(const float& v) const;
    virtual bool valueEqualsDouble(const double& v) const;
    virtual bool valueEqualsText(const XCString& v) const;
    virtual bool valueEqualsWText(const XCWString& v) const;
    virtual bool valueEqualsDate(const XCDateTime& v) const;

    virtual int32_t valueAsLong() const;
    virtual uint32_t valueAsULong() const;
    virtual uint8_t valueAsByte() const;
    virtual uint16_t valueAsWord() const;
    virtual int32_t valueAsInt() const;
    virtual uint32_t valueAsUInt() const;
    virtual float valueAsFloat() const;
    virtual double valueAsDouble() const;

    bool isEnabled() const { return getEnabled(); }
    void enable() { setEnabled(true); }
    void disable() { setEnabled(false); }

    // The value information's units factor and decimals (nothing without
    // one).
    virtual void setValueFormat(int32_t unitsFactor, int32_t decimals);
    // The use information's display values; without one the marks -500 and
    // 500 ("as the value").
    virtual int32_t getDisplayUnitsFactor() const;
    virtual int32_t getDisplayDecimals() const;
    // The value information's unit code, decimals and units factor (0, and
    // nothing set, without one).
    virtual void setUnits(int32_t unitCode);
    virtual int32_t getUnits() const;
    virtual int32_t getDecimals() const;
    virtual int32_t getUnitsFactor() const;

    // The current value as a double; 0.0 without a value information.
    virtual double getDouble() const;

protected:
    // Stores a display format into this variable's own use information,
    // resolving the marks against valueInfo (kept when it is null).
    void storeDisplayFormat(const XCVSValueInfo* valueInfo, bool withUnitsFactor, int32_t unitsFactor,
                            int32_t decimals);

private:
    XCVSUseInfo& useInfo();

    // Deletes a description unless it is the shared empty one.
    struct DescriptionDelete {
        void operator()(XCWString* text) const;
    };

    XCWString m_name;
    uint32_t m_code;
    std::unique_ptr<XCWString, DescriptionDelete> m_description;
    bool m_enabled;
    bool m_readsRunningTotal;
    std::unique_ptr<XCVSValueInfo> m_valueInfo;
    std::unique_ptr<XCVSUseInfo> m_useInfo;
    std::unique_ptr<XCVSStoreInfo> m_storeInfo;
};

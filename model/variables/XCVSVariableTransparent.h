#pragma once

#include "model/variables/XCVSVariable.h"

// A variable that stands in for another one (not owned, null at first):
// every operation is passed to the wrapped variable, except the enabled
// flag and the display format, which are its own (a display format mark is
// resolved against the wrapped variable's value information), and hasFlag,
// which reads its own empty flags (wrappedHasFlag reads the wrapped ones).
// Typed values are not taken (setValueFrom: false) and the aggregate status
// reads 0. Without a wrapped variable every passed operation answers false,
// 0 or its out-parameter unchanged, and the kind is -1.
class XCVSVariableTransparent : public XCVSVariable {
public:
    XCVSVariableTransparent(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableTransparent() override;

    void setWrapped(XCVSVariable* wrapped) { m_wrapped = wrapped; }
    XCVSVariable* getWrapped() const { return m_wrapped; }
    bool hasWrapped() const { return m_wrapped != nullptr; }
    // The wrapped variable's hasFlag; false without one.
    virtual bool wrappedHasFlag(int32_t bit) const;

    // The wrapped variable's kind, or -1.
    int32_t getKind() const override;
    bool isTransparent() const override;
    void setDisplayFormat(int32_t unitsFactor, int32_t decimals) override;
    void setDisplayDecimals(int32_t decimals) override;
    bool setValueFrom(XCVSValue& v) override;
    bool setValueFromConst(const XCVSValue& v) override;
    uint8_t getAggregateStatus() const override;

    bool createValueInfo(int32_t typeCode, int32_t aggregation, int32_t unitCode, int32_t unitsFactor,
                         int32_t decimals, const XCVSFlagSet& flags) override;
    bool setUseInfo(const char* description, const XCVSFlagSet& flags, int32_t displayUnitsFactor,
                    int32_t displayDecimals) override;
    bool setDescriptionText(const char* text) override;
    bool setStoreInfo(int32_t storeType, int32_t storeCode) override;
    XCVSValueInfo* getValueInfo() override;
    const XCVSValueInfo* getValueInfoConst() const override;
    XCVSUseInfo* getUseInfo() override;
    const XCVSUseInfo* getUseInfoConst() const override;
    XCVSStoreInfo* getStoreInfo() override;
    void setFlags(const XCVSFlagSet& flags) override;
    void setFlag(int32_t bit) override;
    bool getFlags(uint64_t& out) const override;
    bool setValueLong(int32_t v) override;
    bool setValueULong(uint32_t v) override;
    bool setValueByte(uint8_t v) override;
    bool setValueWord(uint16_t v) override;
    bool setValueInt(int32_t v) override;
    bool setValueUInt(uint32_t v) override;
    bool setValueFloat(float v) override;
    bool setValueDouble(double v) override;
    bool setValueText(const XCString& v) override;
    bool setValueWText(const XCWString& v) override;
    bool setValueDate(const XCDateTime& v) override;
    bool setValueVariant(const XCValue& v) override;
    int32_t getValueLong(int32_t& out) const override;
    uint32_t getValueULong(uint32_t& out) const override;
    uint8_t getValueByte(uint8_t& out) const override;
    uint16_t getValueWord(uint16_t& out) const override;
    int32_t getValueInt(int32_t& out) const override;
    uint32_t getValueUInt(uint32_t& out) const override;
    float getValueFloat(float& out) const override;
    double getValueDouble(double& out) const override;
    XCString& getValueText(XCString& out) const override;
    XCWString& getValueWText(XCWString& out) const override;
    XCDateTime& getValueDate(XCDateTime& out) const override;
    XCValue& getValueVariant(XCValue& out) const override;
    uint8_t getValueStatus() const override;
    bool invalidateValue() override;
    bool resetAggregate() override;
    int32_t getAggregateLong(int32_t& out) const override;
    uint32_t getAggregateULong(uint32_t& out) const override;
    uint8_t getAggregateByte(uint8_t& out) const override;
    uint16_t getAggregateWord(uint16_t& out) const override;
    int32_t getAggregateInt(int32_t& out) const override;
    uint32_t getAggregateUInt(uint32_t& out) const override;
    float getAggregateFloat(float& out) const override;
    double getAggregateDouble(double& out) const override;
    XCString& getAggregateText(XCString& out) const override;
    XCWString& getAggregateWText(XCWString& out) const override;
    XCDateTime& getAggregateDate(XCDateTime& out) const override;
    bool isForceable() const override;
    bool hasForcedValue() const override;
    void clearForcedValue() override;
    bool setForcedLong(int32_t v) override;
    bool setForcedULong(uint32_t v) override;
    bool setForcedByte(uint8_t v) override;
    bool setForcedWord(uint16_t v) override;
    bool setForcedInt(int32_t v) override;
    bool setForcedUInt(uint32_t v) override;
    bool setForcedFloat(float v) override;
    bool setForcedDouble(double v) override;
    bool setForcedText(const XCString& v) override;
    bool setForcedWText(const XCWString& v) override;
    bool setForcedDate(const XCDateTime& v) override;
    bool setForcedVariant(const XCValue& v) override;
    int32_t getForcedLong(int32_t& out) const override;
    uint32_t getForcedULong(uint32_t& out) const override;
    uint8_t getForcedByte(uint8_t& out) const override;
    uint16_t getForcedWord(uint16_t& out) const override;
    int32_t getForcedInt(int32_t& out) const override;
    uint32_t getForcedUInt(uint32_t& out) const override;
    float getForcedFloat(float& out) const override;
    double getForcedDouble(double& out) const override;
    XCString& getForcedText(XCString& out) const override;
    XCWString& getForcedWText(XCWString& out) const override;
    XCDateTime& getForcedDate(XCDateTime& out) const override;
    XCValue& getForcedVariant(XCValue& out) const override;
    bool applyForcedValue(bool clear) override;
    void assignLong(const int32_t& v) override;
    void assignULong(const uint32_t& v) override;
    void assignByte(const uint8_t& v) override;
    void assignWord(const uint16_t& v) override;
    void assignInt(const int32_t& v) override;
    void assignUInt(const uint32_t& v) override;
    void assignFloat(const float& v) override;
    void assignDouble(const double& v) override;
    void assignText(const XCString& v) override;
    void assignWText(const XCWString& v) override;
    void assignDate(const XCDateTime& v) override;
    bool valueEqualsLong(const int32_t& v) const override;
    bool valueEqualsULong(const uint32_t& v) const override;
    bool valueEqualsByte(const uint8_t& v) const override;
    bool valueEqualsWord(const uint16_t& v) const override;
    bool valueEqualsInt(const int32_t& v) const override;
    bool valueEqualsUInt(const uint32_t& v) const override;
    bool valueEqualsFloat(const float& v) const override;
    bool valueEqualsDouble(const double& v) const override;
    bool valueEqualsText(const XCString& v) const override;
    bool valueEqualsWText(const XCWString& v) const override;
    bool valueEqualsDate(const XCDateTime& v) const override;
    int32_t valueAsLong() const override;
    uint32_t valueAsULong() const override;
    uint8_t valueAsByte() const override;
    uint16_t valueAsWord() const override;
    int32_t valueAsInt() const override;
    uint32_t valueAsUInt() const override;
    float valueAsFloat() const override;
    double valueAsDouble() const override;
    void setValueFormat(int32_t unitsFactor, int32_t decimals) override;
    int32_t getDisplayUnitsFactor() const override;
    int32_t getDisplayDecimals() const override;
    void setUnits(int32_t unitCode) override;
    int32_t getUnits() const override;
    int32_t getDecimals() const override;
    int32_t getUnitsFactor() const override;
    double getDouble() const override;

private:
    XCVSVariable* m_wrapped;
};

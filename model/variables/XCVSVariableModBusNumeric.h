#pragma once

#include <cstdint>

#include "model/variables/XCVSVariableModBus.h"

// A Modbus variable held in 1 to 4 consecutive registers. The format flags
// say how the registers make a number; unless it is an IEEE 754 number the
// raw number is multiplied by the scale (1 / 10 to the power of the value's
// decimals).
class XCVSVariableModBusNumeric : public XCVSVariableModBus {
public:
    enum FormatFlag : uint8_t {
        FORMAT_SIGNED = 0x01,
        FORMAT_IEEE754 = 0x02,
        FORMAT_INCREMENTAL = 0x04,
        FORMAT_COUNTER = 0x08,
        // Least significant register first.
        FORMAT_LITTLE_ENDIAN = 0x10,
        // The two bytes of every register exchanged.
        FORMAT_BYTE_SWAP = 0x20,
        // Every register holds four decimal digits.
        FORMAT_MOD10K = 0x40,
        FORMAT_GROUPED = 0x80
    };

    XCVSVariableModBusNumeric(const wchar_t* name, uint32_t code, const wchar_t* description);
    ~XCVSVariableModBusNumeric() override;

    // The base creation, then the scale: 1.0 for an IEEE 754 number, else
    // 1 / 10 to the power of the value information's decimals.
    bool createValueInfo(int32_t typeCode, int32_t aggregation, int32_t unitCode, int32_t unitsFactor,
                         int32_t decimals, const XCVSFlagSet& flags) override;

    bool isNumeric() const override;
    // Decodes; a NaN or no reading feeds nothing and gives false, any other
    // value is fed.
    bool readFromTransaction(const ModbusRegisterAccess& transaction) override;
    // A register write of the encoded forced value.
    bool writeToTransaction(int32_t unitAddress, ModbusRegisterAccess& transaction) override;
    int32_t getRegisterCount() const override;

    // Encodes the waiting forced value into buffer (8 bytes at least), most
    // significant byte of every register first: the byte count (2 for one
    // register, 4 for two, 8 for four), or -1 when nothing waits. A forced
    // value that cannot be encoded (3 registers, or a count outside 1 to 4)
    // is discarded, -1. Values beyond the registers' range are written as
    // the nearest value they can hold.
    virtual int32_t encodeForcedValue(uint8_t* buffer);

    // Stores the counts and rebuilds the format flags; IEEE 754 also makes
    // the scale 1.0. An incremental register or a counter reads a running
    // total (setReadsRunningTotal).
    void configure(int32_t registerCount, int32_t groupAddress, int32_t groupRegisterCount, bool isSigned,
                   bool ieee754, bool incremental, bool counter, bool littleEndian, bool byteSwap,
                   bool mod10k, bool grouped);

    // The value of the registers of a read answer; the no-reading value for
    // a register count outside 1 to 4.
    double decodeRegisters(const ModbusRegisterAccess& transaction) const;

    uint8_t getFormatFlags() const { return m_format; }
    bool hasFormat(FormatFlag flag) const { return (m_format & flag) != 0; }
    double getScale() const { return m_scale; }
    // The counter maximum computed by the generic Modbus driver.
    double getMaximum() const { return m_maximum; }
    void setMaximum(double maximum) { m_maximum = maximum; }
    int32_t getGroupAddress() const { return m_groupAddress; }
    int32_t getGroupRegisterCount() const { return m_groupRegisterCount; }

private:
    int32_t m_registerCount;
    uint8_t m_format;
    double m_scale;
    double m_maximum;
    int32_t m_groupAddress;
    int32_t m_groupRegisterCount;
};

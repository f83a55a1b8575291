#pragma once

#include <cstdint>

// What the variable tables and the driver configuration records need of a
// Modbus request and answer: build the request of a read or a write, and read
// the registers and bits of a good answer. The line's Modbus transaction
// implements it, so the model never depends on the lines.
class ModbusRegisterAccess {
public:
    // The status of an answer that arrived whole and well-formed.
    static constexpr int STATUS_OK = 6;

    virtual ~ModbusRegisterAccess() = default;

    virtual int getStatus() const = 0;
    // The request builders return false, with nothing to send, for a request
    // the protocol does not allow.
    virtual bool buildReadRegisters(int slave, int first, int count, int function) = 0;
    virtual bool buildReadBits(int slave, int first, int count, int function) = 0;
    virtual bool buildWriteCoil(int slave, int address, bool on, int function) = 0;
    virtual bool buildWriteRegisters(int slave, int address, int count, const uint8_t* data,
                                     int function) = 0;

    // Answer values, 0 outside the answer received; registers and bits are
    // counted from the first one requested.
    virtual int getRegister(int reg) const = 0;
    virtual bool getBit(int bit) const = 0;
    virtual double getFloat(int reg) const = 0;
    virtual unsigned getBitsValueModbusOrder(int start, int n) const = 0;
};

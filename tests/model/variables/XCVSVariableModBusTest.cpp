/*
 * Sends register and coil values through Modbus variables in both directions without a device. One
 * helper builds a read request and feeds it a serial answer made by hand, another configures a
 * numeric variable, and the tests then decode the transaction into the variable or encode a forced
 * value into a write request. Tables cover register counts, word and byte order, number formats,
 * decimals and saturation. Analog variables add a mapping onto a range, binary ones read and write
 * a single bit, and the last test ties the counter formats to the aggregation.
 */
#include "model/variables/XCVSVariableModBusAnalog.h"
#include "model/variables/XCVSVariableModBusBinary.h"
#include "model/variables/XCVSVariableModBusNumeric.h"

#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/codec/Crc16Modbus.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

typedef XCVSVariableModBusNumeric Numeric;
const int32_t kAddress = 100;
const double kModbusNaN = std::numeric_limits<double>::quiet_NaN();

// A completed register-read answer holding the given registers from the
// variable's address on.
void answerWith(XCModBusTransaction& t, const std::vector<uint16_t>& registers) {
    // The request comes first because the answer is taken as the reply to it: the start address
    // and count given here let a variable find its registers later.
    t.buildReadRegisters(1, kAddress, static_cast<int32_t>(registers.size()), 3);
    // The answer starts with the unit, the function code and the number of data bytes, so two
    // registers give 4.
    std::vector<uint8_t> frame = {1, 3, static_cast<uint8_t>(2 * registers.size())};
    for (uint16_t r : registers) {
        // Modbus sends the high byte of a register first; the byte swap rows get their order from
        // the register values and not from here.
        frame.push_back(static_cast<uint8_t>(r >> 8));
        frame.push_back(static_cast<uint8_t>(r & 0xFF));
    }
    const uint16_t crc = crc16Modbus(frame.data(), frame.size());
    // The checksum covers the bytes before it and, unlike the registers, goes out low byte first.
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    t.feedSerialAnswer(frame.data(), static_cast<int32_t>(frame.size()));
    // A failed assertion leaves only this helper. The calling test goes on, and its own checks
    // then fail as well.
    ASSERT_EQ(t.getStatus(), XCModBusTransaction::OK);
}

// A numeric variable of count registers with the given format flags and
// decimals, forceable, as the generic Modbus driver sets it up.
void setUp(Numeric& v, int32_t count, uint8_t format, int32_t decimals) {
    // The -1 and 0 are the group address and the group register count, so these variables belong
    // to no group. Each masked flag is passed on as a plain yes or no.
    v.configure(count, -1, 0, format & Numeric::FORMAT_SIGNED, format & Numeric::FORMAT_IEEE754,
                format & Numeric::FORMAT_INCREMENTAL, format & Numeric::FORMAT_COUNTER,
                format & Numeric::FORMAT_LITTLE_ENDIAN, format & Numeric::FORMAT_BYTE_SWAP,
                format & Numeric::FORMAT_MOD10K, format & Numeric::FORMAT_GROUPED);
    XCVSFlagSet flags;
    // Without this flag the variable would not be set up as forceable, and the encoding tests
    // depend on setForcedDouble() being accepted.
    flags.set(3);
    // The decimals given here set the scale: 2 decimals turn a raw 345 into 3.45.
    v.createValueInfo(XCVSValue::TypeDOUBLE, 0, 0, 0, decimals, flags);
    v.setUseInfo(nullptr, XCVSFlagSet(), -500, 500);
    // Function 3 reads holding registers and function 16 writes several registers; the written
    // frame is checked for the 16 further down.
    v.setAddressing(kAddress, 3, 16);
}

const uint8_t SIGNED = Numeric::FORMAT_SIGNED, IEEE = Numeric::FORMAT_IEEE754,
              LE = Numeric::FORMAT_LITTLE_ENDIAN, SWAP = Numeric::FORMAT_BYTE_SWAP,
              MOD10K = Numeric::FORMAT_MOD10K;

// By default the first register is the most significant: {1, 2} gives 1 * 65536 + 2 = 65538, and
// little-endian gives 2 * 65536 + 1 = 131073. Mod-10K works the other way round: {12, 5} gives 5 *
// 10000 + 12 = 50012 by default and 120005 with little-endian. Its words are signed, so {12,
// 0xFFFF} gives -10000 + 12 = -9988. Decimals scale integer and mod-10K values but not IEEE ones,
// which is why 12.5 stays 12.5 with 2 decimals.
TEST(XCVSVariableModBusNumeric, DecodesRegistersInEveryOrder) {
    struct Case {
        const char* what;
        uint8_t format;
        int32_t decimals;
        std::vector<uint16_t> registers;
        double value;
    } cases[] = {
        {"1 unsigned", 0, 0, {0xFFFE}, 65534},
        {"1 signed", SIGNED, 0, {0xFFFE}, -2},
        {"1 byte swap", SWAP, 0, {0x3412}, 0x1234},
        {"1 with 2 decimals", 0, 2, {345}, 3.45},
        {"1 signed with 1 decimal", SIGNED, 1, {0xFF9C}, -10},
        {"2 unsigned", 0, 0, {1, 2}, 65538},
        {"2 little-endian", LE, 0, {1, 2}, 131073},
        {"2 byte swap", SWAP, 0, {0x0100, 0x0200}, 65538},
        {"2 little-endian byte swap", LE | SWAP, 0, {0x0100, 0x0200}, 131073},
        {"2 signed", SIGNED, 0, {0xFFFF, 0xFFFE}, -2},
        {"2 unsigned high", 0, 0, {0xFFFF, 0xFFFE}, 4294967294.0},
        {"2 IEEE", IEEE, 2, {0x4148, 0x0000}, 12.5},
        {"2 IEEE little-endian", IEEE | LE, 0, {0x0000, 0x4148}, 12.5},
        {"2 IEEE byte swap", IEEE | SWAP, 0, {0x4841, 0x0000}, 12.5},
        {"2 IEEE little-endian byte swap", IEEE | LE | SWAP, 0, {0x0000, 0x4841}, 12.5},
        {"2 mod-10K", MOD10K, 0, {12, 5}, 50012},
        {"2 mod-10K little-endian", MOD10K | LE, 0, {12, 5}, 120005},
        {"2 mod-10K negative word", MOD10K, 0, {12, 0xFFFF}, -9988},
        {"2 mod-10K byte swap", MOD10K | SWAP, 1, {0x0C00, 0x0500}, 5001.2},
        {"3 unsigned", 0, 0, {1, 2, 3}, 4295098371.0},
        {"3 little-endian", LE, 0, {1, 2, 3}, 12885032961.0},
        {"3 byte swap", SWAP, 0, {0x0100, 0x0200, 0x0300}, 4295098371.0},
        {"3 mod-10K", MOD10K, 0, {1, 2, 3}, 300020001},
        {"3 mod-10K little-endian", MOD10K | LE, 0, {1, 2, 3}, 100020003},
        {"4 unsigned", 0, 0, {1, 2, 3, 4}, 281483566841860.0},
        {"4 little-endian", LE, 0, {1, 2, 3, 4}, 1125912791875585.0},
        {"4 byte swap little-endian", LE | SWAP, 0, {0x0100, 0x0200, 0x0300, 0x0400}, 1125912791875585.0},
        {"4 IEEE", IEEE, 3, {0x4029, 0, 0, 0}, 12.5},
        {"4 IEEE little-endian", IEEE | LE, 0, {0, 0, 0, 0x4029}, 12.5},
        {"4 IEEE byte swap", IEEE | SWAP, 0, {0x2940, 0, 0, 0}, 12.5},
        {"4 mod-10K", MOD10K, 0, {1, 2, 3, 4}, 4000300020001.0},
        {"4 with 3 decimals", 0, 3, {0, 0, 0, 12345}, 12.345},
    };
    for (const auto& c : cases) {
        Numeric v(L"M", 1, nullptr);
        setUp(v, static_cast<int32_t>(c.registers.size()), c.format, c.decimals);
        XCModBusTransaction t(40, 0);
        answerWith(t, c.registers);
        // Decoding alone must give the same number as the full read, which also stores it and
        // marks the value as present.
        EXPECT_DOUBLE_EQ(v.decodeRegisters(t), c.value) << c.what;
        EXPECT_TRUE(v.readFromTransaction(t)) << c.what;
        double value = 0;
        EXPECT_DOUBLE_EQ(v.getValueDouble(value), c.value) << c.what;
        EXPECT_EQ(v.getValueStatus(), 1) << c.what;
    }
}

// Register counts without a decoding and IEEE patterns that are not a number must leave the
// variable without a value, so that no false reading is stored.
TEST(XCVSVariableModBusNumeric, UndecodableRegistersFeedNothing) {
    struct Case {
        const char* what;
        int32_t count;
        uint8_t format;
        std::vector<uint16_t> registers;
    } cases[] = {
        {"no register", 0, 0, {1}},
        {"five registers", 5, 0, {1, 2, 3, 4, 5}},
        {"IEEE kModbusNaN", 2, IEEE, {0x7FC0, 0}},
        {"IEEE double kModbusNaN", 4, IEEE, {0x7FF8, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Numeric v(L"M", 1, nullptr);
        setUp(v, c.count, c.format, 2);
        XCModBusTransaction t(40, 0);
        answerWith(t, c.registers);
        EXPECT_FALSE(v.readFromTransaction(t)) << c.what;
        EXPECT_EQ(v.getValueStatus(), 0) << c.what;
    }
    Numeric v(L"M", 1, nullptr);
    setUp(v, 5, 0, 2);
    XCModBusTransaction t(40, 0);
    answerWith(t, {1, 2, 3, 4, 5});
    // The marker has to come back unchanged although the variable has 2 decimals. Multiplied by
    // 0.01 it would no longer equal kNoReading, and callers would take it for a reading.
    EXPECT_EQ(v.decodeRegisters(t), XCVSVariable::kNoReading) << "not scaled";
}

// Encoding divides by the scale, cuts toward zero and saturates at the limits of the registers:
// 1.5 with 1 decimal becomes 15, 1.99 becomes 1, and 70000 in one register becomes 65535. Negative
// values are written in two's complement, so -40000 stops at -32768, which is 0x8000.
// Little-endian reverses the order of the registers but not the bytes inside them. Byte swap and
// mod-10K affect reading only.
TEST(XCVSVariableModBusNumeric, EncodesTheForcedValue) {
    struct Case {
        const char* what;
        int32_t count;
        uint8_t format;
        int32_t decimals;
        double forced;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"1 scaled by the decimals", 1, 0, 1, 1.5, {0x00, 0x0F}},
        {"1 truncated toward zero", 1, 0, 0, 1.99, {0x00, 0x01}},
        {"1 negative", 1, SIGNED, 0, -1.7, {0xFF, 0xFF}},
        {"1 byte swap is ignored", 1, SWAP, 0, 0x1234, {0x12, 0x34}},
        {"1 largest", 1, 0, 0, 65535, {0xFF, 0xFF}},
        {"1 above the register saturates", 1, 0, 0, 70000, {0xFF, 0xFF}},
        {"1 below the register saturates", 1, SIGNED, 0, -40000, {0x80, 0x00}},
        {"2 unsigned", 2, 0, 0, 65538, {0x00, 0x01, 0x00, 0x02}},
        {"2 little-endian", 2, LE, 0, 65538, {0x00, 0x02, 0x00, 0x01}},
        {"2 negative", 2, SIGNED, 2, -0.02, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"2 above the signed range", 2, 0, 0, 3e9, {0xB2, 0xD0, 0x5E, 0x00}},
        {"2 above the registers saturates", 2, 0, 0, 1e10, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"2 below the registers saturates", 2, SIGNED, 0, -3e9, {0x80, 0x00, 0x00, 0x00}},
        {"2 IEEE", 2, IEEE, 2, 12.5, {0x41, 0x48, 0x00, 0x00}},
        {"2 IEEE little-endian", 2, IEEE | LE, 0, 12.5, {0x00, 0x00, 0x41, 0x48}},
        {"2 mod-10K is ignored", 2, MOD10K, 0, 65538, {0x00, 0x01, 0x00, 0x02}},
        {"4 unsigned", 4, 0, 0, 1, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"4 little-endian", 4, LE, 0, 65538, {0, 2, 0, 1, 0, 0, 0, 0}},
        {"4 IEEE", 4, IEEE, 0, 12.5, {0x40, 0x29, 0, 0, 0, 0, 0, 0}},
        {"4 IEEE little-endian", 4, IEEE | LE, 0, 12.5, {0, 0, 0, 0, 0, 0, 0x40, 0x29}},
        {"4 negative", 4, SIGNED, 0, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"4 above the registers saturates", 4, 0, 0, 1e20, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"4 below the registers saturates", 4, SIGNED, 0, -1e20, {0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Numeric v(L"M", 1, nullptr);
        setUp(v, c.count, c.format, c.decimals);
        // Eight bytes hold the largest value, four registers. The filler differs from the expected
        // bytes, so a byte that was never written is noticed.
        uint8_t buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(v.encodeForcedValue(buffer), -1) << c.what << ": nothing waits";
        ASSERT_TRUE(v.setForcedDouble(c.forced)) << c.what;
        // The result is the number of bytes written, two for each register.
        ASSERT_EQ(v.encodeForcedValue(buffer), static_cast<int32_t>(c.bytes.size())) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + c.bytes.size()), c.bytes) << c.what;
        EXPECT_TRUE(v.hasForcedValue()) << c.what << ": encoding keeps the forced value";
        // A null buffer is refused even though a forced value is waiting.
        EXPECT_EQ(v.encodeForcedValue(nullptr), -1);
    }
}

TEST(XCVSVariableModBusNumeric, ForcedValueThatCannotBeEncodedIsDiscarded) {
    // Three registers can be read but not written, so that count is refused here together with 0
    // and 5.
    for (int32_t count : {3, 0, 5}) {
        Numeric v(L"M", 1, nullptr);
        setUp(v, count, 0, 0);
        v.setForcedDouble(7);
        uint8_t buffer[8];
        EXPECT_EQ(v.encodeForcedValue(buffer), -1) << count;
        EXPECT_FALSE(v.hasForcedValue()) << count;
        XCModBusTransaction t(40, 0);
        // The failed encoding above dropped the forced value, so it has to be forced again before
        // the path through a transaction can be tried.
        v.setForcedDouble(7);
        EXPECT_FALSE(v.writeToTransaction(1, t)) << count;
        // The transaction must stay untouched, with no half-built request left in it.
        EXPECT_EQ(t.getStatus(), XCModBusTransaction::NONE) << count;
    }
}

// What is written reads back as the same value, in every word order.
TEST(XCVSVariableModBusNumeric, WrittenRegistersReadBack) {
    // Several rows sit on the edge of their registers: 6553.5 with 1 decimal is raw 65535, and
    // -2147483.648 with 3 decimals is the lowest signed 32-bit number. The IEEE values for two
    // registers are ones a float holds exactly, as any other would come back rounded.
    struct Case {
        int32_t count;
        uint8_t format;
        int32_t decimals;
        double value;
    } cases[] = {
        {1, 0, 1, 6553.5},       {1, SIGNED, 2, -327.68},
        {2, 0, 0, 4294967295.0}, {2, LE | SIGNED, 3, -2147483.648},
        {2, IEEE, 0, -1.5},      {2, IEEE | LE, 0, 3.25},
        {4, 0, 0, 1e15},         {4, LE, 2, 123456789012.34},
        {4, IEEE, 0, -1e-300},   {4, IEEE | LE, 0, 6.02214076e23},
    };
    for (const auto& c : cases) {
        Numeric v(L"M", 1, nullptr);
        setUp(v, c.count, c.format, c.decimals);
        ASSERT_TRUE(v.setForcedDouble(c.value));
        XCModBusTransaction write(40, 0);
        ASSERT_TRUE(v.writeToTransaction(7, write));
        const uint8_t* frame = write.getFrame();
        // Seven bytes come before the data (unit, function, two for the address, two for the
        // count, one for the byte count) and two checksum bytes follow, so one register makes 11
        // bytes.
        ASSERT_EQ(write.getRequestLength(), 9 + 2 * c.count);
        EXPECT_EQ(frame[0], 7);
        EXPECT_EQ(frame[1], 16);
        EXPECT_EQ(frame[2] * 256 + frame[3], kAddress);
        EXPECT_EQ(frame[4] * 256 + frame[5], c.count);
        EXPECT_EQ(frame[6], 2 * c.count);
        std::vector<uint16_t> registers;
        // The data starts at byte 7 with the high byte of each register first. The registers are
        // taken from the frame as they stand, so word order is undone by the decoding alone.
        for (int32_t i = 0; i < c.count; ++i)
            registers.push_back(static_cast<uint16_t>(frame[7 + 2 * i] * 256 + frame[8 + 2 * i]));
        XCModBusTransaction read(40, 0);
        answerWith(read, registers);
        // The tolerance is relative to the value, because dividing and multiplying by the scale
        // can change the last bits of a double.
        EXPECT_NEAR(v.decodeRegisters(read), c.value, std::fabs(c.value) * 1e-15)
            << c.count << " " << int(c.format);
    }
}

TEST(XCVSVariableModBusNumeric, ScaleFollowsTheDecimalsAndTheFormat) {
    Numeric v(L"M", 1, nullptr);
    EXPECT_EQ(v.getKind(), 2);
    EXPECT_TRUE(v.isNumeric());
    // Until setAddressing() is called, the address and both function codes are -1.
    EXPECT_EQ(v.getAddress(), -1);
    EXPECT_EQ(v.getReadFunctionCode(), -1);
    EXPECT_EQ(v.getWriteFunctionCode(), -1);
    setUp(v, 2, 0, 3);
    EXPECT_DOUBLE_EQ(v.getScale(), 0.001);
    v.configure(2, 10, 4, false, true, false, false, false, false, false, true);
    // The value still has 3 decimals, but an IEEE number carries its own fraction, so changing the
    // format sets the scale back to 1.
    EXPECT_EQ(v.getScale(), 1.0);
    // The separate yes/no arguments end up as bits of one flag byte: the second one is IEEE754 and
    // the last one GROUPED.
    EXPECT_EQ(v.getFormatFlags(), Numeric::FORMAT_IEEE754 | Numeric::FORMAT_GROUPED);
    EXPECT_EQ(v.getGroupAddress(), 10);
    EXPECT_EQ(v.getGroupRegisterCount(), 4);

    Domain::GenericModbus::VariableModBusMetaData metadata;
    metadata.setFamily(XCWString(L"ARMV"));
    metadata.setPhase(XCWString(L"L1"));
    metadata.setType(XCWString(L"INSTANTANEOUS"));
    metadata.setOrder(3);
    // The variable still has its default order of 1 here; filling a metadata object changes
    // nothing until setMetadata() is called.
    EXPECT_EQ(v.getMetadata().getOrder(), 1);
    v.setMetadata(metadata);
    EXPECT_STREQ(v.getMetadata().getFamily().data(), L"ARMV");
    EXPECT_STREQ(v.getMetadata().getPhase().data(), L"L1");
    EXPECT_STREQ(v.getMetadata().getType().data(), L"INSTANTANEOUS");
    EXPECT_EQ(v.getMetadata().getOrder(), 3);

    // Set back to the default, and changed again: each reading is the last
    // metadata set, whichever field alone differs from the default.
    v.setMetadata(Domain::GenericModbus::VariableModBusMetaData());
    EXPECT_TRUE(v.getMetadata().getFamily().isEmpty());
    EXPECT_TRUE(v.getMetadata().getType().isEmpty());
    EXPECT_EQ(v.getMetadata().getOrder(), 1);
    Domain::GenericModbus::VariableModBusMetaData orderOnly;
    orderOnly.setOrder(7);
    v.setMetadata(orderOnly);
    EXPECT_EQ(v.getMetadata().getOrder(), 7);
    EXPECT_TRUE(v.getMetadata().getPhase().isEmpty());
    Domain::GenericModbus::VariableModBusMetaData phaseOnly;
    phaseOnly.setPhase(XCWString(L"L3"));
    v.setMetadata(phaseOnly);
    EXPECT_STREQ(v.getMetadata().getPhase().data(), L"L3");
    EXPECT_EQ(v.getMetadata().getOrder(), 1);
}

// The raw value is taken as a share of 2 to the power of the bits, so 10 bits give a full scale of
// 1024. Type 0 maps 0 to 1024 onto the range: 512 gives 50. Type 1 starts at a fifth of full
// scale: 204.8 gives 0, and a raw 0 gives -204.8 / 819.2 * 100 = -25. Results below the range are
// kept and not cut off.
TEST(XCVSVariableModBusAnalog, MapsTheRawValueOntoTheRange) {
    struct Case {
        int32_t type;
        double raw;
        double value;
    } cases[] = {
        {1, 204.8, 0},  {1, 1024, 100}, {1, 0, -25},  {0, 0, 0},
        {0, 1024, 100}, {0, 512, 50},   {2, 256, 25}, {3, 512, 50}, // stored as type 0
    };
    for (const auto& c : cases) {
        XCVSVariableModBusAnalog v(L"A", 1, nullptr);
        setUp(v, 1, 0, 0);
        v.configure(c.type, 0.0, 100.0, 10);
        // An unknown type falls back to 0 when it is stored, so the last row must map like type 0.
        EXPECT_EQ(v.getAnalogType(), c.type > 2 ? 0 : c.type);
        EXPECT_TRUE(v.setValueDouble(c.raw));
        double value = 0;
        EXPECT_DOUBLE_EQ(v.getValueDouble(value), c.value) << c.type << " " << c.raw;
    }
    XCVSVariableModBusAnalog v(L"A", 1, nullptr);
    setUp(v, 1, 0, 0);
    // With 12 bits full scale is 4096, so a raw 2048 lies halfway: 4 + 0.5 * 16 = 12.
    v.configure(0, 4.0, 20.0, 12);
    XCModBusTransaction t(40, 0);
    answerWith(t, {2048});
    EXPECT_TRUE(v.readFromTransaction(t));
    EXPECT_DOUBLE_EQ(v.getDouble(), 12.0);
    // Readings given as an integer or as text take the same mapping as those from registers.
    EXPECT_TRUE(v.setValueInt(4096));
    EXPECT_DOUBLE_EQ(v.getDouble(), 20.0);
    EXPECT_TRUE(v.setValueText(XCString("0")));
    EXPECT_DOUBLE_EQ(v.getDouble(), 4.0);

    XCVSVariableModBusAnalog none(L"A", 1, nullptr);
    setUp(none, 3, 0, 0);
    XCModBusTransaction t3(40, 0);
    answerWith(t3, {1, 2});
    // The variable is set up again for seven registers, a count that cannot be decoded, so the
    // read must report failure and not map a made-up number.
    setUp(none, 7, 0, 0);
    EXPECT_FALSE(none.readFromTransaction(t3));
}

TEST(XCVSVariableModBusBinary, ReadsAndWritesOneCoil) {
    XCVSVariableModBusBinary v(L"DI1", 1, nullptr);
    EXPECT_FALSE(v.isNumeric());
    EXPECT_EQ(v.getRegisterCount(), 1);
    XCVSFlagSet flags;
    flags.set(3);
    v.createValueInfo(XCVSValue::TypeINT, 0, 0, 0, 0, flags);
    // Function 1 reads coils and function 5 writes a single one.
    v.setAddressing(21, 1, 5);

    XCModBusTransaction read(40, 0);
    read.buildReadBits(1, 20, 9, 1);
    // Nine bits starting at address 20 need two data bytes. Bits are packed from the lowest up:
    // 0x0A has bits 1 and 3 set, which are addresses 21 and 23, and the 0x01 after it is address
    // 28.
    std::vector<uint8_t> answer = {1, 1, 2, 0x0A, 0x01};
    const uint16_t crc = crc16Modbus(answer.data(), 5);
    answer.push_back(static_cast<uint8_t>(crc & 0xFF));
    answer.push_back(static_cast<uint8_t>(crc >> 8));
    read.feedSerialAnswer(answer.data(), static_cast<int32_t>(answer.size()));
    ASSERT_EQ(read.getStatus(), XCModBusTransaction::OK);
    EXPECT_TRUE(v.readFromTransaction(read));
    EXPECT_EQ(v.valueAsInt(), 1);
    // The same answer is read again with only the address moved, so the bit is picked by its
    // distance from the start of the request: 22 - 20 = 2, which is clear.
    v.setAddressing(22, 1, 5);
    EXPECT_TRUE(v.readFromTransaction(read));
    EXPECT_EQ(v.valueAsInt(), 0);

    XCModBusTransaction write(40, 0);
    // No value has been forced, so there is nothing to write.
    EXPECT_FALSE(v.writeToTransaction(3, write));
    XCVSVariableModBusBinary coil(L"DO1", 1, nullptr);
    XCVSFlagSet forceable;
    forceable.set(3);
    coil.createValueInfo(XCVSValue::TypeDOUBLE, 0, 0, 0, 0, forceable);
    coil.setAddressing(0x13, 1, 5);
    // A forced value above 0 switches the coil on, even 0.5, which would be lost if it were cut to
    // a whole number first. Zero and negative values switch it off.
    struct Case {
        double forced;
        uint8_t state;
    } cases[] = {{0.5, 0xFF}, {1, 0xFF}, {0, 0x00}, {-1, 0x00}};
    for (const auto& c : cases) {
        coil.setForcedDouble(c.forced);
        EXPECT_TRUE(coil.writeToTransaction(3, write));
        const uint8_t* f = write.getFrame();
        // A single coil is written as 0xFF00 for on and 0x0000 for off, so only the fifth byte
        // changes between the rows. The comparison stops before the checksum.
        EXPECT_EQ(std::vector<uint8_t>(f, f + 6), (std::vector<uint8_t>{3, 5, 0x00, 0x13, c.state, 0x00}))
            << c.forced;
    }
}

} // namespace

// The generic Modbus driver configures a variable before it makes its value
// information: "isCounter" and "incremental" registers read a running total
// and take DIFFERENTIAL whatever "sampleMode" names; other registers keep it.
TEST(XCVSVariableModBusNumeric, CountersAggregateAsARunningTotal) {
    struct Case {
        const char* what;
        bool incremental;
        bool counter;
        int32_t kind;
    };
    const Case cases[] = {
        {"isCounter", false, true, 8},
        {"incremental", true, false, 8},
        {"plain register", false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Numeric v(L"EA", 1, nullptr);
        v.configure(2, -1, 0, false, false, c.incremental, c.counter, false, false, false, false);
        // Aggregation 3 is requested in each row. The flags already set by configure() turn it
        // into 8 for the counter and incremental rows, and the plain register keeps 3.
        v.createValueInfo(XCVSValue::TypeDOUBLE, 3, 0, 0, 0, XCVSFlagSet());
        EXPECT_EQ(c.kind, v.getValueInfoConst()->getAggregation());
        // readsRunningTotal() has to agree with the aggregation: true for the two rows that end up
        // with 8 and false for the plain register.
        EXPECT_EQ(c.kind == 8, v.readsRunningTotal());
    }
}

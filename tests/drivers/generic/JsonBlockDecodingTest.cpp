/*
 * Checks how a described variable turns a Modbus answer into a number, how a block builds its read
 * request, and how it stores decoded values in a variable table. Most tests walk a table of cases:
 * helpers build an answer or a block, the code under test runs, and the result is compared. In the
 * store tests a value travels from answer words through decoding and scaling to the variable whose
 * packed code matches, and NaN read back means that nothing was fed. Demand values also pass
 * through a MaximumDemandWindow, which keeps its maxima from one reading to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JsonBlockSupport.h"
#include "model/tables/MaximumDemandWindow.h"
#include "model/tables/storeDemandValue.h"
#include "model/tables/storeSampleVariants.h"
#include "foundation/sys/CoreException.h"

using namespace jsonblock;
using Domain::CoreExceptionNS::CoreException;

namespace {

// Builds the key under which a variable is put in the table. The arguments are in a different
// order from packVariableCode, so check the mapping before adding one: sample, balance and tariff
// default to 0 and sit apart in the packed call.
uint32_t code(int32_t family, int32_t valueType, int32_t phase, int32_t sample = 0, int32_t balance = 0,
              int32_t tariff = 0) {
    return packVariableCode(1, valueType, phase, tariff, 0, balance, sample, 0, family);
}

// The window entry of a demand: valueType NONE, the balance of the part.
uint32_t windowKey(int32_t family, int32_t phase, int32_t balance, int32_t tariff = 0) {
    // Value type and sample are fixed at 0, so instantaneous and maximum demands of the same
    // family, phase, tariff and balance share one window entry.
    return packVariableCode(1, 0, phase, tariff, 0, balance, 0, 0, family);
}

} // namespace

TEST(JsonBlockDecoding, RegistersDecodeByDataTypeAndFactor) {
    // The answer holds registers 98 .. 105; the value lies at 100, with
    // other words around it so that a wrong offset or word order shows.
    struct Case {
        const char* name;
        int32_t dataType;
        std::vector<int> words; // from register 100 on
        double factor;
        double expected;
    } cases[] = {
        {"INT16 negative", INT16, {0xFFFE}, 1.0, -2.0},
        {"INT16 largest", INT16, {0x7FFF}, 1.0, 32767.0},
        {"INT16 smallest", INT16, {0x8000}, 0.1, -3276.8},
        {"UINT16 above 32767", UINT16, {0xFFFE}, 1.0, 65534.0},
        {"UINT16 scaled", UINT16, {2305}, 0.1, 230.5},
        {"INT32 negative", INT32, {0xFFFF, 0xFFFE}, 0.001, -0.002},
        {"UINT32 same words", UINT32, {0xFFFF, 0xFFFE}, 0.001, 4294967.294},
        {"INT32 high word first", INT32, {0x0001, 0x0000}, 1.0, 65536.0},
        {"UINT32 low word second", UINT32, {0x0000, 0x0001}, 1.0, 1.0},
        {"INT32 smallest", INT32, {0x8000, 0x0000}, 1.0, -2147483648.0},
        {"FLOAT32", FLOAT32, {16712, 0}, 1.0, 12.5},
        {"FLOAT32 negative scaled", FLOAT32, {0xC148, 0}, 0.5, -6.25},
        {"FLOAT32 fraction in low word", FLOAT32, {0x3F80, 0x0001}, 1.0, 1.00000011920928955},
        {"INT64 negative", INT64, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFD}, 1.0, -3.0},
        {"INT64 most significant first", INT64, {0x0001, 0x0000, 0x0000, 0x0000}, 1.0, 281474976710656.0},
        {"INT64 third word", INT64, {0x0000, 0x0000, 0x0001, 0x0000}, 1.0, 65536.0},
        {"UINT64 all ones", UINT64, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 1.0, 18446744073709551615.0},
        {"UINT64 scaled", UINT64, {0x0000, 0x0001, 0x0000, 0x0000}, 0.001, 4294967.296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These two words fill registers 98 and 99, so the case's first word lands at index 2,
        // which is address 100 minus the first address 98.
        std::vector<int> answer = {0x1111, 0x2222};
        answer.insert(answer.end(), c.words.begin(), c.words.end());
        // Pads to eight registers. Even a four-word value ends at index 5, so there are at least
        // two foreign words behind it to expose a read that runs too far.
        while (answer.size() < 8)
            answer.push_back(0x5A5A);
        XCModBusTransaction t;
        answerRegisters(t, 98, answer);
        // Stops here if the answer itself was not accepted, so that a setup problem is not
        // mistaken for a decoding error.
        ASSERT_EQ(XCModBusTransaction::OK, t.getStatus());
        DriverConfigVariable v = described(FamilyVoltagePN, c.dataType, 100, c.factor);
        // The comparison allows a few units in the last place, because products such as 2305 x 0.1
        // are not exact in binary.
        EXPECT_DOUBLE_EQ(c.expected, v.decodeValue(t));
    }
}

// Bits are gathered in address order, each one shifting the earlier ones up: 1, 0, 1 gives 5. In
// the byte boundary case the answer starts at bit 10, so address 16 is index 6; indexes 6 to 9
// hold 1, 1, 0, 1 and give 13, taken from two different bytes.
TEST(JsonBlockDecoding, BitsDecodeFirstBitMostSignificantAndUnscaled) {
    struct Case {
        const char* name;
        std::vector<int> bits; // bits 10, 11, ... of the answer, in address order
        int32_t address;
        int32_t count;
        double factor;
        double expected;
    } cases[] = {
        {"1 0 1", {1, 0, 1}, 10, 3, 1.0, 5.0},
        {"factor ignored", {1, 0, 1}, 10, 3, 0.001, 5.0},
        {"single bit set", {0, 0, 0, 1}, 13, 1, 1.0, 1.0},
        {"single bit clear", {1, 1, 1, 0}, 13, 1, 1.0, 0.0},
        {"across a byte boundary", {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, 16, 4, 1.0, 13.0},
        {"32 bits", std::vector<int>(32, 1), 10, 32, 1.0, 4294967295.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Coils (1) and discrete inputs (2) pack their bits the same way, so both must decode to
        // the same number.
        for (int function : {1, 2}) {
            XCModBusTransaction t;
            answerBits(t, 10, c.bits, function);
            ASSERT_EQ(XCModBusTransaction::OK, t.getStatus());
            DriverConfigVariable v = described(FamilyDigitalInput, BOOL, c.address, c.factor);
            // For a BOOL variable registerCount is the number of bits, not of 16-bit registers.
            v.registerCount = c.count;
            EXPECT_DOUBLE_EQ(c.expected, v.decodeValue(t));
        }
    }
}

// The data type 8 has no decoding, and the failure must come as a CoreException with code 0 and no
// text. Callers can therefore not count on getMessage() being non-null.
TEST(JsonBlockDecoding, UnknownDataTypeThrowsCodeZero) {
    XCModBusTransaction t;
    answerRegisters(t, 0, {1, 2, 3, 4});
    DriverConfigVariable v = described(FamilyVoltagePN, 8, 0);
    try {
        v.decodeValue(t);
        FAIL() << "no exception";
    } catch (const CoreException& e) {
        EXPECT_EQ(0, e.getCode());
        EXPECT_EQ(nullptr, e.getMessage());
    }
}

// An instruction of -1 takes the function from the block's first variable, while 0 is refused even
// if that variable has a valid one. Limits are 125 registers or 2000 bits, and the last address
// read may be at most 65535: one bit at 65535 passes, two registers there do not.
TEST(JsonBlockRequest, ReadRequestFollowsFunctionAndRefusesWhatModbusCannotCarry) {
    struct Case {
        const char* name;
        int32_t instructionId;
        int32_t firstReadFunction; // of the block's first variable
        int32_t first;
        int32_t count;
        int expectedFunction; // 0: refused
        // Each refusal carries code 3, but only a bad count or address range has a text; an
        // unusable function has none.
        bool messageExpected;
    } cases[] = {
        {"holding registers", 3, 0, 100, 10, 3, false},
        {"input registers", 4, 0, 0, 125, 4, false},
        {"coils", 1, 0, 7, 2000, 1, false},
        {"discrete inputs", 2, 0, 65535, 1, 2, false},
        {"group block reads with its first variable's function", -1, 4, 30000, 2, 4, false},
        {"group block with coils", -1, 1, 0, 8, 1, false},
        {"no instruction", 0, 3, 0, 1, 0, false},
        {"group block without read function", -1, 0, 0, 1, 0, false},
        {"group block with a write function", -1, 16, 0, 1, 0, false},
        {"write function as instruction", 6, 0, 0, 1, 0, false},
        {"no registers", 3, 0, 0, 0, 0, true},
        {"126 registers", 3, 0, 0, 126, 0, true},
        {"2001 bits", 1, 0, 0, 2001, 0, true},
        {"negative count", 4, 0, 0, -1, 0, true},
        {"negative first register", 3, 0, -1, 2, 0, true},
        {"past the last address", 3, 0, 65535, 2, 0, true},
        {"far past the last address", 3, 0, 2147483600, 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverConfigVariable first = described(FamilyVoltagePN, UINT16, c.first);
        first.readFunction = c.firstReadFunction;
        // With a first address of 2147483600 and a count of 100 the sum is beyond a 32-bit signed
        // integer, so the range check has to hold without relying on that sum.
        DriverConfigModbusBlock b = block(c.first, c.count, c.instructionId, {first});
        XCModBusTransaction t;
        if (c.expectedFunction == 0) {
            try {
                b.prepareReadTransaction(t, 9);
                FAIL() << "no exception";
            } catch (const CoreException& e) {
                EXPECT_EQ(3, e.getCode());
                EXPECT_EQ(c.messageExpected, e.getMessage() != nullptr);
            }
            // The checks must come before the transaction is touched: after a refusal it is still
            // NONE, not a half-built request that could be sent.
            EXPECT_EQ(XCModBusTransaction::NONE, t.getStatus()) << "nothing is built";
            continue;
        }
        b.prepareReadTransaction(t, 9);
        ASSERT_EQ(XCModBusTransaction::PENDING, t.getStatus());
        // A read request is eight bytes: slave address, function, two bytes of first address, two
        // of count and two of CRC. Address and count go high byte first, as the sums below read
        // them.
        ASSERT_EQ(8, t.getRequestLength());
        const uint8_t* f = t.frame();
        EXPECT_EQ(9, f[0]);
        EXPECT_EQ(c.expectedFunction, f[1]);
        EXPECT_EQ(c.first, f[2] * 256 + f[3]);
        EXPECT_EQ(c.count, f[4] * 256 + f[5]);
        const bool bits = c.expectedFunction <= 2;
        // Five bytes surround the data: slave address, function, byte count and two of CRC. Ten
        // registers give 2 x 10 + 5 = 25, and a single bit still takes a whole byte, so 1 + 5 = 6.
        EXPECT_EQ(bits ? (c.count + 7) / 8 + 5 : 2 * c.count + 5, t.getExpectedLength());
    }
}

// One block mixes storable and unstorable variables, to show that a skipped one does not stop
// those after it.
TEST(JsonBlockStore, PlainFamiliesFeedTheirVariableAndSkipWhatCannotBeStored) {
    XCDriverVars table;
    // Sits in the table at code 0, so that a stray store for family NONE would have somewhere to
    // show up.
    XCVSVariable* polling = addDouble(table, 0, L"PTIME");
    XCVSVariable* v1 = addDouble(table, code(FamilyVoltagePN, 1, 1), L"V1");
    XCVSVariable* v2 = addDouble(table, code(FamilyVoltagePN, 1, 2), L"V2");
    v2->setEnabled(false);
    XCVSVariable* i1 = addDouble(table, code(FamilyCurrent, 1, 1), L"I1");
    XCVSVariable* i2 = addDouble(table, code(FamilyCurrent, 1, 2), L"I2");
    XCVSVariable* hz = addDouble(table, code(FamilyFrequency, 1, 4), L"HZ");
    XCVSVariable* hz1 = addDouble(table, code(FamilyFrequency, 1, 1), L"HZ1");

    DriverConfigVariable none = described(0, UINT16, 0);
    none.codeFlag = 1;
    DriverConfigVariable floatNaN = described(FamilyFrequency, FLOAT32, 4, 1.0, 1, 4);
    DriverConfigVariable floatInf = described(FamilyFrequency, FLOAT32, 6, 1.0, 1, 1);
    DriverConfigModbusBlock b =
        block(0, 8, 3,
              {
                  none,                                             // family NONE
                  described(FamilyVoltagePN, UINT16, 0, 0.1, 1, 1), // fed
                  described(FamilyVoltagePN, UINT16, 1, 0.1, 1, 2), // disabled
                  described(FamilyVoltagePN, UINT16, 2, 0.1, 1, 3), // not in the table
                  described(FamilyCurrent, INT32, 2, 0.001, 1, 1),  // fed after the gap
                  described(FamilyCurrent, INT32, 7, 0.001, 1, 2),  // half outside
                  floatNaN,                                         // not a number
                  floatInf,                                         // infinite
              });
    XCModBusTransaction t;
    // Register 0 gives 2305 x 0.1 = 230.5. Registers 2 and 3 form 0xFFFFFC18, which is -1000 and
    // becomes -1.0 with the factor 0.001. Registers 4 and 5 are a float NaN, 6 and 7 infinity. The
    // INT32 at 7 would also need register 8, which the answer lacks.
    answerRegisters(t, 0, {2305, 2310, 0xFFFF, 0xFC18, 0x7FC0, 0x0000, 0x7F80, 0x0000});
    b.storeVariableValues(t, nullptr, table);

    EXPECT_DOUBLE_EQ(230.5, current(v1));
    EXPECT_TRUE(std::isnan(current(v2))) << "a disabled variable is skipped";
    EXPECT_DOUBLE_EQ(-1.0, current(i1));
    EXPECT_TRUE(std::isnan(current(i2))) << "no value is made up from outside the answer";
    EXPECT_TRUE(std::isnan(current(hz))) << "NaN is not fed";
    EXPECT_TRUE(std::isnan(current(hz1))) << "infinity is not fed";
    EXPECT_TRUE(std::isnan(current(polling))) << "family NONE publishes nothing";

    // A failed exchange stores nothing.
    for (int status :
         {XCModBusTransaction::TIMEOUT, XCModBusTransaction::BAD_CRC, XCModBusTransaction::BAD_REQUEST}) {
        // A new table for each status keeps the values stored above from hiding a wrong store.
        XCDriverVars fresh;
        XCVSVariable* v = addDouble(fresh, code(FamilyVoltagePN, 1, 1), L"V1");
        XCModBusTransaction failed;
        answerRegisters(failed, 0, {2305, 2310, 0, 0, 0, 0, 0, 0});
        // The status is changed after a good answer was filled in, so it is the status that has to
        // hold back the store.
        failed.setStatus(status);
        b.storeVariableValues(failed, nullptr, fresh);
        EXPECT_TRUE(std::isnan(current(v))) << transactionStatusName(status);
    }
}

// The block covers addresses 10 to 13, and a variable is stored only if it fits there whole: 64
// bits from 11 would need register 14. Bits in registers are counted from the block's first
// address, 16 per register, so 25 bits from address 50 cover offsets 40 to 64, one past the last
// offset 63. A BOOL needs between 1 and 32 bits.
TEST(JsonBlockStore, VariablesOutsideTheReadAreSkipped) {
    struct Case {
        const char* name;
        int32_t function;
        int32_t dataType;
        int32_t address;
        int32_t bits; // BOOL only
        bool stored;
    } cases[] = {
        {"first register", 3, UINT16, 10, 0, true},
        {"last register", 3, UINT16, 13, 0, true},
        {"before the block", 3, UINT16, 9, 0, false},
        {"after the block", 4, UINT16, 14, 0, false},
        {"64 bits ending on the last register", 3, UINT64, 10, 0, true},
        {"64 bits one register too far", 3, INT64, 11, 0, false},
        {"float over the end", 3, FLOAT32, 13, 0, false},
        {"bits of the registers", 3, BOOL, 10, 32, true},
        {"bits past the registers' 64", 3, BOOL, 50, 25, false},
        {"coils inside", 1, BOOL, 11, 3, true},
        {"coils past the read", 1, BOOL, 12, 3, false},
        {"no bits", 1, BOOL, 10, 0, false},
        {"more bits than a value holds", 1, BOOL, 10, 33, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCDriverVars table;
        XCVSVariable* target = addDouble(table, code(FamilyVoltagePN, 1, 1), L"V1");
        DriverConfigVariable v = described(FamilyVoltagePN, c.dataType, c.address);
        if (c.dataType == BOOL)
            v.registerCount = c.bits;
        DriverConfigModbusBlock b = block(10, 4, c.function, {v});
        XCModBusTransaction t;
        if (c.function == 1)
            answerBits(t, 10, {1, 1, 1, 1});
        else
            answerRegisters(t, 10, {1, 2, 3, 4}, c.function);
        b.storeVariableValues(t, nullptr, table);
        // The variable was never fed before, so any number here means this one store reached it.
        EXPECT_EQ(c.stored, !std::isnan(current(target)));
    }
}

// For a counter family the described sample does not matter: one reading goes to samples 0 to 3 of
// the same code. Other families feed just the sample they describe.
TEST(JsonBlockStore, CountersFeedEverySampleVariantFromOneReading) {
    struct Case {
        const char* name;
        int32_t family;
        int32_t describedSample;
        bool allVariants;
    } cases[] = {
        {"active energy as STANDARD", FamilyActiveEnergy, 0, true},
        {"active energy as END", FamilyActiveEnergy, 2, true},
        {"capacitive energy as INCREMENTAL", FamilyCapacitiveEnergy, 3, true},
        {"apparent energy", FamilyApparentEnergy, 0, true},
        {"time", FamilyTime, 0, true},
        {"CO2", FamilyKgCO2, 1, true},
        {"counter", FamilyCounter, 0, true},
        {"partial energy is no counter", FamilyPartialActiveEnergy, 0, false},
        {"voltage is no counter", FamilyVoltagePN, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCDriverVars table;
        // The split of an energy counter: the period's reading, the first and
        // the last reading of the period, and the incremental form.
        XCVSVariable* variants[4] = {
            addDouble(table, code(c.family, 0, 1, 0), L"E"),
            addDouble(table, code(c.family, 0, 1, 1), L"EB", kFirst),
            addDouble(table, code(c.family, 0, 1, 2), L"EE", kLast),
            addDouble(table, code(c.family, 0, 1, 3), L"EI"),
        };
        // This variable and the next differ from the described one only in phase or balance;
        // spreading a reading over the samples must leave them untouched.
        XCVSVariable* otherPhase = addDouble(table, code(c.family, 0, 2, 0), L"E2");
        XCVSVariable* generated = addDouble(table, code(c.family, 0, 1, 0, 1), L"NE");
        DriverConfigModbusBlock b =
            block(0, 2, 3, {described(c.family, UINT32, 0, 0.001, 0, 1, c.describedSample)});
        for (int reading : {100000, 105000}) {
            XCModBusTransaction t;
            // Splits the reading into high and low word: 100000 becomes 1 and 34464, which decode
            // to 100000 again and scale to 100.0. The second reading gives 105.0.
            answerRegisters(t, 0, {reading >> 16, reading & 0xFFFF});
            b.storeVariableValues(t, nullptr, table);
        }
        // BEGIN keeps the period's first reading, the others the last.
        for (int sample = 0; sample < 4; ++sample) {
            SCOPED_TRACE(sample);
            if (c.allVariants || sample == c.describedSample)
                EXPECT_DOUBLE_EQ(sample == 1 ? 100.0 : 105.0, aggregate(variants[sample]));
            else
                EXPECT_TRUE(std::isnan(aggregate(variants[sample])));
        }
        EXPECT_TRUE(std::isnan(current(otherPhase)));
        EXPECT_TRUE(std::isnan(current(generated)));
    }
}

// The sample named in the code passed in, 2, is itself absent from the table. The samples that
// exist are still fed, and the count of 2 shows that no variable is created for the others.
TEST(JsonBlockStore, SampleVariantsSkipMissingOnes) {
    XCDriverVars table;
    XCVSVariable* begin = addDouble(table, code(FamilyCounter, 0, 0, 1), L"CB");
    XCVSVariable* incremental = addDouble(table, code(FamilyCounter, 0, 0, 3), L"CI");
    storeSampleVariants(code(FamilyCounter, 0, 0, 2), 42.0, table);
    EXPECT_DOUBLE_EQ(42.0, current(begin));
    EXPECT_DOUBLE_EQ(42.0, current(incremental));
    EXPECT_EQ(2u, table.variableCount());
}

// The sign picks the side: -3 feeds 0 to consumed and 3 to generated. Instantaneous values enter
// only a fixed window (mode 1), where both sides follow the last reading. Maxima are taken only in
// a sliding window (mode 0), where each side keeps its largest: after 5, -9, -4 the window holds 5
// and 9, while the variables show the last reading, 0 and 4.
TEST(JsonBlockStore, DemandValuesFeedConsumedGeneratedAndTheWindow) {
    struct Case {
        const char* name;
        int32_t valueType;
        int32_t mode;
        std::vector<double> readings;
        double consumed; // last value fed; NaN: never fed
        double generated;
        double windowConsumed; // NaN: no entry
        double windowGenerated;
    } cases[] = {
        {"instantaneous negative, fixed window", 1, 1, {-3.0}, 0.0, 3.0, 0.0, 3.0},
        {"instantaneous follows the last reading", 1, 1, {8.0, 2.0}, 2.0, 0.0, 2.0, 0.0},
        {"instantaneous, sliding window", 1, 0, {4.0}, 4.0, 0.0, NAN, NAN},
        {"maxima keep the largest", 2, 0, {5.0, 7.0, 6.0}, 6.0, 0.0, 7.0, NAN},
        {"negative maxima go to generated", 2, 0, {5.0, -9.0, -4.0}, 0.0, 4.0, 5.0, 9.0},
        {"maxima in a fixed window are not fed", 2, 1, {5.0}, NAN, NAN, NAN, NAN},
        {"minimum demand is neither fed nor kept", 3, 0, {5.0}, NAN, NAN, NAN, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCDriverVars table;
        const int32_t phase = 4, tariff = 2;
        XCVSVariable* consumed =
            addDouble(table, code(FamilyDemandActivePower, c.valueType, phase, 0, 0, tariff), L"C");
        XCVSVariable* generated =
            addDouble(table, code(FamilyDemandActivePower, c.valueType, phase, 0, 1, tariff), L"G");
        // One window serves the case's whole series of readings, since the maxima build up from
        // one store to the next.
        MaximumDemandWindow window(c.mode);
        DriverConfigVariable v =
            described(FamilyDemandActivePower, INT16, 0, 1.0, c.valueType, phase, 0, tariff);
        v.balance = 1; // the value's sign decides, not the described balance
        DriverConfigModbusBlock b = block(0, 1, 3, {v});
        // The described variable must exist to be stored.
        XCVSVariable* describedTarget = table.findVariable(v.variableCode());
        // Without this match the value would be skipped as unknown, and the cases that expect
        // nothing to be fed would pass for the wrong reason.
        ASSERT_EQ(generated, describedTarget);
        for (double reading : c.readings) {
            XCModBusTransaction t;
            // The mask turns a negative reading into its 16-bit two's complement word: -3 becomes
            // 0xFFFD, which INT16 decodes back to -3.
            answerRegisters(t, 0, {static_cast<int>(reading) & 0xFFFF});
            b.storeVariableValues(t, &window, table);
        }
        // NaN compares unequal even to itself, so an expected "never fed" needs its own test.
        // Exact equality suits the rest, as the readings are small whole numbers with factor 1.
        auto same = [](double expected, double actual) {
            return std::isnan(expected) ? std::isnan(actual) : expected == actual;
        };
        EXPECT_PRED2(same, c.consumed, current(consumed));
        EXPECT_PRED2(same, c.generated, current(generated));
        const auto& maxima = window.getMaxima();
        auto entry = [&](int32_t balance) {
            auto it = maxima.find(windowKey(FamilyDemandActivePower, phase, balance, tariff));
            return it == maxima.end() ? NAN : it->second;
        };
        EXPECT_PRED2(same, c.windowConsumed, entry(0));
        EXPECT_PRED2(same, c.windowGenerated, entry(1));
        size_t entries = (std::isnan(c.windowConsumed) ? 0 : 1) + (std::isnan(c.windowGenerated) ? 0 : 1);
        // Counting the entries catches a maximum filed under an unexpected key, which the two
        // lookups above would miss.
        EXPECT_EQ(entries, maxima.size());
    }
}

// A null window is accepted as long as the block holds no active power demand; with one, storing
// throws code 0.
TEST(JsonBlockStore, DemandNeedsAWindowButOtherFamiliesDoNot) {
    XCDriverVars table;
    XCVSVariable* consumed = addDouble(table, code(FamilyDemandActivePower, 1, 1), L"MDI");
    XCVSVariable* consumedMax = addDouble(table, code(FamilyDemandActivePower, 2, 1), L"MDMX");
    XCVSVariable* reactive = addDouble(table, code(FamilyDemandReactivePower, 1, 1), L"MDRI");
    XCVSVariable* voltage = addDouble(table, code(FamilyVoltagePN, 1, 1), L"V1");
    XCModBusTransaction t;
    answerRegisters(t, 0, {7, 8});

    // Family 39 is no demand family: it is fed like any other, window or not.
    block(0, 2, 3, {described(FamilyVoltagePN, UINT16, 0), described(FamilyDemandReactivePower, UINT16, 1)})
        .storeVariableValues(t, nullptr, table);
    EXPECT_DOUBLE_EQ(7.0, current(voltage));
    EXPECT_DOUBLE_EQ(8.0, current(reactive));

    // Instantaneous and maximum values use the window in different modes, so the missing window is
    // checked for both.
    for (int32_t valueType : {1, 2}) {
        SCOPED_TRACE(valueType);
        DriverConfigModbusBlock b =
            block(0, 2, 3, {described(FamilyDemandActivePower, UINT16, 0, 1.0, valueType)});
        try {
            b.storeVariableValues(t, nullptr, table);
            FAIL() << "no exception";
        } catch (const CoreException& e) {
            EXPECT_EQ(0, e.getCode());
        }
        // The window has to be checked before the table is written; otherwise the variable would
        // hold a new value although the store failed.
        EXPECT_TRUE(std::isnan(current(consumed))) << "nothing is fed without a window";
        EXPECT_TRUE(std::isnan(current(consumedMax)));
    }
    // The window update called directly refuses a null window too, with the same code 0, so the
    // check does not depend on going through a block.
    try {
        updateDemandWindow(FamilyDemandActivePower, 1, 1, 0, 1.0, nullptr);
        FAIL() << "no exception";
    } catch (const CoreException& e) {
        EXPECT_EQ(0, e.getCode());
    }
}

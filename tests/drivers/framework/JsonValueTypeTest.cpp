/*
 * Checks which value type code results from a register type combined with a scale factor, and that
 * register types outside 0 to 7 end in an exception.
 */
#include "model/config/jsonValueType.h"

#include <gtest/gtest.h>

#include "foundation/sys/CoreException.h"

TEST(JsonValueType, RegisterTypesAndScalesGiveTheirValueTypes) {
    // Written out as numbers, so that a renumbered code in the tested function fails here.
    enum { INT = 0x1005, UINT = 0x1006, DOUBLE = 0x1008, BYTE = 0x1003 };
    const struct {
        int32_t registerType;
        double factor;
        int32_t valueType;
    } cases[] = {
        {0, 1.0, INT},
        {2, 1.0, INT},
        {5, 1.0, INT},
        {1, 1.0, UINT},
        {3, 1.0, UINT},
        {6, 1.0, UINT},
        {4, 1.0, DOUBLE},
        {7, 1.0, BYTE},
        {0, 100.0, INT},
        {3, 2.0, UINT},
        // A scale below 1 makes a decimal value of every type but BOOL.
        {0, 0.1, DOUBLE},
        {1, 0.999, DOUBLE},
        {6, 0.5, DOUBLE},
        {7, 0.1, BYTE},
        // No "Factor" read: scale 0.
        {3, 0.0, DOUBLE},
        {7, 0.0, BYTE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonValueType(c.registerType, c.factor), c.valueType) << c.registerType << " " << c.factor;
}

TEST(JsonValueType, UnknownRegisterTypesThrowCodeZero) {
    for (int32_t registerType : {-1, 8, 100}) {
        try {
            jsonValueType(registerType, 1.0);
            // Reached only when the call returns normally, so a register type that is accepted by
            // mistake fails with its number shown.
            ADD_FAILURE() << registerType;
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            EXPECT_EQ(e.getCode(), 0);
        }
    }
}

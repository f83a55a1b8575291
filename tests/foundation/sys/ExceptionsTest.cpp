#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/text/XCStringT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using Domain::CoreExceptionNS::CoreException;

TEST(Exceptions, CoreExceptionWithoutMessageShowsEmpty) {
    try {
        throw CoreException(3);
    } catch (const CoreException& e) {
        EXPECT_EQ(e.getCode(), 3);
        EXPECT_EQ(e.getMessage(), nullptr);
        EXPECT_EQ(XCWString(e.getMessage()).length(), 0);
    }
}

TEST(Exceptions, MessagesAreTheExceptionsOwnCopies) {
    char buffer[64];
    std::strcpy(buffer, "Can't open STD file!");
    CoreException core(3, buffer);
    StdRuntimeException runtime(buffer);
    std::strcpy(buffer, "reused");
    EXPECT_STREQ(core.getMessage(), "Can't open STD file!");
    EXPECT_STREQ(runtime.what(), "Can't open STD file!");
    CoreException copy(core);
    core = CoreException(0, "Unexpected situation detected!");
    EXPECT_STREQ(copy.getMessage(), "Can't open STD file!");
    EXPECT_STREQ(core.getMessage(), "Unexpected situation detected!");
}

TEST(Exceptions, StdExceptionHandlersCatchOnlyTheRuntimeKind) {
    bool caughtRuntime = false;
    try {
        throw StdRuntimeException("Unexpected call!");
    } catch (const std::exception& e) {
        caughtRuntime = std::strcmp(e.what(), "Unexpected call!") == 0;
    }
    EXPECT_TRUE(caughtRuntime);

    bool caughtAsStd = false, caughtAsCore = false;
    try {
        try {
            throw CoreException(0, "Not loaded configuration!");
        } catch (const std::exception&) {
            caughtAsStd = true;
        }
    } catch (const CoreException&) {
        caughtAsCore = true;
    }
    EXPECT_FALSE(caughtAsStd);
    EXPECT_TRUE(caughtAsCore);
}

} // namespace

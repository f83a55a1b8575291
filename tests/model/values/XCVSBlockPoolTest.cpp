#include "model/values/XCVSBlockPool.h"

#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<XCVSVariable> makeVariable(uint32_t code) {
    std::unique_ptr<XCVSVariable> variable(new XCVSVariable(L"Variable", code, nullptr));
    variable->createValueInfo(XCVSValue::TypeDOUBLE, 0, 0, 0, 0, XCVSFlagSet());
    return variable;
}

const char* at(const void* block) {
    return static_cast<const char*>(block);
}

} // namespace

// Within a scope each variable, its value information and the next variable
// follow one another in memory (but where a page ends); outside a scope the
// blocks come from malloc. Values keep working in both.
TEST(XCVSBlockPool, AScopesBlocksLieInTheOrderTheyWereMade) {
    std::vector<std::unique_ptr<XCVSVariable>> made;
    {
        XCVSBlockPool::Scope scope;
        for (uint32_t code = 0; code < 40; ++code)
            made.push_back(makeVariable(code));
    }
    std::unique_ptr<XCVSVariable> outside = makeVariable(99);
    EXPECT_FALSE(XCVSBlockPool::isPooled(outside.get()));
    EXPECT_FALSE(XCVSBlockPool::isPooled(outside->getValueInfo()));

    size_t stepsWithinAPage = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        XCVSVariable* variable = made[i].get();
        ASSERT_TRUE(XCVSBlockPool::isPooled(variable)) << i;
        ASSERT_TRUE(XCVSBlockPool::isPooled(variable->getValueInfo())) << i;
        EXPECT_TRUE(variable->setValueDouble(1.5 * i));
        double value = 0;
        EXPECT_EQ(1.5 * i, variable->getValueDouble(value));
        if (i + 1 == made.size())
            break;
        const char* here = at(variable);
        const char* next = at(made[i + 1].get());
        if (next > here && static_cast<size_t>(next - here) < XCVSBlockPool::kPageBytes) {
            ++stepsWithinAPage;
            EXPECT_GT(at(variable->getValueInfo()), here) << i;
            EXPECT_LT(at(variable->getValueInfo()), next) << i;
        }
    }
    // A variable with its value information and values takes a few hundred
    // bytes: only the steps onto a new page leave the sequence.
    EXPECT_GE(stepsWithinAPage, made.size() * 3 / 4);
}

// Blocks of every size are aligned as operator new aligns them (a double
// read off that stops a 32-bit ARM program) and do not overlap; a block
// larger than a page comes from malloc. Freed in any order, every page goes
// back but the one a scope leaves to the next.
TEST(XCVSBlockPool, BlocksOfEverySizeAreAlignedAndApart) {
    struct Block {
        void* address;
        size_t size;
    };
    std::vector<Block> blocks;
    const size_t pagesBefore = XCVSBlockPool::pagesInUse();
    {
        XCVSBlockPool::Scope scope;
        for (size_t size = 1; size <= 300; ++size)
            blocks.push_back({XCVSBlockPool::allocate(size), size});
        blocks.push_back({XCVSBlockPool::allocate(XCVSBlockPool::kPageBytes), XCVSBlockPool::kPageBytes});
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[i].address) % alignof(std::max_align_t))
            << blocks[i].size;
        std::memset(blocks[i].address, static_cast<int>(i & 0xFF), blocks[i].size);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const unsigned char* bytes = static_cast<const unsigned char*>(blocks[i].address);
        EXPECT_TRUE(std::all_of(bytes, bytes + blocks[i].size, [i](unsigned char b) {
            return b == (i & 0xFF);
        })) << blocks[i].size;
    }
    EXPECT_TRUE(XCVSBlockPool::isPooled(blocks.front().address));
    EXPECT_FALSE(XCVSBlockPool::isPooled(blocks.back().address));
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
    EXPECT_GE(XCVSBlockPool::pagesInUse(), pagesBefore + 10);
    for (const Block& block : blocks)
        XCVSBlockPool::release(block.address, block.size);
    EXPECT_LE(XCVSBlockPool::pagesInUse(), pagesBefore + 1);
}

// A scope within a scope has a pool of its own; the outer one goes on
// where it was, and blocks made after both are malloc's.
TEST(XCVSBlockPool, AnInnerScopeLeavesTheOuterSequenceWhole) {
    std::unique_ptr<XCVSValue> first, inner, second;
    {
        XCVSBlockPool::Scope outer;
        first.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        {
            XCVSBlockPool::Scope nested;
            inner.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        }
        second.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
    }
    std::unique_ptr<XCVSValue> after(createXCVSValue(XCVSValue::TypeDOUBLE));
    ASSERT_TRUE(XCVSBlockPool::isPooled(first.get()));
    ASSERT_TRUE(XCVSBlockPool::isPooled(inner.get()));
    ASSERT_TRUE(XCVSBlockPool::isPooled(second.get()));
    EXPECT_FALSE(XCVSBlockPool::isPooled(after.get()));
    EXPECT_GT(at(second.get()), at(first.get()));
    EXPECT_LT(at(second.get()) - at(first.get()), 64);
    EXPECT_FALSE(at(inner.get()) > at(first.get()) && at(inner.get()) < at(second.get()));
}

// A block freed within its scope, on the scope's thread, serves the next
// block of the same room there (a driver's configuration drops the
// variables its constructor made and makes them anew); one freed elsewhere
// or after the scope does not.
TEST(XCVSBlockPool, ABlockFreedWithinItsScopeServesAgain) {
    std::unique_ptr<XCVSValue> kept, again, other;
    {
        XCVSBlockPool::Scope scope;
        XCVSValue* dropped = createXCVSValue(XCVSValue::TypeDOUBLE);
        const char* where = at(dropped);
        delete dropped;
        again.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        EXPECT_EQ(where, at(again.get()));
        EXPECT_TRUE(again->setDouble(2.5));

        kept.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        const char* keptAt = at(kept.get());
        std::thread([&kept] { kept.reset(); }).join();
        other.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        EXPECT_NE(keptAt, at(other.get()));
    }
    double value = 0;
    EXPECT_EQ(2.5, again->getDouble(value));
}

// One thread's scopes pool at a time: a scope opened on another thread
// meanwhile makes its blocks with malloc, and so does a thread without one.
TEST(XCVSBlockPool, AScopeOnAnotherThreadMeanwhileDoesNotPool) {
    std::unique_ptr<XCVSValue> mine, theirs, bare;
    {
        XCVSBlockPool::Scope scope;
        mine.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        std::thread([&theirs, &bare] {
            bare.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
            XCVSBlockPool::Scope other;
            theirs.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
        }).join();
    }
    EXPECT_TRUE(XCVSBlockPool::isPooled(mine.get()));
    EXPECT_FALSE(XCVSBlockPool::isPooled(theirs.get()));
    EXPECT_FALSE(XCVSBlockPool::isPooled(bare.get()));
    // Once the scope has ended, another thread's scope pools.
    std::thread([&theirs] {
        XCVSBlockPool::Scope other;
        theirs.reset(createXCVSValue(XCVSValue::TypeDOUBLE));
    }).join();
    EXPECT_TRUE(XCVSBlockPool::isPooled(theirs.get()));
}

// Blocks may be freed on other threads while their scope still makes
// blocks from the same pages; the pages go when their last block does.
TEST(XCVSBlockPool, BlocksFreedOnAnotherThreadWhileTheScopeMakesMore) {
    std::vector<std::unique_ptr<XCVSVariable>> early, late;
    const size_t pagesBefore = XCVSBlockPool::pagesInUse();
    {
        XCVSBlockPool::Scope scope;
        for (uint32_t code = 0; code < 200; ++code)
            early.push_back(makeVariable(code));
        std::thread freeing([&early] { early.clear(); });
        for (uint32_t code = 0; code < 200; ++code)
            late.push_back(makeVariable(code));
        freeing.join();
    }
    for (const std::unique_ptr<XCVSVariable>& variable : late)
        EXPECT_TRUE(XCVSBlockPool::isPooled(variable.get()));
    std::thread([&late] { late.clear(); }).join();
    EXPECT_LE(XCVSBlockPool::pagesInUse(), pagesBefore + 1);
}

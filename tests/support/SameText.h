#pragma once

#include <string>

#include <gtest/gtest.h>

// A comparison of texts that may be whole files or answers. GoogleTest's
// own EXPECT_EQ over two strings of many lines builds a diff of their
// lines, whose cost grows with the product of their numbers of lines: a
// fault that changed every saved file made it take gigabytes. This one says
// only where the texts first differ (byte offset, and line and column of
// the first text, counted from 1) with a short excerpt of each around that
// place and both lengths, at a cost linear in the texts, whatever they hold
// (bytes that are not printable ASCII are shown as escapes).
//
//   EXPECT_SAME_TEXT(kept, d.root().read(file));
//   ASSERT_SAME_TEXT(golden, saved) << "more words";
::testing::AssertionResult sameTextFormat(const char* firstExpression, const char* secondExpression,
                                          const std::string& first, const std::string& second);

// The place where two texts first differ, in the words of sameTextFormat;
// empty when they are the same.
std::string firstTextDifference(const std::string& first, const std::string& second);

#define EXPECT_SAME_TEXT(first, second) EXPECT_PRED_FORMAT2(sameTextFormat, first, second)
#define ASSERT_SAME_TEXT(first, second) ASSERT_PRED_FORMAT2(sameTextFormat, first, second)

#pragma once

#include "foundation/sys/XCLogSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Routes warnings and worse to standard error while a test runs, and
// switches the log off again afterwards.
class WarningLogFixture : public ::testing::Test {
protected:
    void SetUp() override { initLogSystem(L"WARNING", L"CONSOLE", nullptr); }
    void TearDown() override { initLogSystem(L"NONE", L"", nullptr); }

    void startCapture() { ::testing::internal::CaptureStderr(); }
    // The lines written to standard error since startCapture.
    std::vector<std::string> capturedLines() {
        const std::string text = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        if (start < text.size())
            lines.push_back(text.substr(start));
        return lines;
    }
};

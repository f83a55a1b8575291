#pragma once

#include <string>
#include <vector>

// Runs a program with an argument vector (no shell), feeds it input on
// standard input and collects its standard output. Standard error is passed
// through. The program is killed when it has not finished after
// timeoutMs milliseconds. A program that cannot be started fails the running
// test, naming it (started is false then).
struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output;
};

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input = std::string(),
                         int timeoutMs = 90000);

#pragma once

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "engine/DaemonFixture.h"

// Configuration files of a daemon's root put in a form that cannot be used,
// and the check that they were left so.

// Puts a broken form in place of a configuration file of the root: a folder,
// or else the file's first half; returns that half (empty for a folder).
inline std::string breakFile(const DaemonFixture& d, const char* file, bool folder) {
    if (folder) {
        // The file may be absent: the folder takes its place either way.
        ::unlink(d.at(file).c_str());
        d.root().makeDirs(file);
        return std::string();
    }
    const std::string whole = d.root().read(file);
    EXPECT_FALSE(whole.empty()) << file;
    const std::string half = whole.substr(0, whole.size() / 2);
    d.root().write(file, half);
    return half;
}

// What a hand edit may leave after the root element of a configuration
// file that XML does not allow there: a second copy's tail, or a second
// element.
const char* const kTextAfterRoot = "\n</main> left over from an edit\n";
const char* const kSecondElementAfterRoot = "\n<main><commSystem/></main>\n";

// Puts the tail after the root element of a configuration file; returns the
// file's new text.
inline std::string appendAfterRoot(const DaemonFixture& d, const char* file,
                                   const char* tail = kTextAfterRoot) {
    const std::string text = d.root().read(file) + tail;
    d.root().write(file, text);
    return text;
}

// The file is still as breakFile left it.
inline void expectStillBroken(const DaemonFixture& d, const char* file, bool folder,
                              const std::string& broken) {
    if (folder) {
        EXPECT_TRUE(d.root().isDirectory(file)) << file;
    } else {
        EXPECT_EQ(d.root().read(file), broken) << file;
    }
}

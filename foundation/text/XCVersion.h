#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// A version number major.minor.revision with an optional suffix, as in
// "4.29.0" or "4.29.0-beta". Versions are compared field by field, most
// significant first, to decide whether an application document needs
// upgrading and whether the engine and the editor can exchange
// applications.
//
// Parsing writes into this object: a field the text does not give keeps
// its value. The comparing operations parse both texts into this same
// object one after the other, so a field missing from the second text
// takes the first text's value.
//
// Version texts are plain ASCII. Every operation that parses throws
// StdRuntimeException "Unexpected problem while converting wide char to
// multibyte!" for a text holding any other character; callers that parse
// text from outside (imported files, requests) catch it.
class XCVersion {
public:
    // 0.0.0 without suffix.
    XCVersion();
    XCVersion(const XCVersion& other);
    XCVersion& operator=(const XCVersion& other);
    virtual ~XCVersion();

    // Cuts the text into tokens at every "." and "-" (empty tokens are
    // skipped); the first three set major, minor and revision (decimal, as
    // far as digits go; beyond the 32-bit range they saturate), the fourth
    // replaces the suffix, further ones are ignored. A null text is empty.
    void parse(const wchar_t* text);

    // True when a is older than b (major, then minor, then revision).
    bool isOlder(const wchar_t* a, const wchar_t* b);
    // True when a and b have the same major.
    bool isSameMajor(const wchar_t* a, const wchar_t* b);

    // Compatibility of an engine and an editor version:
    //   1 equal; 2 only the revisions differ; 3 equal majors, the engine's
    //   minor smaller; 4 equal majors, the engine's minor greater;
    //   5 different majors.
    // It writes nothing: the services that take a lock or answer the
    // editor compare at every request, and their answers say the verdict.
    int compareVersions(const wchar_t* engine, const wchar_t* editor);
    // Where the compatibility is asked for its explanation: both versions
    // ("Version del motor:4.29.0", "Version del editor:4.30.1", a line
    // each) and the verdict as a message on standard error.
    void explainCompatibility(const wchar_t* engine, const wchar_t* editor);
    // Parses the text and writes its three numbers to standard output.
    void print(const wchar_t* text);

    int getMajor() const { return m_major; }
    int getMinor() const { return m_minor; }
    int getRevision() const { return m_revision; }
    // The suffix, or null when there is none.
    const char* getSuffix() const { return m_hasSuffix ? m_suffix.data() : nullptr; }

private:
    int32_t m_major;
    int32_t m_minor;
    int32_t m_revision;
    XCString m_suffix;
    bool m_hasSuffix;
};

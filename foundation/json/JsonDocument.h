#pragma once

#include "foundation/text/XCStringT.h"

#include <cstdint>
#include <string>

class JsonValue;

// A JSON document: one root value, the file it is loaded from and saved to,
// and a modified flag kept by its callers.
//
// The reader takes NUL-terminated UTF-8 text and is lenient in a few ways (a
// comma before the first element or member, literals recognised without
// looking at the character after them, numbers without digits after "-" or
// ".", unknown escapes standing for the escaped character, raw control
// characters in strings, text after the first value ignored). It refuses
// nesting deeper than MaxDepth arrays and objects.
class JsonDocument {
public:
    enum : int32_t { MaxDepth = 256 };

    JsonDocument();
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Deletes the root and clears the modified flag; the path stays.
    void clear();
    // For kind 5 or 6: clear, then an empty array or object as root. Any
    // other kind leaves the document unchanged.
    void reset(int32_t kind);

    JsonValue* getRoot() const { return m_root; }
    bool hasRoot() const { return m_root != nullptr; }

    const wchar_t* getPath() const { return m_path; }
    // A copy of the path; null keeps the empty path.
    void setPath(const wchar_t* path);

    void setModified(bool modified) { m_modified = modified; }
    bool isModified() const { return m_modified; }

    // Replaces the root by the value read from the text. On failure, or for
    // a null text, the document is left without root and the result is
    // false.
    bool parse(const char* text);
    // Appends the root's JSON text (nothing without root).
    void toString(XCString& out) const;

    // Clears the document, takes the path and reads the file.
    bool load(const wchar_t* path);
    // load, false as well where it throws (no memory for the file's text):
    // whether the file is there and reads as one JSON document.
    bool loadWhole(const wchar_t* path);
    // Reads and parses the file at the document's path. Leading bytes below
    // 32 and a UTF-8 byte-order mark are skipped; a file that is not UTF-8
    // text, anything but white space after the document (or a NUL byte
    // inside it) fails the read.
    bool readFile();
    // Where and why the last parse or read of a text failed, as "at line 3,
    // column 7: <why>" (lines and columns counted from 1, a column in
    // characters); empty when it did not fail in the text (no file, or a
    // success).
    const std::string& failure() const { return m_failure; }
    // Why the JSON file at the system path cannot be used, as a refusal
    // says it: "missing", "not a regular file", the system's reason when it
    // cannot be read, else "not a well-formed JSON document at line 3,
    // column 7: <why>"; empty when it reads as one JSON document.
    static std::string fileRefusal(const std::string& file);
    // Writes the root's JSON text to the path: into a temporary file beside
    // it, checked and synced, then renamed over the old file, so that the
    // old file stays whole when anything fails. Creates missing folders.
    // False without root or when anything fails; success clears modified.
    bool save();
    bool saveAs(const wchar_t* path);

private:
    static const char* skipSpaces(const char* p);
    // parse, giving where the root value ends (null on failure).
    const char* parseRoot(const char* text);
    const char* parseValue(JsonValue* value, const char* p, int32_t depth);
    const char* parseString(JsonValue* value, const char* p);
    static const char* parseNumber(JsonValue* value, const char* p);
    const char* parseArray(JsonValue* value, const char* p, int32_t depth);
    const char* parseObject(JsonValue* value, const char* p, int32_t depth);
    const char* parseContainer(JsonValue* value, const char* p, int32_t depth, bool object);
    // Keeps the first place a parse failed at (the innermost) and why;
    // null, for the caller to return.
    const char* failAt(const char* at, const char* why);
    // Turns the kept place into m_failure, counted in the text.
    void placeFailure(const char* text);

    JsonValue* m_root;
    wchar_t* m_path;
    bool m_modified;
    const char* m_failPlace = nullptr;
    const char* m_failWhy = nullptr;
    std::string m_failure;
};

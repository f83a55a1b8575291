/*
 * Reads a text configuration of braced groups into a tree, finds groups in it by path, and writes
 * the same layout line by line. Loading pulls tokens from the reader: the top level adds groups to
 * the root, and a recursive step fills each one up to its closing brace. A group owns its
 * subgroups and entries through raw pointers, so copies are deep, and a pointer got from a lookup
 * dies when its target is removed or cleared. The writer is driven by its caller, who pairs the
 * begin and end calls and closes the file to put it in place.
 */
#include "foundation/cfgfile/XCCfgFile.h"

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

const char kHeader[] = "ASCII\r\n";
// Five letters, CR and LF; the array itself is one byte longer because of its terminating zero.
const size_t kHeaderLength = 7;
// Deeper nesting is taken as a broken group rather than risking the stack.
const int kMaxGroupDepth = 256;
const size_t kFormatBufferUnits = 256;

// Comparing ranges directly keeps the result independent of the locale, and bytes from 0x80 up
// never count as identifier bytes.
bool isIdentifierByte(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

XCWString fromAscii(const std::string& text) {
    XCWString out;
    for (char c : text)
        out.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

// Formats a group path; false when it does not fit the buffer.
bool formatPath(XCWString& out, const wchar_t* format, va_list args) {
    if (!format)
        return false;
    wchar_t buffer[kFormatBufferUnits];
    // Unlike snprintf, vswprintf reports a result that does not fit as a negative number, not as
    // the length needed.
    const int n = std::vswprintf(buffer, kFormatBufferUnits, format, args);
    if (n < 0 || static_cast<size_t>(n) >= kFormatBufferUnits)
        return false;
    out = XCWString(buffer);
    return true;
}

} // namespace

// ---------------------------------------------------------------- XCEntry

XCCfgFile::XCEntry::XCEntry(const XCWString& key, const XCWString& value) : m_key(key), m_value(value) {}

// ---------------------------------------------------------------- XCGroup

XCCfgFile::XCGroup::XCGroup() {}

XCCfgFile::XCGroup::XCGroup(const XCWString& name) : m_name(name) {}

XCCfgFile::XCGroup::XCGroup(const XCGroup& other) : m_name(other.m_name) {
    // The destructor does not run for a constructor that throws, so the children copied so far are
    // deleted here.
    try {
        for (const XCEntry* e : other.m_entries)
            m_entries.push_back(new XCEntry(*e));
        for (const XCGroup* g : other.m_groups)
            m_groups.push_back(new XCGroup(*g));
    } catch (...) {
        clear();
        throw;
    }
}

XCCfgFile::XCGroup::~XCGroup() {
    XCGroup::clear();
}

XCCfgFile::XCGroup& XCCfgFile::XCGroup::assign(const XCGroup& other) {
    if (&other == this)
        return *this;
    // If this copy throws, the group is still as it was. After the swaps the copy holds the
    // emptied vectors, so its destructor deletes nothing.
    XCGroup copy(other);
    clear();
    m_name = copy.m_name;
    m_entries.swap(copy.m_entries);
    m_groups.swap(copy.m_groups);
    return *this;
}

// The name stays. Pointers that addGroup, findGroup or findEntry gave into this content dangle
// afterwards.
void XCCfgFile::XCGroup::clear() {
    for (XCGroup* g : m_groups)
        delete g;
    m_groups.clear();
    for (XCEntry* e : m_entries)
        delete e;
    m_entries.clear();
}

XCCfgFile::XCGroup* XCCfgFile::XCGroup::addGroup(const XCWString& name) {
    XCGroup* group = new XCGroup(name);
    try {
        m_groups.push_back(group);
    } catch (...) {
        delete group;
        throw;
    }
    // The group keeps ownership. The vector holds pointers, so this address stays valid when later
    // additions make it grow.
    return group;
}

void XCCfgFile::XCGroup::removeGroup(XCGroup* group) {
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        if (*it == group) {
            // Erasing invalidates the iterator, so the loop must not go on after it.
            m_groups.erase(it);
            delete group;
            return;
        }
    }
}

// Does not look for an existing key: duplicates are kept in order, and findEntry then serves the
// first.
void XCCfgFile::XCGroup::addEntry(const XCWString& key, const XCWString& value) {
    XCEntry* entry = new XCEntry(key, value);
    try {
        m_entries.push_back(entry);
    } catch (...) {
        delete entry;
        throw;
    }
}

XCCfgFile::XCEntry* XCCfgFile::XCGroup::findEntry(const XCWString& key) const {
    for (XCEntry* e : m_entries)
        if (e->getKey() == key)
            return e;
    return nullptr;
}

// The default stands in for a missing entry only; an entry with an empty value returns the empty
// value.
XCWString XCCfgFile::XCGroup::getValue(const XCWString& key, const XCWString& defaultValue) const {
    const XCEntry* e = findEntry(key);
    return e ? e->getValue() : defaultValue;
}

// When the key occurs more than once, the next entry with it becomes the one findEntry returns.
void XCCfgFile::XCGroup::removeEntry(const XCWString& key) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->getKey() == key) {
            XCEntry* e = *it;
            m_entries.erase(it);
            delete e;
            return;
        }
    }
}

XCCfgFile::XCGroup* XCCfgFile::XCGroup::findGroup(const XCWString& path) const {
    return findStep(path.data());
}

// Splits off one step, matches it among the direct subgroups and calls itself on the match with
// the rest. For device:id='2'/channel the scan stops at the equals sign, giving name device, key
// id, value 2 and rest channel.
XCCfgFile::XCGroup* XCCfgFile::XCGroup::findStep(const wchar_t* path) const {
    // The step runs to the first "/" unless an "=" comes before it.
    const wchar_t* end = path;
    while (*end && *end != L'/' && *end != L'=')
        ++end;

    XCWString name;
    XCWString key;
    XCWString value;
    bool qualified = false;
    const wchar_t* rest = nullptr; // what follows the step's "/", if any
    if (*end == L'=') {
        const wchar_t* colon = path;
        while (colon < end && *colon != L':')
            ++colon;
        // A condition needs both the colon and an opening quote. Reading end[1] is within the
        // string, since *end is the equals sign and not the terminator.
        if (colon == end || end[1] != L'\'')
            return nullptr;
        const wchar_t* valueStart = end + 2;
        // The value runs to its closing quote, not to a slash, so a:b='x/y' is one step with the
        // value x/y. There is no escape, so a value that contains a single quote cannot be
        // matched.
        const wchar_t* valueEnd = std::wcschr(valueStart, L'\'');
        if (!valueEnd || (valueEnd[1] != 0 && valueEnd[1] != L'/'))
            return nullptr;
        name.assignChars(path, static_cast<int32_t>(colon - path));
        key.assignChars(colon + 1, static_cast<int32_t>(end - colon - 1));
        value.assignChars(valueStart, static_cast<int32_t>(valueEnd - valueStart));
        qualified = true;
        if (valueEnd[1] == L'/')
            rest = valueEnd + 2;
    } else {
        name.assignChars(path, static_cast<int32_t>(end - path));
        // A trailing slash makes rest an empty string, not null: device/ looks inside device for a
        // subgroup with an empty name.
        if (*end == L'/')
            rest = end + 1;
    }

    for (XCGroup* g : m_groups) {
        if (std::wcscmp(g->m_name.data(), name.data()) != 0)
            continue;
        if (qualified) {
            const XCEntry* e = g->findEntry(key);
            if (std::wcscmp(e ? e->getValue().data() : L"", value.data()) != 0)
                continue;
        }
        // The first match is final. With two groups a of which only the second holds b, the path
        // a/b gives null.
        return rest ? g->findStep(rest) : g;
    }
    return nullptr;
}

// Arguments are formatted in before the path is split, so a slash or quote in an argument acts as
// path syntax.
XCCfgFile::XCGroup* XCCfgFile::XCGroup::findGroupFormat(const wchar_t* format, ...) const {
    va_list args;
    va_start(args, format);
    XCWString path;
    const bool ok = formatPath(path, format, args);
    va_end(args);
    return ok ? findGroup(path) : nullptr;
}

// ---------------------------------------------------------------- XCReader

XCCfgFile::XCReader::XCReader() : m_file(nullptr), m_type(TokenNone) {}

XCCfgFile::XCReader::~XCReader() {
    close();
}

// May be called repeatedly, as the null pointer marks the closed state; open() and the destructor
// rely on this.
void XCCfgFile::XCReader::close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool XCCfgFile::XCReader::open(const XCWString& path) {
    close();
    m_type = TokenNone;
    // Binary mode keeps CR LF as it is for the header comparison; the e asks for close-on-exec.
    m_file = fopenW(path, L"rbe");
    if (!m_file)
        return false;
    char header[kHeaderLength];
    // A file shorter than seven bytes fails the count test first, so memcmp never sees unfilled
    // bytes.
    if (std::fread(header, 1, kHeaderLength, m_file) != kHeaderLength ||
        std::memcmp(header, kHeader, kHeaderLength) != 0) {
        close();
        return false;
    }
    return true;
}

// Called just after the equals sign; skips to the opening quote, then gathers bytes up to the
// closing one. The conversion waits for the whole value because a UTF-8 character can span several
// bytes. At the end of the file m_value keeps its earlier content.
bool XCCfgFile::XCReader::readValue() {
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::getc(m_file)) != '"')
        if (c == EOF)
            return false;
    std::string bytes;
    for (;;) {
        c = std::getc(m_file);
        if (c == EOF)
            return false;
        if (c == '"')
            break;
        // Both characters of the pair are consumed: in\/out gives in/out, while a/b gives just a.
        if (c == '\\' || c == '/') {
            const int next = std::getc(m_file);
            if (next == EOF)
                return false;
            if (next == '"' || next == '/' || next == '\\')
                bytes.push_back(static_cast<char>(next));
            else if (next == 'n')
                bytes.push_back('\n');
            else if (next == 'r')
                bytes.push_back('\r');
            continue;
        }
        // getc returns bytes as 0 to 255, so UTF-8 bytes from 0x80 up pass this test.
        if (c < 0x20 || c == 0x7F)
            continue;
        bytes.push_back(static_cast<char>(c));
    }
    utf8ToWideN(m_value, bytes.data(), static_cast<int32_t>(bytes.size()));
    return true;
}

// Identifier bytes gather across skipped characters, so "my key=" gives the key mykey. Those still
// pending at a closing brace or at the end of the file are lost with the local string.
XCCfgFile::XCReader::TokenType XCCfgFile::XCReader::readToken() {
    m_type = TokenNone;
    if (!m_file)
        return m_type;
    std::string identifier;
    for (;;) {
        const int c = std::getc(m_file);
        if (c == EOF)
            return m_type = TokenNone;
        if (c == '=') {
            // The value is read even when no key came before it; otherwise braces inside the
            // quotes would be taken as tokens.
            if (!readValue())
                return m_type = TokenError;
            if (identifier.empty())
                continue; // an entry without a key is dropped
            m_key = fromAscii(identifier);
            return m_type = TokenEntry;
        }
        if (c == '{') {
            if (identifier.empty())
                return m_type = TokenError;
            m_groupName = fromAscii(identifier);
            return m_type = TokenGroupStart;
        }
        if (c == '}')
            return m_type = TokenGroupEnd;
        if (isIdentifierByte(c))
            identifier.push_back(static_cast<char>(c));
    }
}

// ---------------------------------------------------------------- XCWriter

XCCfgFile::XCWriter::XCWriter() : m_indent(0), m_ok(false) {}

// The result of this close is lost, so a caller who must know whether the file was replaced calls
// close() itself.
XCCfgFile::XCWriter::~XCWriter() {
    if (m_file.isOpen())
        close();
}

bool XCCfgFile::XCWriter::open(const XCWString& path) {
    m_indent = 0;
    m_ok = false;
    std::string host;
    if (!widePathToHost(path, host))
        return false;
    if (!m_file.open(host, 0644)) {
        // Folders are created only after a first attempt failed, and the second attempt must
        // follow their creation.
        if (!createParentDirectories(path) || !m_file.open(host, 0644))
            return false;
    }
    m_ok = m_file.write(kHeader, kHeaderLength);
    return m_ok;
}

// Only ever clears the flag, so one failed write shows in isOk() until the next open().
void XCCfgFile::XCWriter::writeBytes(const XCString& bytes) {
    if (!m_file.write(bytes.data(), static_cast<size_t>(bytes.length())))
        m_ok = false;
}

// The text goes out as given, without escaping: a caller writing an entry must have escaped its
// value already. Null gives a line with the indentation alone.
void XCCfgFile::XCWriter::writeLine(const wchar_t* text) {
    XCWString line;
    for (int32_t i = 0; i < m_indent; ++i)
        line += L"  ";
    line += text ? text : L"";
    line += L"\r\n";
    XCString bytes;
    wideToUtf8(bytes, line);
    writeBytes(bytes);
}

void XCCfgFile::XCWriter::beginGroup(const wchar_t* name) {
    writeLine(name);
    writeLine(L"{");
    ++m_indent;
}

void XCCfgFile::XCWriter::endGroup() {
    // Lowering the level before writing puts the brace under its opening one; the test keeps a
    // surplus call from making the level negative.
    if (m_indent > 0) {
        --m_indent;
    } else {
        m_ok = false;
    }
    writeLine(L"}");
}

// The outcome follows the file's own state and not m_ok, so this can return true while isOk() is
// false.
bool XCCfgFile::XCWriter::close() {
    if (!m_file.isOpen())
        return false;
    // A file whose every write succeeded replaces the old one, even when a
    // group was closed too often: its content is what the caller wrote.
    if (!m_file.isOk()) {
        m_file.abandon();
        m_ok = false;
        return false;
    }
    if (!m_file.commit()) {
        m_ok = false;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- XCCfgFile

XCCfgFile::XCCfgFile() : m_modified(false) {}

// The new object starts unmodified whatever the source's flag says, whereas assignment takes the
// flag over.
XCCfgFile::XCCfgFile(const XCCfgFile& other)
    : m_path(other.m_path), m_root(other.m_root), m_modified(false) {}

XCCfgFile& XCCfgFile::operator=(const XCCfgFile& other) {
    if (&other != this) {
        // The tree goes first because its copy can throw; path and flag then still have their old
        // values.
        m_root.assign(other.m_root);
        m_path = other.m_path;
        m_modified = other.m_modified;
    }
    return *this;
}

XCCfgFile::~XCCfgFile() {}

void XCCfgFile::clear(const XCWString& path) {
    m_modified = false;
    m_path = path;
    m_root.clear();
}

// Formats for itself because a variadic argument list cannot be handed on to another variadic
// function.
XCCfgFile::XCGroup* XCCfgFile::findGroupFormat(const wchar_t* format, ...) const {
    va_list args;
    va_start(args, format);
    XCWString path;
    const bool ok = formatPath(path, format, args);
    va_end(args);
    return ok ? m_root.findGroup(path) : nullptr;
}

bool XCCfgFile::readGroupContent(XCReader& reader, XCGroup& group, int depth) {
    // Groups directly below the root have depth 1, so depth 256 is still read and a group at 257
    // is dropped by its parent.
    if (depth > kMaxGroupDepth)
        return false;
    for (;;) {
        switch (reader.readToken()) {
        // Here the end of the file means a missing closing brace. Each open level meets it in
        // turn, so a file cut off inside a/b loses the whole of a.
        case XCReader::TokenNone:
        case XCReader::TokenError:
            return false;
        case XCReader::TokenGroupEnd:
            return true;
        case XCReader::TokenEntry:
            group.addEntry(reader.getKey(), reader.getValue());
            break;
        case XCReader::TokenGroupStart: {
            // Attached before it is read, so the tree already owns it if reading throws.
            XCGroup* sub = group.addGroup(reader.getGroupName());
            if (!readGroupContent(reader, *sub, depth + 1))
                group.removeGroup(sub);
            break;
        }
        }
    }
}

bool XCCfgFile::load(const XCWString& path) {
    // The old tree goes before the file is opened, so a failed open leaves an empty tree with the
    // new path.
    clear(path);
    XCReader reader;
    if (!reader.open(path))
        return false;
    for (;;) {
        switch (reader.readToken()) {
        // At the top level the end of the file is the normal finish; a file with just the header
        // loads as an empty tree.
        case XCReader::TokenNone:
            return true;
        case XCReader::TokenError:
            return false;
        case XCReader::TokenGroupStart: {
            XCGroup* group = m_root.addGroup(reader.getGroupName());
            if (!readGroupContent(reader, *group, 1))
                m_root.removeGroup(group);
            break;
        }
        case XCReader::TokenEntry:
        case XCReader::TokenGroupEnd:
            break;
        }
    }
}

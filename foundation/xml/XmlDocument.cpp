#include "foundation/xml/XmlDocument.h"

#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// A copy of a path argument that may point into the document's own fields,
// keeping the difference between null and empty.
class PathArgument {
public:
    explicit PathArgument(const wchar_t* path) : m_null(path == nullptr), m_text(path ? path : L"") {}
    const wchar_t* get() const { return m_null ? nullptr : m_text.c_str(); }

private:
    bool m_null;
    std::wstring m_text;
};

wchar_t* copyPath(const wchar_t* path) {
    if (!path)
        return nullptr;
    wchar_t* copy = wcsdup(path);
    if (!copy)
        throw std::bad_alloc();
    return copy;
}

// The host form of a system path: its UTF-8 bytes with the host root in
// front. Empty when the path cannot name a file (a zero unit inside).
std::string hostPath(const wchar_t* path) {
    std::string out;
    if (!widePathToHost(XCWString(path), out))
        out.clear();
    return out;
}

// Reads the whole regular file at path.
bool readWholeFile(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    content.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd, &content[done], content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    content.resize(done);
    ::close(fd);
    return true;
}

// Replaces the file at the system path by the text, atomically (see
// XCAtomicFile): on any failure the old file stays as it was. Missing parent
// directories are created.
thread_local XCWString t_saveFailure;

// A save that fails is named once (what, which file, why) until a save of
// the same file succeeds, which is named too.
bool replaceFile(const wchar_t* path, const XCString& text) {
    const std::string target = hostPath(path);
    errno = 0;
    XCAtomicFile file;
    const bool saved = !target.empty() && createParentDirectories(XCWString(path)) &&
                       file.open(target, 0644) &&
                       file.write(text.data(), static_cast<size_t>(text.length())) && file.commit();
    const int error = errno;
    XCWString cause(L"save\t");
    cause.append(path);
    cause.append(L"\t");
    if (saved) {
        XCWString line(L"Configuration saved again: ");
        line.append(path);
        endDataStops(cause, line);
        return true;
    }
    const XCWString reason = systemErrorText(error);
    t_saveFailure = XCWString(path);
    t_saveFailure.append(L": ");
    t_saveFailure.append(reason);
    XCWString line(L"Configuration not saved: ");
    line.append(t_saveFailure);
    line.append(L"; the file keeps what it held before the change");
    // Another reason (full, then read-only) is another cause.
    cause.append(reason);
    raiseDataStop(cause, XCWString(), line);
    return false;
}

bool isSet(const wchar_t* path) {
    return path && *path;
}

// One start tag, split into its parts.
struct StartTag {
    const char* name; // the name's bytes in the text
    size_t nameLength;
    const char* attributes; // the attribute text's bytes
    size_t attributesLength;
    bool selfClosing;
};

// Reads the start tag at cursor (on "<") up to the next ">" and moves the
// cursor behind it. The name ends at the first space; a final "/" makes the
// element self-closing.
bool readStartTag(const char*& cursor, StartTag& tag) {
    const char* begin = cursor + 1;
    const char* close = std::strchr(begin, '>');
    if (!close)
        return false;
    size_t length = static_cast<size_t>(close - begin);
    tag.selfClosing = length > 0 && begin[length - 1] == '/';
    if (tag.selfClosing)
        --length;
    const char* space = static_cast<const char*>(std::memchr(begin, ' ', length));
    tag.name = begin;
    if (space) {
        tag.nameLength = static_cast<size_t>(space - begin);
        tag.attributes = space + 1;
        tag.attributesLength = length - tag.nameLength - 1;
    } else {
        tag.nameLength = length;
        tag.attributes = begin + length;
        tag.attributesLength = 0;
    }
    // A name that is empty or holds "/" could not be written back and read
    // as the same element, so such a tag is refused.
    if (tag.nameLength == 0 || std::memchr(tag.name, '/', tag.nameLength) != nullptr)
        return false;
    cursor = close + 1;
    return true;
}

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A byte a comment or processing instruction may hold: every character but
// the control characters other than the blanks.
bool isXmlCharByte(char c) {
    return static_cast<unsigned char>(c) >= 0x20 || isXmlBlank(c);
}

// The first byte of a name, and each byte after it (UTF-8 bytes of other
// characters are taken as name characters).
bool isNameStartByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameByte(char c) {
    return isNameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The comment at cursor (on "<!--"): its text may not hold "--" and ends at
// "-->". Moves the cursor behind it; false when it is not one.
bool skipComment(const char*& cursor) {
    for (const char* p = cursor + 4; *p != '\0'; ++p) {
        if (p[0] == '-' && p[1] == '-') {
            if (p[2] != '>')
                return false;
            cursor = p + 3;
            return true;
        }
        if (!isXmlCharByte(*p))
            return false;
    }
    return false;
}

// The processing instruction at cursor (on "<?"): a target name that is not
// "xml" in any case (the declaration stands only at the start), then "?>"
// or white space and any text up to "?>". Moves the cursor behind it; false
// when it is not one.
bool skipProcessingInstruction(const char*& cursor) {
    const char* p = cursor + 2;
    if (!isNameStartByte(*p))
        return false;
    const char* name = p;
    while (isNameByte(*p))
        ++p;
    if (p - name == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l')
        return false;
    if (!(p[0] == '?' && p[1] == '>') && !isXmlBlank(*p))
        return false;
    for (; *p != '\0'; ++p) {
        if (p[0] == '?' && p[1] == '>') {
            cursor = p + 2;
            return true;
        }
        if (!isXmlCharByte(*p))
            return false;
    }
    return false;
}

// What may follow the root of a well-formed document: white space,
// comments and processing instructions. True when the text holds nothing
// else after the cursor; markup says whether it held a comment or an
// instruction.
bool onlyMiscAfterRoot(const char* cursor, bool& markup) {
    markup = false;
    for (;;) {
        while (isXmlBlank(*cursor))
            ++cursor;
        if (*cursor == '\0')
            return true;
        if (std::strncmp(cursor, "<!--", 4) == 0) {
            if (!skipComment(cursor))
                return false;
        } else if (cursor[0] == '<' && cursor[1] == '?') {
            if (!skipProcessingInstruction(cursor))
                return false;
        } else {
            return false;
        }
        markup = true;
    }
}

XCWString decodeEntities(const wchar_t* begin, const wchar_t* end) {
    XCWString decoded;
    unescapeXmlUnits(decoded, begin, static_cast<size_t>(end - begin));
    return decoded;
}

const wchar_t* findUnit(const wchar_t* begin, const wchar_t* end, wchar_t unit) {
    return std::find(begin, end, unit);
}

// The first double quote in [begin, end), or else the first apostrophe; end
// when there is neither.
const wchar_t* findQuote(const wchar_t* begin, const wchar_t* end) {
    const wchar_t* quote = findUnit(begin, end, L'"');
    return quote != end ? quote : findUnit(begin, end, L'\'');
}

} // namespace

// ---------------------------------------------------------------------------
// Model

XmlDocument::XmlDocument() : m_root(nullptr), m_path(nullptr), m_mirrorPath(nullptr), m_modified(false) {}

XmlDocument::XmlDocument(const XmlNode& node)
    : m_root(nullptr), m_path(nullptr), m_mirrorPath(nullptr), m_modified(false) {
    try {
        if (const XmlDocument* source = node.getDocument()) {
            setPath(source->getPath());
            setMirrorPath(source->getMirrorPath());
        }
        m_root = new XmlNode(this);
        m_root->copyFrom(node);
    } catch (...) {
        clear();
        std::free(m_path);
        std::free(m_mirrorPath);
        throw;
    }
}

XmlDocument::~XmlDocument() {
    clear();
    std::free(m_path);
    std::free(m_mirrorPath);
}

void XmlDocument::clear() {
    delete m_root;
    m_root = nullptr;
    m_names.clear();
    m_modified = false;
    m_textAfterRoot = false;
    m_afterRoot = XCString();
}

XmlNode* XmlDocument::createRoot(const wchar_t* name) {
    // The name may be one of the names about to be dropped.
    const XCWString copy(name ? name : L"");
    clear();
    m_root = new XmlNode(this, copy.data(), copy.length());
    return m_root;
}

XmlNode* XmlDocument::findNode(const wchar_t* path) {
    return m_root ? m_root->findNode(path) : nullptr;
}

const XmlNode* XmlDocument::findNode(const wchar_t* path) const {
    return m_root ? static_cast<const XmlNode*>(m_root)->findNode(path) : nullptr;
}

int XmlDocument::removeNode(const wchar_t* path) {
    return m_root ? m_root->removeNode(path) : 0;
}

void XmlDocument::getChildText(XCWString& out, const wchar_t* path, const wchar_t* defaultValue) const {
    if (m_root)
        m_root->getChildText(out, path, defaultValue);
    else
        out = XCWString(defaultValue ? defaultValue : L"");
}

void XmlDocument::setPath(const wchar_t* path) {
    wchar_t* copy = copyPath(path);
    std::free(m_path);
    m_path = copy;
}

void XmlDocument::setMirrorPath(const wchar_t* path) {
    wchar_t* copy = copyPath(path);
    std::free(m_mirrorPath);
    m_mirrorPath = copy;
}

const XCWString* XmlDocument::internName(const wchar_t* name, int32_t length) {
    XCWString key;
    key.assignChars(name, length);
    return &*m_names.insert(std::move(key)).first;
}

// ---------------------------------------------------------------------------
// Text

void XmlDocument::toString(XCString& out, bool declaration) const {
    out = declaration ? kDeclaration : "";
    if (m_root)
        m_root->writeTo(out);
}

bool XmlDocument::writeToFile(FILE* stream, bool declaration) const {
    XCString text;
    toString(text, declaration);
    if (!stream)
        return false;
    const size_t size = static_cast<size_t>(text.length());
    const bool written = std::fwrite(text.data(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

bool XmlDocument::parse(const char* text) {
    return parse(text, nullptr);
}

bool XmlDocument::parse(const char* text, const KeepElement* keep) {
    clear();
    if (!text)
        return false;
    const char* cursor = text;
    if (std::strncmp(cursor, "\xEF\xBB\xBF", 3) == 0)
        cursor += 3;
    if (cursor[0] == '<' && cursor[1] == '?') {
        const char* mark = std::strchr(cursor + 2, '?');
        if (!mark || mark[1] != '>')
            return false;
        cursor = mark + 2;
    }
    cursor = std::strchr(cursor, '<');
    if (!cursor)
        return false;
    if (!parseElement(cursor, keep)) {
        clear();
        return false;
    }
    bool markup = false;
    m_textAfterRoot = !onlyMiscAfterRoot(cursor, markup);
    // Comments and instructions after the root are kept as they stand, so
    // that a save writes them back behind the root.
    if (!m_textAfterRoot && markup)
        m_afterRoot.assignChars(cursor, static_cast<int32_t>(std::strlen(cursor)));
    return true;
}

// Parses the element at cursor into the root, with an explicit stack of the
// open elements, so the nesting depth costs no native stack. Nesting deeper
// than MaxDepth fails. On failure the partial tree is deleted. An element is
// linked to its parent once its end tag is read (siblings end in their
// order, so the order stays), which lets keep drop it before any other
// element is read.
bool XmlDocument::parseElement(const char*& cursor, const KeepElement* keep) {
    struct Open {
        XmlNode* node;
        const char* name; // the start tag's name bytes, for the end tag
        size_t nameLength;
        std::wstring text; // the decoded text runs so far
    };

    auto makeNode = [this](const StartTag& tag) {
        XCWString raw;
        utf8ToWideN(raw, tag.name, static_cast<int32_t>(tag.nameLength));
        const XCWString name = decodeEntities(raw.data(), raw.data() + raw.length());
        // Broken UTF-8 is dropped; a name that is left empty, that holds
        // nothing the writer can encode, or that decodes to a "/", a zero or
        // a blank (overlong forms) could not be written back as the same
        // element.
        XCString encoded;
        wideToUtf8(encoded, name);
        const size_t size = static_cast<size_t>(encoded.length());
        if (size == 0 || std::memchr(encoded.data(), '/', size) || std::memchr(encoded.data(), '\0', size) ||
            std::memchr(encoded.data(), ' ', size))
            return static_cast<XmlNode*>(nullptr);
        XmlNode* node = new XmlNode(this, name.data(), name.length());
        if (tag.attributesLength > 0) {
            XCWString attributes;
            utf8ToWideN(attributes, tag.attributes, static_cast<int32_t>(tag.attributesLength));
            parseAttributes(node, attributes);
        }
        return node;
    };

    StartTag tag;
    if (*cursor != '<' || !readStartTag(cursor, tag))
        return false;
    m_root = makeNode(tag);
    if (!m_root)
        return false;
    if (tag.selfClosing)
        return true;

    std::vector<Open> open;
    // A complete element joins its parent, or is deleted when keep says so.
    auto close = [&](XmlNode* parent, XmlNode* element, size_t depth) {
        if (keep == nullptr || (*keep)(*parent, *element, depth))
            parent->insertChild(element);
        else
            delete element;
    };
    auto step = [&]() {
        Open& current = open.back();
        if (*cursor == '\0')
            return false;
        if (cursor[0] == '<' && cursor[1] == '/') {
            if (std::strncmp(cursor + 2, current.name, current.nameLength) != 0 ||
                cursor[2 + current.nameLength] != '>')
                return false;
            cursor += 3 + current.nameLength;
            current.node->setText(
                decodeEntities(current.text.data(), current.text.data() + current.text.size()));
            XmlNode* done = current.node;
            open.pop_back();
            if (!open.empty())
                close(open.back().node, done, open.size() + 1);
        } else if (cursor[0] == '<') {
            if (open.size() >= MaxDepth || !readStartTag(cursor, tag))
                return false;
            XmlNode* child = makeNode(tag);
            if (!child)
                return false;
            if (tag.selfClosing)
                close(current.node, child, open.size() + 1);
            else
                open.push_back(Open{child, tag.name, tag.nameLength, std::wstring()});
        } else {
            const char* next = std::strchr(cursor, '<');
            if (!next)
                return false;
            XCWString run;
            utf8ToWideN(run, cursor, static_cast<int32_t>(next - cursor));
            current.text.append(run.data(), static_cast<size_t>(run.length()));
            cursor = next;
        }
        return true;
    };
    open.push_back(Open{m_root, tag.name, tag.nameLength, std::wstring()});
    while (!open.empty()) {
        if (!step()) {
            // The open elements below the root are not linked yet.
            for (size_t i = 1; i < open.size(); ++i)
                delete open[i].node;
            return false;
        }
    }
    return true;
}

// Reads name="value" pairs until the text runs out or no longer fits that
// form; what was read so far stays. Names and values are decoded.
void XmlDocument::parseAttributes(XmlNode* node, const XCWString& text) {
    const wchar_t* p = text.data();
    const wchar_t* end = p + text.length();
    for (;;) {
        while (p < end && std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        while (end > p && std::iswspace(static_cast<wint_t>(end[-1])))
            --end;
        const wchar_t* equals = findUnit(p, end, L'=');
        if (equals == end)
            return;
        const XCWString name = decodeEntities(p, equals);
        p = equals + 1;
        const wchar_t* open = findQuote(p, end);
        if (open == end || open != p)
            return;
        p = open + 1;
        const wchar_t* close = findQuote(p, end);
        if (close == end)
            return;
        const XCWString value = decodeEntities(p, close);
        p = close + 1;
        node->setAttribute(name.data(), value.data());
    }
}

// ---------------------------------------------------------------------------
// Files

bool XmlDocument::readFile() {
    if (!isSet(m_path))
        return false;
    std::string content;
    if (!readWholeFile(hostPath(m_path), content))
        return false;
    return parse(content.c_str());
}

bool XmlDocument::load(const wchar_t* path) {
    const PathArgument argument(path);
    clear();
    setPath(argument.get());
    return readFile();
}

bool XmlDocument::save() {
    if (!isSet(m_path))
        return false;
    XCString text;
    toString(text, true);
    text.append(m_afterRoot);
    if (!replaceFile(m_path, text))
        return false;
    m_modified = false;
    if (isSet(m_mirrorPath) && !replaceFile(m_mirrorPath, text))
        return false;
    return true;
}

XCWString XmlDocument::threadSaveFailure() {
    return t_saveFailure;
}

void XmlDocument::forgetSaveFailure() {
    t_saveFailure = XCWString();
}

bool XmlDocument::saveAs(const wchar_t* path) {
    setPath(path);
    return save();
}

bool XmlDocument::saveWithCopy(const wchar_t* path, const wchar_t* copyPath) {
    const PathArgument target(path);
    const PathArgument copy(copyPath);
    setPath(copy.get());
    const bool copySaved = save();
    setPath(target.get());
    const bool targetSaved = save();
    return copySaved && targetSaved;
}

bool XmlDocument::loadWithMirror(const wchar_t* path, const wchar_t* mirrorPath) {
    const PathArgument main(path);
    const PathArgument mirror(mirrorPath);
    setMirrorPath(mirror.get());
    if (load(main.get())) {
        if (!isSet(mirror.get()))
            return true;
        XmlDocument copy;
        if (!copy.load(mirror.get()) && copy.load(main.get()))
            copy.saveAs(mirror.get());
        return true;
    }
    if (load(mirror.get()) && saveAs(main.get()))
        return load(main.get());
    return false;
}

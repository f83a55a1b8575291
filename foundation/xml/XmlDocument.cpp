#include "foundation/xml/XmlDocument.h"

#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

// The library is built with its document type support (Debian's is), whose
// settings of the entity guard the header declares only under this name.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <set>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// A text a save would write but that does not read as XML again (a name a
// caller made that XML does not allow): the file is not replaced, so that
// the next start still reads it, and the save fails as any other, named.
bool refuseUnreadableText(const wchar_t* path, const XCString& failure) {
    t_saveFailure = XCWString(path);
    t_saveFailure.append(L": the text to write does not read as XML (");
    XCWString why;
    utf8ToWide(why, failure);
    t_saveFailure.append(why);
    t_saveFailure.append(L")");
    XCWString line(L"Configuration not saved: ");
    line.append(t_saveFailure);
    line.append(L"; the file keeps what it held before the change");
    XCWString cause(L"save\t");
    cause.append(path);
    cause.append(L"\tnot XML");
    raiseDataStop(cause, XCWString(), line);
    return false;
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
    m_parseFailure = XCString();
    m_pastBound = false;
    m_prolog = XCString();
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

void XmlDocument::toFileText(XCString& out) const {
    out = kDeclaration;
    out.append(m_prolog);
    if (m_root)
        m_root->writeWithMarkupTo(out);
    out.append(m_afterRoot);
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

// ---------------------------------------------------------------------------
// Reading

// Builds a document's tree from expat's events. The elements open on the
// way down are held on a stack of their own (so the nesting costs no native
// stack) and each is linked to its parent once its end tag is read
// (siblings end in their order, so the order stays), which lets keep drop
// it before any other element is read. Comments and instructions come
// through the default handler as they stood, in UTF-8: before the root they
// join the prolog, inside it they wait for the next start or end tag, after
// it they join afterRoot. The declaration, CDATA marks and the document
// type's own events have handlers that take nothing, so that the default
// handler sees no more than that; the document type itself (before the
// root) is kept as it stood, which also keeps its entity declarations. What
// the tree and the text around it hold is counted as it comes, against the
// read's bounds.
class XmlReader {
public:
    XmlReader(XmlDocument& document, const XmlDocument::KeepElement* keep,
              const XmlDocument::ReadBounds& bounds)
        : m_document(document), m_keep(keep), m_bounds(bounds), m_parser(XML_ParserCreate(nullptr)) {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser, this);
        if (!m_bounds.documentType)
            XML_SetStartDoctypeDeclHandler(m_parser, onDocumentType);
        // expat's own guard holds what it builds of an attribute value out
        // of entities before any handler sees it: past twice the bound
        // (what was read and what was added), a text may be no more than a
        // few times what was read of it.
        if (m_bounds.addedByEntities > 0) {
            XML_SetBillionLaughsAttackProtectionActivationThreshold(m_parser, 2 * m_bounds.addedByEntities);
            XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_parser, kMaxAmplification);
        }
        // Neither the external subset nor any parameter entity is read, and
        // no external entity handler is set: no file is ever opened.
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(m_parser, onStart, onEnd);
        XML_SetCharacterDataHandler(m_parser, onText);
        XML_SetXmlDeclHandler(m_parser, onDeclaration);
        XML_SetCdataSectionHandler(m_parser, onCdataMark, onCdataMark);
        XML_SetSkippedEntityHandler(m_parser, onSkippedEntity);
        XML_SetExternalEntityRefHandler(m_parser, onExternalEntity);
        // Entity references in the content are expanded, not handed over.
        XML_SetDefaultHandlerExpand(m_parser, onDefault);
    }
    ~XmlReader() {
        if (m_parser)
            XML_ParserFree(m_parser);
        for (size_t i = 1; i < m_open.size(); ++i)
            delete m_open[i].node;
        delete m_root;
    }
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Parses the n bytes at p, the last ones when last is set; false once
    // the text is refused. expat copies what it is given into a buffer of
    // its own, so the bytes go in pieces: its buffer holds a piece and the
    // token the piece ends in, not a second copy of the whole text. Pieces
    // that bring no event end inside a long token (a start tag of long
    // values, a long comment), which expat reads again from its start with
    // each piece: while that lasts each piece is a quarter of what the token
    // holds so far, so that it is read a few times over in all, not once per
    // piece, and expat's buffer holds little more than the token.
    bool feed(const char* p, size_t n, bool last) {
        size_t inToken = 0; // the bytes fed since the last piece that brought an event
        do {
            const size_t chunk = std::min(n, std::min(std::max(kFeedPiece, inToken / 4), kMaxChunk));
            n -= chunk;
            m_fed += chunk;
            const uint64_t events = m_events;
            if (XML_Parse(m_parser, p, static_cast<int>(chunk), last && n == 0) != XML_STATUS_OK)
                return fail();
            p += chunk;
            inToken = m_events == events ? inToken + chunk : 0;
        } while (n > 0);
        return true;
    }

    // Reads the open file to its end into expat's own buffer; false when the
    // text is refused or a read fails (no failure is told then).
    bool feedFile(int fd) {
        bool first = true;
        for (;;) {
            void* buffer = XML_GetBuffer(m_parser, kFileChunk);
            if (!buffer)
                return fail();
            const ssize_t n = ::read(fd, buffer, kFileChunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (first) {
                noteStart(static_cast<const char*>(buffer), static_cast<size_t>(n));
                first = false;
            }
            m_fed += static_cast<size_t>(n);
            if (XML_ParseBuffer(m_parser, static_cast<int>(n), n == 0) != XML_STATUS_OK)
                return fail();
            if (n == 0)
                return true;
        }
    }

    // Closes the elements still open, deepest first, as their end tags
    // would (a text cut short keeps what came of it).
    void closeOpen() {
        while (!m_open.empty() && !stopped())
            end();
    }

    // Hands the tree and what stood around it to the document. A document
    // read from another encoding is refused when what a save would write
    // in UTF-8 does not read again (expat takes a few characters in names
    // of an ISO-8859-1 text that it refuses in UTF-8), so that no save
    // writes a file the next start cannot read.
    bool finish() {
        // expat's buffer goes before the kept text is copied.
        XML_ParserFree(m_parser);
        m_parser = nullptr;
        m_document.m_root = m_root;
        m_root = nullptr;
        m_document.m_prolog = keptMarkup(m_prolog, m_prologHasMarkup);
        m_document.m_afterRoot = keptMarkup(m_after, m_afterHasMarkup);
        if (!m_otherEncoding)
            return true;
        XCString saved;
        m_document.toFileText(saved);
        XmlDocument check;
        if (check.parse(saved.data()))
            return true;
        const XCString failure = check.parseFailure();
        m_document.clear();
        m_document.m_parseFailure = XCString("the text as UTF-8, ");
        m_document.m_parseFailure.append(failure);
        return false;
    }

private:
    enum Stage { BeforeRoot, InRoot, AfterRoot };
    struct Open {
        XmlNode* node;
        // The UTF-8 text so far, in the pieces it was kept in, and its bytes.
        std::vector<std::string> text;
        size_t textBytes;
    };
    static constexpr size_t kMaxChunk = 1u << 30;
    // The pieces expat is fed from a text in memory, and the most a piece of
    // an element's text keeps room for.
    static constexpr size_t kFeedPiece = 64 * 1024;
    static constexpr size_t kTextPiece = 64 * 1024;
    static constexpr int kFileChunk = 64 * 1024;
    static constexpr float kMaxAmplification = 4.0f;

    static XmlReader& of(void* data) { return *static_cast<XmlReader*>(data); }

    // Runs a step of a handler; what it throws ends the parse and is thrown
    // again by fail, so that no exception crosses expat's C frames.
    template <typename Step> void guarded(Step step) {
        ++m_events;
        try {
            step();
        } catch (...) {
            m_exception = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    // Stops the parse at the event being handled, for the reason given.
    void refuse(const std::string& reason) {
        if (!m_ownReason.empty())
            return;
        m_ownReason = reason;
        m_ownLine = XML_GetCurrentLineNumber(m_parser);
        m_ownColumn = XML_GetCurrentColumnNumber(m_parser);
        XML_StopParser(m_parser, XML_FALSE);
    }

    bool fail() {
        if (m_exception)
            std::rethrow_exception(m_exception);
        const bool own = !m_ownReason.empty();
        const unsigned long line = own ? m_ownLine : XML_GetErrorLineNumber(m_parser);
        const unsigned long column = own ? m_ownColumn : XML_GetErrorColumnNumber(m_parser);
        const bool amplified = !own && XML_GetErrorCode(m_parser) == XML_ERROR_AMPLIFICATION_LIMIT_BREACH;
        const std::string reason = own         ? m_ownReason
                                   : amplified ? entityWords()
                                               : XML_ErrorString(XML_GetErrorCode(m_parser));
        m_document.m_pastBound = m_pastBound || amplified;
        const std::string text =
            "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": " + reason;
        m_document.m_parseFailure.assignChars(text.data(), static_cast<int32_t>(text.size()));
        return false;
    }

    // The pieces joined, when they hold markup; the pieces are freed as they
    // are copied (a long comment costs its size once more at most).
    static XCString keptMarkup(std::vector<std::string>& pieces, bool hasMarkup) {
        XCString kept;
        if (hasMarkup) {
            size_t size = 0;
            for (const std::string& piece : pieces)
                size += piece.size();
            std::string joined;
            joined.reserve(size);
            for (std::string& piece : pieces) {
                joined += piece;
                std::string().swap(piece);
            }
            kept.assignChars(joined.data(), static_cast<int32_t>(joined.size()));
        }
        std::vector<std::string>().swap(pieces);
        return kept;
    }

    static XCWString wideOf(const char* p, size_t n) {
        XCWString out;
        utf8ToWideN(out, p, static_cast<int32_t>(n));
        return out;
    }

    // The text of the pieces as a node holds it: one buffer of exactly its
    // length, made once (a node's text or value takes it as it is).
    static XCWString nodeTextOf(const Utf8Piece* pieces, size_t count) {
        XCWString out;
        utf8PiecesToWide(out, pieces, count);
        return out;
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        XmlReader& reader = of(data);
        reader.guarded([&] { reader.start(name, attributes); });
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) {
        XmlReader& reader = of(data);
        reader.guarded([&] { reader.end(); });
    }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        XmlReader& reader = of(data);
        reader.guarded([&] { reader.addText(text, static_cast<size_t>(length)); });
    }
    static void XMLCALL onDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        of(data).refuseAtBound("a document type, which this text may not declare");
    }
    static void XMLCALL onDefault(void* data, const XML_Char* text, int length) {
        XmlReader& reader = of(data);
        reader.guarded([&] { reader.markup(text, static_cast<size_t>(length)); });
    }
    static void XMLCALL onDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
        if (encoding != nullptr && !isUtf8Name(encoding))
            of(data).m_otherEncoding = true;
    }
    static bool isUtf8Name(const char* encoding) {
        return (encoding[0] | 0x20) == 'u' && (encoding[1] | 0x20) == 't' && (encoding[2] | 0x20) == 'f' &&
               std::strcmp(encoding + 3, "-8") == 0;
    }
    static void XMLCALL onCdataMark(void*) {}
    // An entity the document does not declare itself is never looked for
    // elsewhere, and one it declares as a file is never read: either would
    // leave a hole in the text, so the document is refused.
    static void XMLCALL onSkippedEntity(void* data, const XML_Char*, int) {
        of(data).refuse("undefined entity");
    }
    static int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
        of(XML_GetUserData(parser)).refuse("external entity, which is never read");
        return XML_STATUS_ERROR;
    }

    // The size in words: "4 MiB", "64 KiB" or a number of bytes.
    static std::string sizeWords(size_t bytes) {
        if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
            return std::to_string(bytes >> 20) + " MiB";
        if (bytes >= 1024 && bytes % 1024 == 0)
            return std::to_string(bytes >> 10) + " KiB";
        return std::to_string(bytes) + " bytes";
    }
    std::string entityWords() const {
        return "entity references add more than " + sizeWords(m_bounds.addedByEntities) + " of text";
    }
    void refuseAtBound(const std::string& reason) {
        if (m_ownReason.empty())
            m_pastBound = true;
        refuse(reason);
    }
    bool stopped() const { return !m_ownReason.empty(); }

    // Counts what the tree takes on (held) and the bytes of names, values,
    // texts and markup it was given (content); false once a bound is
    // passed, the parse then stopped. Without entities the content stands
    // within the bytes read (twice them from another encoding, whose
    // characters may take more bytes in UTF-8): what passes that, entity
    // references added.
    bool take(size_t held, size_t content) {
        m_held += held;
        m_content += content;
        const size_t read = m_otherEncoding ? 2 * m_fed : m_fed;
        if (m_bounds.addedByEntities > 0 && m_content > read && m_content - read > m_bounds.addedByEntities) {
            refuseAtBound(entityWords());
            return false;
        }
        if (m_bounds.held > 0 && m_held > m_bounds.held) {
            refuseAtBound("a document that holds more than " + sizeWords(m_bounds.held) + " once read");
            return false;
        }
        return true;
    }
    bool withinPiece(size_t length, const char* what) {
        if (m_bounds.piece == 0 || length <= m_bounds.piece)
            return true;
        refuseAtBound(std::string(what) + " longer than " + sizeWords(m_bounds.piece));
        return false;
    }

    // A piece of an element's text, kept as it came: the pieces join the
    // last one kept while it has room, else a new one of room for as much
    // as is kept already (at most kTextPiece), so that a long text is never
    // copied to grow, and a short one takes no more than twice its bytes.
    void addText(const XML_Char* text, size_t length) {
        if (stopped())
            return;
        Open& open = m_open.back();
        if (!withinPiece(open.textBytes + length, "a text") || !take(4 * length, length))
            return;
        std::vector<std::string>& pieces = open.text;
        if (pieces.empty() || pieces.back().capacity() - pieces.back().size() < length) {
            pieces.emplace_back();
            if (open.textBytes > 0)
                pieces.back().reserve(std::max(length, std::min(open.textBytes, kTextPiece)));
        }
        pieces.back().append(text, length);
        open.textBytes += length;
    }

    void start(const XML_Char* name, const XML_Char** attributes) {
        if (stopped())
            return;
        if (m_open.size() >= XmlDocument::MaxDepth) {
            refuse("elements nested too deep");
            return;
        }
        size_t count = 0;
        size_t bytes = std::strlen(name);
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            const size_t value = std::strlen(a[1]);
            if (!withinPiece(value, "an attribute value"))
                return;
            bytes += std::strlen(a[0]) + value;
            ++count;
        }
        if (m_bounds.attributes > 0 && count > m_bounds.attributes) {
            refuseAtBound("an element with more than " + std::to_string(m_bounds.attributes) + " attributes");
            return;
        }
        if (!take(XmlDocument::kHeldPerNode * (count + 1) + 4 * bytes, bytes))
            return;
        if (!writableName(name)) {
            refuse("a name a UTF-8 file cannot hold");
            return;
        }
        const XCWString wideName = wideOf(name, std::strlen(name));
        std::unique_ptr<XmlNode> node(new XmlNode(&m_document, wideName.data(), wideName.length()));
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            if (!writableName(a[0])) {
                refuse("a name a UTF-8 file cannot hold");
                return;
            }
            const XCWString key = wideOf(a[0], std::strlen(a[0]));
            const Utf8Piece value{a[1], std::strlen(a[1])};
            node->setAttribute(key.data(), nodeTextOf(&value, 1));
        }
        node->appendMarkup(XmlNode::BeforeStart, m_pending);
        m_open.push_back(Open{node.get(), std::vector<std::string>(), 0});
        XmlNode* opened = node.release();
        if (m_stage == BeforeRoot) {
            m_root = opened;
            m_stage = InRoot;
        }
        m_pending.clear();
    }

    // Whether the name, read in the text's own encoding, reads as a name in
    // UTF-8 too, as the save writes it (each name beyond ASCII is asked
    // once).
    bool writableName(const char* name) {
        const size_t length = std::strlen(name);
        if (std::all_of(name, name + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return true;
        const std::string key(name, length);
        if (m_writableNames.count(key) != 0)
            return true;
        const std::string probe = "<" + key + "/>";
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (!parser)
            throw std::bad_alloc();
        const bool reads =
            XML_Parse(parser, probe.data(), static_cast<int>(probe.size()), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (reads)
            m_writableNames.insert(key);
        return reads;
    }

    void end() {
        if (stopped())
            return;
        Open& current = m_open.back();
        if (current.textBytes > 0) {
            std::vector<Utf8Piece> pieces;
            pieces.reserve(current.text.size());
            for (const std::string& piece : current.text)
                pieces.push_back(Utf8Piece{piece.data(), piece.size()});
            XCWString text = nodeTextOf(pieces.data(), pieces.size());
            std::vector<std::string>().swap(current.text);
            current.node->setText(std::move(text));
        }
        current.node->appendMarkup(XmlNode::BeforeEnd, m_pending);
        m_pending.clear();
        const size_t depth = m_open.size();
        if (depth == 1) {
            m_open.pop_back();
            m_stage = AfterRoot;
            return;
        }
        XmlNode* parent = m_open[depth - 2].node;
        XmlNode* element = current.node;
        const bool kept = m_keep == nullptr || (*m_keep)(*parent, *element, depth);
        m_open.pop_back();
        if (kept)
            parent->insertChild(element);
        else
            delete element;
    }

    void markup(const XML_Char* text, size_t length) {
        if (stopped() || !withinPiece(length, "a comment or instruction") || !take(length, length))
            return;
        const bool blank = std::all_of(
            text, text + length, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        switch (m_stage) {
        case BeforeRoot:
            // The byte-order mark of a UTF-8 text is no part of the prolog.
            if (m_prolog.empty() && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
                text += 3;
                length -= 3;
            }
            m_prolog.emplace_back(text, length);
            m_prologHasMarkup = m_prologHasMarkup || !blank;
            break;
        case InRoot:
            m_pending.append(text, length);
            break;
        case AfterRoot:
            m_after.emplace_back(text, length);
            m_afterHasMarkup = m_afterHasMarkup || !blank;
            break;
        }
    }

    XmlDocument& m_document;
    const XmlDocument::KeepElement* m_keep;
    const XmlDocument::ReadBounds m_bounds;
    XML_Parser m_parser;
    size_t m_held = 0;
    size_t m_content = 0;
    size_t m_fed = 0;      // the bytes handed to expat so far
    uint64_t m_events = 0; // the handlers expat has called so far
    bool m_pastBound = false;
    Stage m_stage = BeforeRoot;
    std::vector<Open> m_open; // the root first, not linked yet
    XmlNode* m_root = nullptr;
    std::string m_pending;
    // What stood before and after the root, in the pieces expat gave (so
    // that a long comment is never copied to grow a string).
    std::vector<std::string> m_prolog;
    bool m_prologHasMarkup = false;
    std::vector<std::string> m_after;
    bool m_afterHasMarkup = false;
    std::string m_ownReason;
    unsigned long m_ownLine = 0;
    unsigned long m_ownColumn = 0;
    std::exception_ptr m_exception;
    bool m_otherEncoding = false;
    std::set<std::string> m_writableNames;

public:
    // Whether the bytes begin as a UTF-16 text does (a byte-order mark, or
    // "<" in two bytes), which declares no encoding to be told of.
    void noteStart(const char* p, size_t n) {
        if (n >= 2 && (static_cast<unsigned char>(p[0]) >= 0xFE || p[0] == '\0' || p[1] == '\0'))
            m_otherEncoding = true;
    }
};

const XmlDocument::ReadBounds XmlDocument::kTextBounds = {1u << 20, 0, 0, 0, true};
const XmlDocument::ReadBounds XmlDocument::kFileBounds = {1u << 20, 4u << 20, 4096, 256u << 20, true};

XmlDocument::ReadBounds XmlDocument::requestBodyBounds(size_t maxHeld) {
    return ReadBounds{1u << 20, 0, 0, maxHeld, false};
}

XmlDocument::PieceParse::PieceParse(XmlDocument& document, const KeepElement* keep) : m_reader(nullptr) {
    document.clear();
    m_reader = new XmlReader(document, keep, kTextBounds);
}

XmlDocument::PieceParse::~PieceParse() {
    delete m_reader;
}

bool XmlDocument::PieceParse::feed(const char* p, size_t n) {
    return m_reader->feed(p, n, false);
}

bool XmlDocument::PieceParse::end() {
    return m_reader->feed("", 0, true) && m_reader->finish();
}

bool XmlDocument::PieceParse::endCut() {
    m_reader->closeOpen();
    return m_reader->finish();
}

bool XmlDocument::parse(const char* text) {
    return parse(text, nullptr);
}

bool XmlDocument::parse(const char* text, const KeepElement* keep) {
    clear();
    if (!text)
        return false;
    XmlReader reader(*this, keep, kTextBounds);
    return reader.feed(text, std::strlen(text), true) && reader.finish();
}

bool XmlDocument::parse(const char* text, const ReadBounds& bounds) {
    clear();
    if (!text)
        return false;
    XmlReader reader(*this, nullptr, bounds);
    return reader.feed(text, std::strlen(text), true) && reader.finish();
}

// ---------------------------------------------------------------------------
// Files

bool XmlDocument::readFile() {
    if (!isSet(m_path))
        return false;
    clear();
    const std::string path = hostPath(m_path);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool read = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        try {
            XmlReader reader(*this, nullptr, kFileBounds);
            read = reader.feedFile(fd) && reader.finish();
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    ::close(fd);
    return read;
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
    toFileText(text);
    // Read back holding the root alone: a check, not a second tree. (A
    // document without root is written as its declaration, as always.)
    if (m_root) {
        const KeepElement none = [](const XmlNode&, const XmlNode&, size_t) { return false; };
        XmlDocument check;
        if (!check.parse(text.data(), &none))
            return refuseUnreadableText(m_path, check.parseFailure());
    }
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

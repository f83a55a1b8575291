#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>

#include "foundation/text/XCStringT.h"

class XmlNode;
class XmlReader;

// An XML document: the root element, the set of element names its nodes
// share (each name is stored once per document), the file it is loaded from
// and saved to, and an optional mirror file it is also saved to.
//
// Text form: UTF-8, one line, "<?xml version="1.0" encoding="UTF-8"
// standalone="yes"?>" then the root; an element is its start tag with the
// attributes in name order, its children, its text, its end tag. Names,
// attribute names and values and texts are escaped for the five XML
// characters.
//
// Reading is done by expat: every well-formed document is taken, in the
// encoding it declares (UTF-8 when it declares none; UTF-16 with its
// byte-order mark, ISO-8859-1 and US-ASCII as well), with comments and
// processing instructions anywhere, CDATA sections, character and
// predefined entity references and a document type whose internal subset
// declares entities (what their references add bounded, see ReadBounds).
// No external entity, document type or other file is ever read: a
// reference to an entity the document does not declare is refused. Text
// anywhere in an element, white space between its children included,
// becomes its one text. Anything that is not well-formed is refused with
// the line and column where it breaks (parseFailure), as is nesting deeper
// than `MaxDepth` elements.
//
// What the model holds no place for is kept as it stood, so that a save
// writes it back: the comments, instructions and document type before the
// root (prolog), those inside it (see XmlNode) and after it (afterRoot).
// The declaration is the writer's own; a save writes every text as UTF-8.
//
// Files are saved atomically: the text goes to a temporary file beside the
// target, which replaces the target only once every byte is written and
// synced. A failed save leaves the old file as it was.
class XmlDocument {
public:
    // Deepest element nesting the parser accepts (the root is level 1).
    enum { MaxDepth = 256 };

    XmlDocument();
    // A document with the node's document's paths, whose root is a deep copy
    // of node.
    explicit XmlDocument(const XmlNode& node);
    virtual ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Empties the name set, deletes the tree and clears the modified flag;
    // the paths stay. Every replacement of the tree (load, parse,
    // createRoot) goes through it, so a document that keeps something about
    // its nodes beside the tree drops it here.
    virtual void clear();
    // clear, then a new root called name.
    XmlNode* createRoot(const wchar_t* name);
    XmlNode* getRoot() { return m_root; }
    const XmlNode* getRoot() const { return m_root; }
    bool hasRoot() const { return m_root != nullptr; }

    // The root's lookups; the path starts below the root.
    XmlNode* findNode(const wchar_t* path);
    const XmlNode* findNode(const wchar_t* path) const;
    int removeNode(const wchar_t* path);
    void getChildText(XCWString& out, const wchar_t* path, const wchar_t* defaultValue) const;

    // Null when not set.
    const wchar_t* getPath() const { return m_path; }
    const wchar_t* getMirrorPath() const { return m_mirrorPath; }
    // Store a copy; null leaves no path.
    void setPath(const wchar_t* path);
    void setMirrorPath(const wchar_t* path);
    void setModified(bool modified) { m_modified = modified; }
    bool isModified() const { return m_modified; }

    // The document's single copy of the name (length units at name), added
    // on first use. It stays valid until the name set is emptied.
    const XCWString* internName(const wchar_t* name, int32_t length);

    // Replaces the content by the tree parsed from the NUL-terminated text
    // (in the encoding it declares, UTF-8 when none). On failure the
    // document is left without root and parseFailure says why.
    bool parse(const char* text);
    // Decides, as an element's end tag is read, whether it stays in its
    // parent (depth is the element's level, the root's being 1); an element
    // not kept is deleted at once, so a reader that needs only the first of
    // many children holds no more than those. The root is always kept.
    using KeepElement = std::function<bool(const XmlNode& parent, const XmlNode& element, size_t depth)>;
    // parse, keeping only the elements keep takes (and so their children).
    bool parse(const char* text, const KeepElement* keep);

    // What a read may hold; past any of these the text is refused at the
    // place the bound is passed, naming the bound (parseFailure). Zero
    // leaves a size unbounded. A tree's cost is counted as it is built: an
    // element or an attribute kHeldPerNode bytes, a text four bytes a byte
    // of its UTF-8, a comment or instruction its bytes.
    struct ReadBounds {
        // The bytes the references to a document's own entities add, in
        // all: a name or a description, not a whole document.
        size_t addedByEntities;
        // The bytes of one text, attribute value, comment or instruction.
        size_t piece;
        // The attributes of one element.
        size_t attributes;
        // What the tree holds.
        size_t held;
        // Whether the text may declare a document type.
        bool documentType;
    };
    static constexpr size_t kHeldPerNode = 128;
    // Every parsed text: entities add at most 1 MiB.
    static const ReadBounds kTextBounds;
    // Configuration files (readFile, load): what a site of thousands of
    // devices holds many times over, and a text, attribute value, comment
    // or instruction of at most 4 MiB, 4,096 attributes on an element,
    // 256 MiB of tree.
    static const ReadBounds kFileBounds;
    // A request body of length bytes: no document type (so no entity) and
    // a tree within maxHeld.
    static ReadBounds requestBodyBounds(size_t maxHeld);
    bool parse(const char* text, const ReadBounds& bounds);
    // A parse of a text that comes in pieces (an answer as it is read),
    // keeping what keep takes as parse does: the pieces in their order,
    // then end. A text cut short (its reader needed no more) ends with
    // endCut instead: the elements still open are closed where the text
    // stopped, each with what it holds so far.
    class PieceParse {
    public:
        PieceParse(XmlDocument& document, const KeepElement* keep);
        ~PieceParse();
        PieceParse(const PieceParse&) = delete;
        PieceParse& operator=(const PieceParse&) = delete;
        // False once the text is refused.
        bool feed(const char* p, size_t n);
        bool end();
        bool endCut();

    private:
        XmlReader* m_reader;
    };
    // Where and why the last parse or load found the text not well-formed,
    // "line L, column C: <reason>" (both counted from 1); empty when it
    // succeeded, or when a load could not read the file at all.
    const XCString& parseFailure() const { return m_parseFailure; }
    // Whether the last parse or load was refused past one of its bounds
    // (a well-formed text that holds more than the read takes).
    bool parsePassedABound() const { return m_pastBound; }
    // What the last parse found before the root (comments, instructions, a
    // document type, with the white space between them; empty when there
    // was only white space) and after it; save writes them around the root.
    // A copy of a document into another takes them along with the setters.
    const XCString& prolog() const { return m_prolog; }
    void setProlog(const XCString& text) { m_prolog = text; }
    const XCString& afterRoot() const { return m_afterRoot; }
    void setAfterRoot(const XCString& text) { m_afterRoot = text; }
    // Reads the file at the document's path and parses it.
    bool readFile();
    // clear, setPath, readFile.
    bool load(const wchar_t* path);
    // Writes the document as toFileText has it to its path and, when set,
    // to its mirror path. False when there is no
    // path or a file could not be written completely. A successful write of
    // the main file clears the modified flag. Missing parent directories
    // are created.
    virtual bool save();
    // setPath, then the (virtual) save.
    bool saveAs(const wchar_t* path);
    // What the calling thread's last failed save met, "<path>: <reason>"
    // (a request that saves answers it); empty when none failed since
    // forgetSaveFailure.
    static XCWString threadSaveFailure();
    static void forgetSaveFailure();
    // Saves under copyPath, then under path; the document keeps path. True
    // when both saves succeeded.
    bool saveWithCopy(const wchar_t* path, const wchar_t* copyPath);
    // Loads path, restoring a missing or unreadable copy at mirrorPath from
    // it, or path from the mirror when path cannot be loaded.
    bool loadWithMirror(const wchar_t* path, const wchar_t* mirrorPath);

    // The declaration when asked, then the root; the stream is flushed.
    // False when the stream reported an error.
    bool writeToFile(FILE* stream, bool declaration) const;
    void toString(XCString& out, bool declaration) const;
    // What save writes: the declaration, the prolog, the root with the
    // comments and instructions it keeps, then afterRoot.
    void toFileText(XCString& out) const;

private:
    friend class XmlReader;

    std::set<XCWString> m_names;
    XmlNode* m_root;
    wchar_t* m_path;
    wchar_t* m_mirrorPath;
    bool m_modified;
    XCString m_parseFailure;
    bool m_pastBound = false;
    XCString m_prolog;
    XCString m_afterRoot;
};

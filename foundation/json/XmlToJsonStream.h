#pragma once

#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/XCStringT.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class XmlNode;

// The JSON form of an XML document (the rules of xmlNodeToJson, written as
// JsonValue::writeTo writes them) made as the XML is produced, so that an
// answer of any length is converted in memory bounded by the largest
// element it must hold, not by the answer.
//
// The conversion writes the children of an element grouped by name, in
// name order, so in general nothing of an element can be written before it
// ends. A producer that knows its shape says so with `beginRun` just before
// a long run of children: from then on the converter writes as it reads.
// Until a run is announced the document is held and converted whole at
// `finish`, exactly as the tree conversion does (a document that is not
// well-formed then gives "{}").
//
// What it holds counts for the answer its thread serves (XCAnswerMemory):
// the text not yet converted and, while a held document is converted
// whole, the trees of that conversion (about kWholeConversionFactor times
// the held text). A conversion of kWholeConversionGate bytes or more first
// claims its room, the held text standing in it, in the budget of answers
// in flight (XCAnswerMemory::claimRoom: within the budget beside every
// answer's holding and within its user's share), waiting as long as the
// budget's judge lets it; without room the stream writes nothing of it and
// finish says so (wasRefused). An answer that claimed the conversion's
// room with what it built says so (setConversionClaimed), and takes none
// twice.
class XmlToJsonStream {
public:
    // Where the JSON text goes, a piece at a time.
    class Output {
    public:
        virtual ~Output() = default;
        virtual void writeJson(const char* text, size_t length) = 0;
    };

    explicit XmlToJsonStream(Output& output);
    ~XmlToJsonStream();
    XmlToJsonStream(const XmlToJsonStream&) = delete;
    XmlToJsonStream& operator=(const XmlToJsonStream&) = delete;

    // The next bytes of the XML document, cut anywhere.
    void feed(const char* bytes, size_t length);

    // Announced by the producer inside the element now open: its children
    // from here on are named `name` or sort after it (wcscmp order), and
    // each enclosing element gets no further child whose name sorts before
    // or equals that of its open child. `items` is the number of children
    // of that name the element has in all when the producer knows it, else
    // -1 (the first is then held until a second one shows whether the name
    // repeats). An announcement the converter cannot follow (inside an item
    // of another run whose count is not known, or out of the order of one
    // made before) is ignored: that part is then held, never converted
    // differently. A producer that breaks its announcement gets the
    // children in the order they came, and finish returns false.
    void beginRun(const char* name, int items = -1);

    // Where a producer that holds a whole tree may announce a run before
    // writing it (beginRun) so that the converter follows it: the element
    // with the longest last run of like children (two at least, none of
    // that name before them) whose path the converter can stream, each
    // element on it without text of its own, no earlier sibling of an
    // element on it of that element's name and every later one of a name
    // that sorts after it, so that the announcement holds. first is the
    // first child of the run (null: the tree has none), items its length.
    struct TreeRun {
        const XmlNode* first = nullptr;
        std::string name;
        int items = 0;
    };
    static TreeRun followableRun(const XmlNode& root);

    // Nothing of the document has begun: a tree written from here is the
    // whole document, so that a run its shape allows (followableRun) is
    // one nothing written after it can break.
    bool atDocumentStart() const;

    // Whether a run is being followed (the document is no longer held).
    bool isStreaming() const { return m_streaming; }

    // Ends the document: writes what is held. False when the document was
    // not well-formed or broke its announcement, or its conversion was
    // refused room.
    bool finish();
    // The last finish wrote nothing: the budget of answers in flight had no
    // room for the conversion of the held document.
    bool wasRefused() const { return m_refused; }
    // The answer this stream writes claimed the room of its whole
    // conversion already, beside what it builds (a status tree's JSON
    // form): finish counts the conversion in that claim and takes none.
    void setConversionClaimed(bool claimed) { m_conversionClaimed = claimed; }

    // The memory the whole conversion of a held document takes, per byte of
    // its text: its XML tree, its JSON tree and the JSON text together
    // (measured: 14.9 for a list of devices).
    static const int kWholeConversionFactor = 15;
    static const int64_t kWholeConversionGate = 1024 * 1024;

private:
    struct Frame;
    void takeMarkup(std::string_view markup);
    void startElement(std::string_view tag, bool selfClosing);
    void endElement();
    void closeStreamed(Frame& frame);
    void childDone(Frame& parent, const XCWString& name, const std::string& value);
    bool makeStreamed(size_t index);
    void flushBefore(Frame& frame, const XCWString& name);
    void flushGroups(Frame& frame);
    void writeMember(Frame& frame, const XCWString& name, const std::vector<std::string>& values);
    void openFrame(Frame& frame);
    void put(const std::string& text);
    void put(const char* text);
    // The document broke its announcement or is not well-formed.
    void fault(const char* what);
    void reset();

    Output& m_output;
    std::string m_pending; // bytes not yet cut into text and markup
    std::string m_raw;     // the held part of the document
    std::vector<Frame*> m_stack;
    bool m_streaming = false;
    bool m_faulted = false;
    bool m_rootDone = false;
    bool m_refused = false;
    bool m_conversionClaimed = false;
    XCAnswerMemory::Hold m_held;
    // Counts the text held now.
    void countHeld();
};

#include "foundation/json/XmlToJsonStream.h"

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <set>

// One open element. A held one lies in the held text from `start`; a
// streamed one has had its name (and "{" once it shows a child) written,
// keeps its attributes for its end and its complete children, as JSON
// values, until their group's turn.
struct XmlToJsonStream::Frame {
    std::string utf8Name;
    // The name as the tree conversion reads it, made when first asked (most
    // elements lie inside a child that is converted whole and never need it).
    const XCWString& name() {
        if (!wideMade) {
            utf8ToWide(wide, XCString(utf8Name.c_str()));
            wideMade = true;
        }
        return wide;
    }
    XCWString wide;
    bool wideMade = false;
    size_t start = 0;
    bool streamed = false;
    bool opened = false;
    // Its start tag and text while no child came: an element without
    // children is the string of its text.
    std::string leafRaw;
    int members = 0;
    std::vector<std::string> attributes;
    std::map<XCWString, std::vector<std::string>, XmlNode::NameOrder> held;
    // The group being written: the open child's name, or the run's.
    XCWString current;
    bool run = false;
    int items = -1;
    int written = 0;
    bool arrayOpen = false;
    bool hasPending = false;
    std::string pending;
};

namespace {

std::string quotedName(const XCWString& name) {
    XCString text;
    JsonValue::appendQuoted(name.data(), text);
    text.appendChars(": ");
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

std::string jsonText(const JsonValue& value) {
    XCString text;
    value.writeTo(text);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

} // namespace

XmlToJsonStream::XmlToJsonStream(Output& output) : m_output(output) {}

XmlToJsonStream::~XmlToJsonStream() {
    for (Frame* frame : m_stack)
        delete frame;
}

void XmlToJsonStream::reset() {
    for (Frame* frame : m_stack)
        delete frame;
    m_stack.clear();
    // The held text's memory goes back with it.
    std::string().swap(m_pending);
    std::string().swap(m_raw);
    m_held.set(0);
    m_streaming = false;
    m_faulted = false;
    m_rootDone = false;
}

void XmlToJsonStream::put(const std::string& text) {
    if (!text.empty())
        m_output.writeJson(text.data(), text.size());
}

void XmlToJsonStream::put(const char* text) {
    m_output.writeJson(text, std::strlen(text));
}

void XmlToJsonStream::fault(const char*) {
    m_faulted = true;
}

void XmlToJsonStream::feed(const char* bytes, size_t length) {
    if (bytes == nullptr || length == 0)
        return;
    m_pending.append(bytes, length);
    size_t at = 0;
    while (at < m_pending.size()) {
        if (m_pending[at] != '<') {
            const size_t next = m_pending.find('<', at);
            const size_t end = next == std::string::npos ? m_pending.size() : next;
            const std::string_view text(m_pending.data() + at, end - at);
            if (m_stack.empty() || !m_stack.back()->streamed) {
                if (!m_streaming || !m_stack.empty())
                    m_raw += text;
            } else if (!m_stack.back()->opened) {
                m_stack.back()->leafRaw += text;
            }
            at = end;
            continue;
        }
        const size_t end = xmlMarkupEnd(m_pending, at);
        if (end == std::string::npos)
            break;
        takeMarkup(std::string_view(m_pending.data() + at, end - at));
        at = end;
    }
    m_pending.erase(0, at);
    countHeld();
}

void XmlToJsonStream::countHeld() {
    m_held.set(m_raw.capacity() + m_pending.capacity());
}

void XmlToJsonStream::takeMarkup(std::string_view markup) {
    if (markup[1] == '/') {
        if (m_stack.empty()) {
            if (!m_streaming)
                m_raw += markup;
            else
                fault("an end tag after the root");
            return;
        }
        if (!m_stack.back()->streamed)
            m_raw += markup;
        endElement();
        return;
    }
    if (markup[1] == '?' || markup[1] == '!') {
        // Neither an element nor its end: part of the text where it stands.
        if (m_stack.empty() || !m_stack.back()->streamed) {
            if (!m_streaming || !m_stack.empty())
                m_raw += markup;
        } else if (!m_stack.back()->opened) {
            m_stack.back()->leafRaw += markup;
        }
        return;
    }
    startElement(markup, markup.size() >= 3 && markup[markup.size() - 2] == '/');
}

void XmlToJsonStream::startElement(std::string_view tag, bool selfClosing) {
    if (m_streaming && m_stack.empty()) {
        fault("an element after the root");
        return;
    }
    Frame* frame = new Frame;
    size_t nameEnd = 1;
    while (nameEnd < tag.size() && tag[nameEnd] != '/' && tag[nameEnd] != '>' &&
           !std::isspace(static_cast<unsigned char>(tag[nameEnd])))
        ++nameEnd;
    frame->utf8Name.assign(tag.data() + 1, nameEnd - 1);
    if (!m_stack.empty() && m_stack.back()->streamed)
        openFrame(*m_stack.back());
    frame->start = m_raw.size();
    m_raw += tag;
    m_stack.push_back(frame);
    if (selfClosing)
        endElement();
}

namespace {

// A byte of the names the plain conversion takes: ASCII letters, digits,
// "_", ":", "." and "-" (no attributes, nothing that decodes).
bool isPlainNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-';
}

// A byte of the texts the plain conversion takes: printable ASCII, the tab
// and the new line (other bytes are decoded as UTF-8, a carriage return
// becomes a new line, by the tree conversion, which refuses the controls).
bool isPlainTextByte(unsigned char c) {
    return (c >= 0x20 && c < 0x80) || c == '\t' || c == '\n';
}

// Whether the "&" at p begins one of the five named entities (n bytes from
// p on); character references are left to the tree conversion.
bool beginsNamedEntity(const char* p, size_t n) {
    static const char* const kWords[] = {"&amp;", "&apos;", "&lt;", "&gt;", "&quot;"};
    for (const char* word : kWords) {
        const size_t length = std::strlen(word);
        if (n >= length && std::memcmp(p, word, length) == 0)
            return true;
    }
    return false;
}

// The text of a leaf as XML reads it: the five named entities decoded (the
// text holds no other "&").
void appendDecodedText(std::string& out, const char* p, size_t n) {
    static const struct {
        const char* word;
        size_t length;
        char character;
    } kEntities[] = {
        {"amp;", 4, '&'}, {"apos;", 5, '\''}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}};
    for (size_t i = 0; i < n;) {
        const char c = p[i++];
        if (c != '&') {
            out += c;
            continue;
        }
        bool decoded = false;
        for (const auto& entity : kEntities) {
            if (n - i >= entity.length && std::memcmp(p + i, entity.word, entity.length) == 0) {
                out += entity.character;
                i += entity.length;
                decoded = true;
                break;
            }
        }
        if (!decoded)
            out += c;
    }
}

// The JSON value of a whole element of the plainest form, written straight
// from its text with the rules of the tree conversion: elements with plain
// names and no attributes, text of ASCII bytes, no other markup. False for
// anything else (nothing is then written), which the tree conversion takes;
// the rows of tables and events are of this form, and skipping the tree
// for them is most of the time a JSON answer takes.
bool plainElementValue(const std::string& raw, std::string& value) {
    struct Child {
        size_t nameAt, nameLength;
        std::string value;
    };
    struct Open {
        size_t nameAt, nameLength;
        size_t textAt = 0, textLength = 0;
        std::vector<Child> children;
    };
    const char* text = raw.data();
    const size_t size = raw.size();
    std::vector<Open> open;
    size_t at = 0;
    // Writes the value of the innermost open element into `out`.
    auto closeValue = [&](Open& element, std::string& out) {
        out.clear();
        if (element.children.empty()) {
            std::string decoded;
            appendDecodedText(decoded, text + element.textAt, element.textLength);
            JsonValue::appendQuotedWellFormed(decoded.data(), decoded.size(), out);
            return;
        }
        auto& children = element.children;
        auto nameLess = [&](const Child& a, const Child& b) {
            const int order =
                std::memcmp(text + a.nameAt, text + b.nameAt, std::min(a.nameLength, b.nameLength));
            return order != 0 ? order < 0 : a.nameLength < b.nameLength;
        };
        std::stable_sort(children.begin(), children.end(), nameLess);
        out += '{';
        for (size_t i = 0; i < children.size();) {
            size_t j = i + 1;
            while (j < children.size() && !nameLess(children[i], children[j]))
                ++j;
            if (i > 0)
                out += ',';
            out += '"';
            out.append(text + children[i].nameAt, children[i].nameLength);
            out += "\": ";
            if (j - i > 1)
                out += '[';
            for (size_t k = i; k < j; ++k) {
                if (k > i)
                    out += ',';
                out += children[k].value;
            }
            if (j - i > 1)
                out += ']';
            i = j;
        }
        out += '}';
    };
    while (at < size) {
        if (text[at] != '<') {
            if (open.empty())
                return false;
            const size_t end = raw.find('<', at);
            if (end == std::string::npos)
                return false;
            for (size_t i = at; i < end; ++i)
                if (!isPlainTextByte(static_cast<unsigned char>(text[i])) ||
                    (text[i] == '&' && !beginsNamedEntity(text + i, end - i)))
                    return false;
            Open& current = open.back();
            if (current.children.empty() && current.textLength == 0) {
                current.textAt = at;
                current.textLength = end - at;
            }
            at = end;
            continue;
        }
        const bool endTag = at + 1 < size && text[at + 1] == '/';
        size_t nameAt = at + (endTag ? 2 : 1), i = nameAt;
        while (i < size && isPlainNameByte(static_cast<unsigned char>(text[i])))
            ++i;
        const size_t nameLength = i - nameAt;
        const bool selfClosing = !endTag && i + 1 < size && text[i] == '/' && text[i + 1] == '>';
        if (nameLength == 0 || (!selfClosing && (i >= size || text[i] != '>')))
            return false;
        at = i + (selfClosing ? 2 : 1);
        if (endTag) {
            if (open.empty() || open.back().nameLength != nameLength ||
                std::memcmp(text + open.back().nameAt, text + nameAt, nameLength) != 0)
                return false;
            std::string closed;
            closeValue(open.back(), closed);
            open.pop_back();
            if (open.empty()) {
                if (at != size)
                    return false;
                value.swap(closed);
                return true;
            }
            open.back().children.push_back(Child{nameAt, nameLength, std::move(closed)});
            continue;
        }
        if (open.size() >= 64)
            return false;
        if (selfClosing) {
            if (open.empty()) {
                if (at != size)
                    return false;
                value = "\"\"";
                return true;
            }
            open.back().children.push_back(Child{nameAt, nameLength, "\"\""});
            continue;
        }
        if (open.empty() && nameAt != 1)
            return false;
        Open element;
        element.nameAt = nameAt;
        element.nameLength = nameLength;
        open.push_back(std::move(element));
    }
    return false;
}

// The JSON value of one whole element (without its name), as the tree
// conversion writes it; false when it is not well-formed.
bool elementValue(const std::string& raw, std::string& value) {
    if (plainElementValue(raw, value))
        return true;
    XmlDocument document;
    if (!document.parse(raw.c_str()) || !document.hasRoot()) {
        value = "{}";
        return false;
    }
    JsonValue array(JsonValue::KindArray);
    xmlNodeToJson(document.getRoot(), array);
    value = jsonText(**array.childrenBegin());
    return true;
}

} // namespace

void XmlToJsonStream::endElement() {
    Frame* frame = m_stack.back();
    if (frame->streamed) {
        closeStreamed(*frame);
        return;
    }
    m_stack.pop_back();
    if (!m_stack.empty() && m_stack.back()->streamed) {
        std::string value;
        if (!elementValue(m_raw.substr(frame->start), value))
            fault("an element that is not well-formed");
        m_raw.resize(frame->start);
        childDone(*m_stack.back(), frame->name(), value);
    }
    delete frame;
}

void XmlToJsonStream::openFrame(Frame& frame) {
    if (frame.opened)
        return;
    frame.opened = true;
    frame.leafRaw.clear();
    put("{");
}

void XmlToJsonStream::writeMember(Frame& frame, const XCWString& name,
                                  const std::vector<std::string>& values) {
    openFrame(frame);
    std::string text = frame.members++ > 0 ? "," : "";
    text += quotedName(name);
    if (values.size() == 1) {
        text += values.front();
    } else {
        text += "[";
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += ",";
            text += values[i];
        }
        text += "]";
    }
    put(text);
}

void XmlToJsonStream::flushBefore(Frame& frame, const XCWString& name) {
    while (!frame.held.empty() && std::wcscmp(frame.held.begin()->first.data(), name.data()) < 0) {
        writeMember(frame, frame.held.begin()->first, frame.held.begin()->second);
        frame.held.erase(frame.held.begin());
    }
}

void XmlToJsonStream::flushGroups(Frame& frame) {
    for (const auto& group : frame.held)
        writeMember(frame, group.first, group.second);
    frame.held.clear();
}

void XmlToJsonStream::childDone(Frame& parent, const XCWString& name, const std::string& value) {
    if (!parent.current.isEmpty() && name == parent.current) {
        if (!parent.run || (parent.items == 1 && parent.written > 0)) {
            fault("a name repeated against the announcement");
            parent.held[name].push_back(value);
            return;
        }
        openFrame(parent);
        std::string text;
        if (parent.arrayOpen) {
            text = ",";
        } else if (parent.hasPending || parent.items >= 2) {
            text = parent.members++ > 0 ? "," : "";
            text += quotedName(name) + "[";
            parent.arrayOpen = true;
            if (parent.hasPending) {
                text += parent.pending + ",";
                parent.pending.clear();
                parent.hasPending = false;
                ++parent.written;
            }
        } else if (parent.items == 1) {
            text = parent.members++ > 0 ? "," : "";
            text += quotedName(name);
        } else {
            parent.pending = value;
            parent.hasPending = true;
            return;
        }
        text += value;
        ++parent.written;
        put(text);
        return;
    }
    if (!parent.current.isEmpty() && std::wcscmp(name.data(), parent.current.data()) < 0)
        fault("a child out of the announced order");
    parent.held[name].push_back(value);
}

void XmlToJsonStream::closeStreamed(Frame& frame) {
    if (!frame.opened && frame.held.empty() && !frame.hasPending && frame.written == 0) {
        std::string value;
        if (!elementValue(frame.leafRaw + "</" + frame.utf8Name + ">", value))
            fault("an element that is not well-formed");
        put(value);
    } else {
        openFrame(frame);
        if (frame.hasPending) {
            std::string text = frame.members++ > 0 ? "," : "";
            put(text + quotedName(frame.current) + frame.pending);
            frame.pending.clear();
            frame.hasPending = false;
        }
        if (frame.arrayOpen)
            put("]");
        flushGroups(frame);
        for (const std::string& attribute : frame.attributes)
            put((frame.members++ > 0 ? "," : "") + attribute);
        put("}");
    }
    m_stack.pop_back();
    if (m_stack.empty()) {
        put("}");
        m_rootDone = true;
    } else {
        Frame& parent = *m_stack.back();
        if (parent.run && parent.current == frame.name())
            ++parent.written;
    }
    delete &frame;
}

namespace {

// What a held element already holds: its attributes as members and its
// complete children as JSON values, read from its start tag and content so
// far.
struct HeldPart {
    std::vector<std::string> attributes;
    std::vector<std::pair<XCWString, std::string>> children;
};

bool readHeldPart(const std::string& raw, const std::string& name, HeldPart& part) {
    XmlDocument document;
    if (!document.parse((raw + "</" + name + ">").c_str()) || !document.hasRoot())
        return false;
    const XmlNode* root = document.getRoot();
    JsonValue attributes(JsonValue::KindObject);
    xmlAttributesToJson(*root, attributes);
    for (auto it = attributes.childrenBegin(); it != attributes.childrenEnd(); ++it)
        part.attributes.push_back(jsonText(**it));
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        JsonValue array(JsonValue::KindArray);
        xmlNodeToJson(child, array);
        part.children.emplace_back(child->getName(), jsonText(**array.childrenBegin()));
    }
    return true;
}

} // namespace

bool XmlToJsonStream::atDocumentStart() const {
    return m_stack.empty() && !m_rootDone && !m_streaming && m_pending.find('<') == std::string::npos &&
           m_raw.find('<') == std::string::npos;
}

XmlToJsonStream::TreeRun XmlToJsonStream::followableRun(const XmlNode& root) {
    const auto before = [](const XCWString& a, const XCWString& b) {
        return std::wcscmp(a.data(), b.data()) < 0;
    };
    TreeRun best;
    // Elements whose path the converter can stream, walked without
    // recursion.
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* element = pending.back();
        pending.pop_back();
        if (element->getText().length() > 0)
            continue;
        std::vector<const XmlNode*> children(element->childrenBegin(), element->childrenEnd());
        // The last run of like children, and whether that name comes before
        // it.
        size_t first = children.size();
        while (first > 0 && children[first - 1]->getName() == children.back()->getName())
            --first;
        const size_t items = children.size() - first;
        bool earlier = false;
        for (size_t i = 0; i < first && items > 0; ++i)
            earlier = earlier || children[i]->getName() == children.back()->getName();
        if (items >= 2 && !earlier && static_cast<int>(items) > best.items) {
            best.first = children[first];
            best.items = static_cast<int>(items);
        }
        // A child can be on the path of a run when no sibling before it has
        // its name and every sibling after it sorts after it: after the
        // least name of those after it.
        std::vector<const XCWString*> leastAfter(children.size(), nullptr);
        for (size_t i = children.size(); i-- > 1;) {
            const XCWString& name = children[i]->getName();
            leastAfter[i - 1] =
                leastAfter[i] == nullptr || before(name, *leastAfter[i]) ? &name : leastAfter[i];
        }
        std::set<XCWString, XmlNode::NameOrder> seen;
        for (size_t i = 0; i < children.size(); ++i) {
            const XCWString& name = children[i]->getName();
            if (seen.insert(name).second && (leastAfter[i] == nullptr || before(name, *leastAfter[i])))
                pending.push_back(children[i]);
        }
    }
    if (best.first != nullptr) {
        XCString name;
        wideToUtf8(name, best.first->getName());
        best.name.assign(name.data(), static_cast<size_t>(name.length()));
    }
    return best;
}

void XmlToJsonStream::beginRun(const char* name, int items) {
    if (name == nullptr || *name == '\0' || m_stack.empty() || m_rootDone)
        return;
    XCWString runName;
    utf8ToWide(runName, XCString(name));
    size_t first = 0;
    while (first < m_stack.size() && m_stack[first]->streamed)
        ++first;
    // Only an element whose own path is followed takes a run, once.
    if (first == m_stack.size())
        return;
    std::vector<HeldPart> parts(m_stack.size() - first);
    std::string lastPart;
    for (size_t i = first; i < m_stack.size(); ++i) {
        const size_t end = i + 1 < m_stack.size() ? m_stack[i + 1]->start : m_raw.size();
        lastPart = m_raw.substr(m_stack[i]->start, end - m_stack[i]->start);
        if (!readHeldPart(lastPart, m_stack[i]->utf8Name, parts[i - first]))
            return;
    }
    // Each element on the path must be able to take its child's place now.
    for (size_t i = first; i < m_stack.size(); ++i) {
        const XCWString& childName = i + 1 < m_stack.size() ? m_stack[i + 1]->name() : runName;
        if (i + 1 < m_stack.size())
            for (const auto& child : parts[i - first].children)
                if (child.first == childName)
                    return;
        if (i == first && first > 0) {
            const Frame& parent = *m_stack[first - 1];
            const XCWString& mine = m_stack[first]->name();
            const bool freshChild = parent.current.isEmpty() && parent.held.count(mine) == 0;
            const bool knownItem = parent.run && parent.current == mine &&
                                   (parent.arrayOpen || parent.hasPending || parent.items >= 2 ||
                                    (parent.items == 1 && parent.written == 0));
            if (!freshChild && !knownItem)
                return;
        }
    }
    m_streaming = true;
    for (size_t i = first; i < m_stack.size(); ++i) {
        Frame& frame = *m_stack[i];
        if (i == 0) {
            put("{" + quotedName(frame.name()));
        } else {
            Frame& parent = *m_stack[i - 1];
            if (parent.current.isEmpty()) {
                flushBefore(parent, frame.name());
                parent.current = frame.name();
                put((parent.members++ > 0 ? "," : "") + quotedName(frame.name()));
            } else if (parent.arrayOpen) {
                put(",");
            } else if (parent.hasPending || parent.items >= 2) {
                std::string text = parent.members++ > 0 ? "," : "";
                text += quotedName(frame.name()) + "[";
                if (parent.hasPending) {
                    text += parent.pending + ",";
                    parent.pending.clear();
                    parent.hasPending = false;
                    ++parent.written;
                }
                parent.arrayOpen = true;
                put(text);
            } else {
                put((parent.members++ > 0 ? "," : "") + quotedName(frame.name()));
            }
        }
        frame.streamed = true;
        HeldPart& part = parts[i - first];
        frame.attributes = part.attributes;
        for (const auto& child : part.children)
            frame.held[child.first].push_back(child.second);
        if (i + 1 < m_stack.size()) {
            openFrame(frame);
        } else {
            frame.leafRaw = lastPart;
            frame.current = runName;
            frame.run = true;
            frame.items = items;
            flushBefore(frame, runName);
            auto same = frame.held.find(runName);
            if (same != frame.held.end()) {
                const std::vector<std::string> earlier = same->second;
                frame.held.erase(same);
                for (const std::string& value : earlier)
                    childDone(frame, runName, value);
            }
        }
    }
    m_raw.clear();
}

bool XmlToJsonStream::finish() {
    bool ok = true;
    m_refused = false;
    if (!m_streaming) {
        m_raw += m_pending;
        // What was cut into text goes: the held text is all the conversion
        // reads.
        std::string().swap(m_pending);
        countHeld();
        const int64_t conversion = static_cast<int64_t>(m_raw.size()) * kWholeConversionFactor;
        // The text held grows to the conversion's room: the claim counts
        // it while it waits, and what the other answers hold is judged
        // beside both.
        XCAnswerMemory::Claim room;
        if (conversion >= kWholeConversionGate && !m_conversionClaimed) {
            room.set(m_raw.capacity());
            if (!XCAnswerMemory::claimRoom(room, static_cast<int64_t>(m_raw.capacity()) + conversion)) {
                m_refused = true;
                reset();
                return false;
            }
        }
        // The trees count while they stand.
        m_held.set(m_raw.capacity() + static_cast<size_t>(conversion));
        if (!m_raw.empty()) {
            JsonDocument json;
            json.reset(JsonValue::KindObject);
            {
                // The XML tree goes before the text is made.
                XmlDocument xml;
                ok = xml.parse(m_raw.c_str()) && xml.hasRoot();
                if (ok)
                    xmlNodeToJson(xml.getRoot(), *json.getRoot());
            }
            put(jsonText(*json.getRoot()));
        }
    } else {
        if (!m_stack.empty()) {
            fault("a document not ended");
            while (!m_stack.empty())
                takeMarkup("</" + m_stack.back()->utf8Name + ">");
        }
        ok = !m_faulted;
    }
    reset();
    return ok;
}

/*
 * Writes a check box, single or multiple, as an element with its alignment, state, variables and
 * two pictures. Variables are collected in order beforehand, and that order matters for a single
 * check, where the first one is written differently from the rest. The output shape also depends
 * on whether the sink streams or builds a document.
 */
#include "views/framework/XCDriverControlCheck.h"

#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

XCDriverControlCheck::XCDriverControlCheck()
    : isMulti(false), state(2), checkedImageFile(nullptr), uncheckedImageFile(nullptr), horizontalAlign(16),
      verticalAlign(16) {}

XCDriverControlCheck::~XCDriverControlCheck() = default;

void XCDriverControlCheck::addVariable(const wchar_t* variable) {
    // A null name is stored as an empty entry, so later variables keep their expected index.
    m_variables.emplace_back(variable ? variable : L"");
}

int XCDriverControlCheck::getVariable(XCWString& out, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_variables.size())
        return 0;
    out = m_variables[static_cast<size_t>(index)];
    return 1;
}

void XCDriverControlCheck::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(isMulti ? L"multiCheck" : L"check");
    describeCommon(sink, size, withFont && (isMulti || !m_texts.empty()));
    if (!id.isEmpty())
        sink.leaf(L"id", id);
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    // The constructor's state 2 matches neither branch, so an untouched check gets no state
    // element.
    if (state == 1)
        sink.leaf(L"state", L"CHECKED");
    else if (state == 0)
        sink.leaf(L"state", L"UNCHECKED");
    if (isMulti) {
        for (const XCWString& variable : m_variables)
            sink.leaf(L"check", variable);
    } else if (!m_variables.empty()) {
        // With variables A, B and C, A becomes a plain id and B and C become variable elements.
        sink.leaf(L"id", m_variables.front());
        for (size_t i = 1; i < m_variables.size(); ++i) {
            // The document nests an "id" in each further variable; the
            // streamed form carries the name as the element's text.
            if (sink.isStream()) {
                sink.leaf(L"variable", m_variables[i]);
            } else {
                sink.open(L"variable");
                sink.leaf(L"id", m_variables[i]);
                sink.close();
            }
        }
    }
    // An empty picture element is left out of the document; the stream
    // keeps the empty pair.
    const struct {
        const wchar_t* name;
        const XCWString& imageId;
        const wchar_t* file;
    } pictures[] = {{L"checked", checkedImageId, checkedImageFile},
                    {L"unchecked", uncheckedImageId, uncheckedImageFile}};
    for (const auto& picture : pictures) {
        const bool hasId = !picture.imageId.isEmpty();
        XCViewDomSink* dom = sink.isStream() ? nullptr : static_cast<XCViewDomSink*>(&sink);
        // The parent has to be read before open and the new element after it, because current()
        // moves with the nesting.
        XmlNode* parent = dom ? dom->current() : nullptr;
        sink.open(picture.name);
        XmlNode* element = dom ? dom->current() : nullptr;
        const bool written = describeImage(sink, hasId ? picture.imageId.data() : nullptr, picture.file, 16,
                                           16, true, true, L"image");
        sink.close();
        // Removal waits until close has made the parent current again; otherwise the sink would
        // still point at the removed element.
        if (!written && parent && element)
            parent->removeChild(element);
    }
    sink.close();
}

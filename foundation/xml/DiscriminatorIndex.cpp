/*
 * Finds discriminator documents by a name pattern and answers questions about their entry names
 * from a smaller index file. Name queries go through loadIndex, which loads the index or, failing
 * that, has buildDiscriminatorIndex write it and then loads it. An index that loads is used
 * without comparing it with its document, so a changed document shows in the answers only once its
 * index has been rebuilt.
 */
#include "foundation/xml/DiscriminatorIndex.h"

#include <cstdint>

#include "foundation/text/FileLookup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

const wchar_t kDocumentExtension[] = L".xdct";

XCWString joined(const XCWString& folder, const XCWString& name, const wchar_t* tail) {
    XCWString path(folder);
    path.append(name);
    path.appendChars(tail);
    return path;
}

// Loads the index of the document folder + documentName, building it first
// when it cannot be loaded.
bool loadIndex(const XCWString& folder, const XCWString& documentName, XmlDocument& index) {
    // Tested before the name becomes part of a path; a refused name neither reads nor writes a
    // file.
    if (!isPlainFileName(documentName))
        return false;
    // The tail turns "plant.xdct" into "plant.xdcti".
    const XCWString path = joined(folder, documentName, L"i");
    if (index.load(path.data()))
        return true;
    // The index is read back from the saved file, so a failed save also ends in false.
    return buildDiscriminatorIndex(folder, documentName) && index.load(path.data());
}

// True when a path step "<element>?name=<name>?" would read the name as
// plain text.
bool isPlainPathValue(const XCWString& name) {
    const wchar_t* p = name.data();
    for (int32_t i = 0; i < name.length(); ++i)
        if (p[i] == L'?' || static_cast<uint32_t>(p[i]) < 0x20)
            return false;
    return true;
}

// For "hour" and "Peak" the path is hour?name=Peak? and a "?" inside the name would end the value
// early. Callers must therefore check isPlainPathValue first.
bool hasEntryNamed(XmlDocument& index, const wchar_t* element, const XCWString& name) {
    XCWString path(element);
    path.appendChars(L"?name=");
    path.append(name);
    path.appendChar(L'?');
    return index.findNode(path.data()) != nullptr;
}

} // namespace

void findDiscriminatorFile(const XCWString& folder, const XCWString& name, XCWString& out) {
    XCWString title;
    if (isPlainLookupName(name)) {
        XCWString pattern(folder);
        pattern.appendChars(L"*.");
        pattern.append(name);
        pattern.appendChars(L"*");
        pattern.appendChars(kDocumentExtension);
        findFirstFileTitle(pattern, title);
    }
    // Also reached for a refused name, so out is then emptied and keeps no earlier result.
    out = title;
}

bool buildDiscriminatorIndex(const XCWString& folder, const XCWString& fileName) {
    if (!isPlainFileName(fileName))
        return false;
    XmlDocument document;
    if (!document.load(joined(folder, fileName, L"").data()) || !document.hasRoot())
        return false;
    XCWString type;
    document.getRoot()->getChildText(type, L"type", L"SLOTS");

    const wchar_t* listName;
    const wchar_t* const* dropped;
    // Each list ends with a null pointer, which stops the removal loop below; a new part goes
    // before it.
    static const wchar_t* const kSlotParts[] = {L"id", L"color", nullptr};
    static const wchar_t* const kConditionParts[] = {L"exp", nullptr};
    if (type.isEmpty() || type.equals(L"SLOTS")) {
        listName = L"hourTypes";
        dropped = kSlotParts;
    } else if (type.equals(L"CONDITIONS")) {
        listName = L"conditions";
        dropped = kConditionParts;
    } else {
        return false;
    }
    const XmlNode* list = document.getRoot()->findNode(listName);
    if (list == nullptr)
        return false;

    // The list element becomes the root of a second document, and the parts are removed there. The
    // "name" children stay, as the queries read them.
    XmlDocument index(*list);
    XmlNode* root = index.getRoot();
    for (auto child = root->childrenBegin(); child != root->childrenEnd(); ++child)
        for (const wchar_t* const* part = dropped; *part != nullptr; ++part)
            (*child)->removeChildren(*part);
    return index.saveAs(joined(folder, fileName, L"i").data());
}

bool listDiscriminatorNames(const XCWString& folder, const XCWString& fileName, std::vector<XCWString>& out) {
    out.clear();
    XCWString documentName(fileName);
    // "plant" and "plant.xdct" thus lead to the same document and the same index.
    if (!documentName.endsWith(kDocumentExtension))
        documentName.appendChars(kDocumentExtension);
    XmlDocument index;
    if (!loadIndex(folder, documentName, index) || !index.hasRoot())
        return false;
    const XmlNode* root = index.getRoot();
    for (auto child = root->childrenBegin(); child != root->childrenEnd(); ++child) {
        XCWString name;
        (*child)->getChildText(name, L"name", L"");
        // An entry without a name adds an empty text, so positions in out match the entries of the
        // index.
        out.push_back(name);
    }
    return !out.empty();
}

bool listDiscriminatorNamesOf(const XCWString& folder, const XCWString& baseName,
                              std::vector<XCWString>& out) {
    // The empty folder makes joined a plain concatenation; the real folder is put in front later,
    // in loadIndex.
    return listDiscriminatorNames(folder, joined(XCWString(), baseName, kDocumentExtension), out);
}

bool discriminatorHasName(const XCWString& folder, const XCWString& reference, const XCWString& name) {
    // The length test keeps the subtraction below from going negative.
    if (reference.length() < 5 || !isPlainPathValue(name))
        return false;
    XCWString discriminator;
    discriminator.assignLeft(reference, reference.length() - 5);
    XCWString title;
    findDiscriminatorFile(folder, discriminator, title);
    if (title.isEmpty())
        return false;
    XmlDocument index;
    if (!loadIndex(folder, joined(XCWString(), title, kDocumentExtension), index) || !index.hasRoot())
        return false;
    // An index holds one kind of list, but its kind is not looked up: both element names are
    // tried.
    return hasEntryNamed(index, L"hour", name) || hasEntryNamed(index, L"condition", name);
}

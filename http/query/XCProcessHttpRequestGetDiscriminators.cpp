#include "http/query/XCProcessHttpRequestGetDiscriminators.h"

#include "foundation/sys/XCFileFind.h"
#include "foundation/xml/DiscriminatorIndex.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCSecurityResourceKinds.h"

namespace {

const int kDiscriminatorsGuidKind = 8;

XCWString discriminatorText(const XmlNode* root, const wchar_t* name) {
    XCWString text;
    root->getChildText(text, name, L"");
    return text;
}

// The title of the first file of the folder that matches the pattern;
// empty when none does.
XCWString firstMatchTitle(const XCWString& pattern) {
    XCFileFind find;
    if (!find.findFile(pattern))
        return XCWString();
    bool more;
    do {
        more = find.findNextFile();
        if (!find.isDots() && !find.isDirectory())
            return find.getFileTitle();
    } while (more);
    return XCWString();
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetDiscriminators::create() {
    return new XCProcessHttpRequestGetDiscriminators();
}

int XCProcessHttpRequestGetDiscriminators::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "get.xml"))
        return answerGet();
    if (matchesRequest(path, "getDiscriminator.xml"))
        return answerDiscriminator();
    if (matchesRequest(path, "getHourTypes.xml"))
        return answerHourTypes();
    return XCProcessHttpRequest::process();
}

std::vector<XCWString> XCProcessHttpRequestGetDiscriminators::parameters(const wchar_t* name) const {
    std::vector<XCWString> out;
    const XmlNode* params = getUriParams().getRoot();
    for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
        if ((*it)->getName().equals(name))
            out.push_back((*it)->getText());
    }
    return out;
}

int XCProcessHttpRequestGetDiscriminators::answerGet() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("discriminators");
    writeEditorGuidPair(*this, kDiscriminatorsGuidKind);
    const XCWString folder = editorCfgPath();
    XCFileFind find;
    if (!folder.isEmpty() && find.findFile(concat(folder, L"*.xdct"))) {
        bool more;
        do {
            more = find.findNextFile();
            if (find.isDots() || find.isDirectory())
                continue;
            XmlDocument definition;
            if (!definition.load(find.getFilePath().data()) || !definition.hasRoot())
                continue;
            const XmlNode* root = definition.getRoot();
            const XCWString id = discriminatorText(root, L"id");
            writeTag("discriminator");
            writeElementWide("id", id.data());
            writeElementWide("idEngine", id.data());
            writeElementWide("name", discriminatorText(root, L"name").data());
            writeElementWide("description", discriminatorText(root, L"description").data());
            writeTag("/discriminator");
        } while (more);
    }
    writeTag("/discriminators");
    return finish();
}

int XCProcessHttpRequestGetDiscriminators::answerDiscriminator() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("discriminators");
    writeEditorGuidPair(*this, kDiscriminatorsGuidKind);
    const XCWString folder = editorCfgPath();
    for (const XCWString& id : parameters(L"id")) {
        if (folder.isEmpty() || !isPlainNamePart(id))
            continue;
        const XCWString title = firstMatchTitle(concat(concat(folder, id), L".*.xdct"));
        if (title.isEmpty())
            continue;
        XmlDocument definition;
        if (!definition.load(concat(concat(folder, title), L".xdct").data()) || !definition.hasRoot())
            continue;
        const XmlNode* root = definition.getRoot();
        const XCWString ownId = discriminatorText(root, L"id");
        writeTag("discriminator");
        writeElementWide("id", ownId.data());
        writeElementWide("idEngine", ownId.data());
        for (const char* name : {"name", "description", "setZeroOutsideSlot", "type"}) {
            XCWString wide;
            wide.assignFromXCString(XCString(name));
            writeElementWide(name, discriminatorText(root, wide.data()).data());
        }
        for (const wchar_t* name : {L"hourTypes", L"dayTypes", L"calendar", L"conditions"}) {
            if (const XmlNode* element = root->findNode(name))
                writeXmlNodeLowerFirst(element);
        }
        writeTag("/discriminator");
    }
    writeTag("/discriminators");
    return finish();
}

int XCProcessHttpRequestGetDiscriminators::answerHourTypes() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("discriminators");
    const XCWString folder = editorCfgPath();
    for (const XCWString& id : parameters(L"id")) {
        writeTag("discriminator");
        writeElementWide("id", id.data());
        writeTag("hourTypes");
        std::vector<XCWString> names;
        // The name is compared with the beginning of the name part of the
        // file names.
        XCWString title;
        if (!folder.isEmpty() && isPlainNamePart(id))
            findDiscriminatorFile(folder, id, title);
        if (!title.isEmpty() && listDiscriminatorNamesOf(folder, title, names)) {
            for (const XCWString& name : names) {
                writeTag("hourType");
                writeElementWide("id", name.data());
                XCWString prefix(id);
                prefix += XCWString(L"@");
                prefix += name;
                prefix += XCWString(L":");
                writeElementWide("prefix", prefix.data());
                writeTag("/hourType");
            }
        }
        writeTag("/hourTypes");
        writeTag("/discriminator");
    }
    writeTag("/discriminators");
    return finish();
}

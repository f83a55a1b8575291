#include "http/query/XCProcessHttpRequestGetCalculated.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCSecurityResourceKinds.h"

namespace {

const int kCalculatedGuidKind = 2;

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetCalculated::create() {
    return new XCProcessHttpRequestGetCalculated();
}

int XCProcessHttpRequestGetCalculated::process() {
    if (!isBound())
        return 0;
    if (matchesRequest(getPath(), "getVariablesGroups.xml"))
        return answerVariablesGroups();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetCalculated::answerVariablesGroups() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("variablesGroups");
    writeEditorGuidPair(*this, kCalculatedGuidKind);
    const XCWString folder = editorCfgPath();
    XmlDocument groups;
    if (!folder.isEmpty() && groups.load(concat(folder, L"default.xcal").data()) && groups.hasRoot()) {
        const XmlNode* root = groups.getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
            writeXmlNodeLowerFirst(*it);
    }
    writeTag("/variablesGroups");
    return finish();
}

/*
 * Serves the report listings and layouts. The information request splits on isEditor into a sorted
 * list of report file names or a viewer tree; the tree is loaded anew, pruned by rights in memory,
 * then written as nested leaves, with the trees of remote engines appended. The layout request
 * sends a stored file to the editor, or checks the period and the report right and lets a remote
 * engine write its own response. A set of image ids passes through the viewer path so that engine
 * pictures already sent are skipped, and pruning must come before writing because the leaf writer
 * checks no rights.
 */
#include "http/query/XCProcessHttpRequestGetReports.h"

#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "events/system/SystemEventHttpReportDenied.h"
#include "events/system/SystemEventHttpReportGranted.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"

namespace {

XCWString reportsText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node != nullptr)
        node->getChildText(text, path, L"");
    return text;
}

std::string reportsUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

bool loadReportsImage(XCString& out, const wchar_t* name) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks != nullptr && hooks->loadImageAsBase64(out, XCWString(name));
}

// The path of the first file of the configuration folder matching the
// pattern (below the folder); empty when none does.
XCWString firstReportFile(const XCWString& folder, const XCWString& pattern) {
    XCFileFind find;
    if (folder.isEmpty() || !find.findFile(concat(folder, pattern)))
        return XCWString();
    bool more;
    do {
        // findNextFile steps onto a match before it can be inspected, and its result tells whether
        // another follows. The last match therefore comes with false and must still be looked at,
        // which is why the loop test stands at the end.
        more = find.findNextFile();
        if (!find.isDots() && !find.isDirectory())
            return find.getFilePath();
    } while (more);
    return XCWString();
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetReports::create() {
    return new XCProcessHttpRequestGetReports();
}

int XCProcessHttpRequestGetReports::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "information.xml"))
        return answerReportsInformation();
    if (matchesRequest(path, "reportLayout.xml"))
        return answerReportLayout();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetReports::answerReportsInformation() {
    XCWString isEditor;
    getUriParams().getChildText(isEditor, L"isEditor", L"");
    // The comparison is exact, so a missing parameter or another spelling such as 1 gives the
    // viewer tree, which needs a different right.
    return isEditor.equals(L"true") ? answerEditorListing() : answerViewerTree();
}

int XCProcessHttpRequestGetReports::answerEditorListing() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    std::vector<XCWString> names;
    const XCWString folder = editorCfgPath();
    XCFileFind find;
    if (!folder.isEmpty() && find.findFile(concat(folder, L"*.*.xrpt"))) {
        bool more;
        do {
            more = find.findNextFile();
            if (find.isDots() || find.isDirectory())
                continue;
            XCWString head, name;
            // The list takes the part after the split, the report's name; head, which holds the id
            // before it, is not used.
            splitAtLastDot(find.getFileTitle(), head, name);
            names.push_back(name);
        } while (more);
    }
    sortNoCase(names);
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("reportInformation");
    writeTag("reports");
    for (const XCWString& name : names)
        writeElementWide("report", name.data());
    writeTag("/reports");
    writeTag("/reportInformation");
    return finish();
}

int XCProcessHttpRequestGetReports::answerViewerTree() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    writeEditorOkHeader(*this, true);
    writeXmlDeclaration();
    writeTag("tree");
    // Ids of the pictures already sent. The set is shared with writeRemoteTrees, so two engines
    // offering the same image id in their trees send it once.
    std::set<std::string> images;
    const struct {
        const wchar_t* file;
        const char* id;
    } pictures[] = {{L"SYSTEM-folder32x32.png", "NODE"}, {L"SYSTEM-form32x32.png", "RESOURCE"}};
    for (const auto& picture : pictures) {
        XCString base64;
        // A picture that cannot be loaded is left out and its id is not remembered, so an engine's
        // tree may still supply one under that id.
        if (!loadReportsImage(base64, picture.file))
            continue;
        writeTag("image");
        writeElement("imageId", picture.id);
        writeElement("image64", base64);
        writeTag("/image");
        images.insert(picture.id);
    }
    const XCWString folder = editorCfgPath();
    XmlDocument tree;
    if (!folder.isEmpty() && tree.load(concat(folder, L"reports.xcfg").data()) && tree.hasRoot()) {
        // The result is not needed: if nothing remains, the writer finds no nodes or reports and
        // adds no leaf.
        pruneReportsTree(tree.getRoot());
        writeReportsTreeLeaves(tree.getRoot());
    }
    // The remote engines among the devices the user sees.
    std::vector<XCDriver*> seen;
    forEachSeenDevice(FieldDevices, [&](XCDriver& driver) { seen.push_back(&driver); });
    writeRemoteTrees(seen.begin(), seen.end(), images);
    writeTag("/tree");
    return finish();
}

void XCProcessHttpRequestGetReports::writeRemoteTree(XCDriver* driver, std::set<std::string>& images) {
    if (driver == nullptr || !hasRight(XCSecurityResourceKinds::KindReport, driver->getId().data()))
        return;
    XmlDocument document;
    driver->writeTreeXml(document);
    const XmlNode* root = document.getRoot();
    if (root == nullptr)
        return;
    // The picture id is built from the driver type, so engines of one type name the same picture.
    // A type ABC gives NODE_ABC.
    const std::string imageId = "NODE_" + reportsUtf8(XCWString(driver->getType()));
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    const wchar_t* icon =
        table == nullptr ? nullptr : table->getDriverImageBySize(XCWString(driver->getType()), 0);
    XCString base64;
    // This return comes before the first write, so an engine whose type has no loadable icon is
    // missing from the tree altogether, its reports included.
    if (icon == nullptr || !loadReportsImage(base64, icon))
        return;
    writeTag("image");
    writeElement("imageId", imageId.c_str());
    writeElement("image64", base64);
    writeTag("/image");
    images.insert(imageId);
    // The first pass sends the images, which belong beside the leaves of the tree, and notes
    // whether there is a leaf at all. The leaves wait for the second pass because they must be
    // nested inside the engine's own leaf, which is opened in between.
    bool hasLeaf = false;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        if (child->getName().equals(L"leaf"))
            hasLeaf = true;
        if (!child->getName().equals(L"image"))
            continue;
        const std::string id = reportsUtf8(reportsText(child, L"imageId"));
        if (images.count(id) != 0)
            continue;
        writeXmlNode(child, false);
        images.insert(id);
    }
    // An engine without reports has its images written but gets no leaf of its own.
    if (!hasLeaf)
        return;
    writeTag("leaf");
    writeElementWide("id", driver->getId().data());
    writeTag("image");
    writeElement("imageId", imageId.c_str());
    writeTag("/image");
    writeTextElement("text", driver->getName().data(), static_cast<const wchar_t*>(nullptr));
    writeElement("isVisible", "T");
    writeElement("canBeSelected", "T");
    writeElement("isEnabled", "T");
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if ((*it)->getName().equals(L"leaf"))
            writeXmlNode(*it, false);
    }
    writeTag("/leaf");
}

bool XCProcessHttpRequestGetReports::pruneReportsTree(XmlNode* element) {
    bool remains = false;
    if (XmlNode* nodes = element->findNode(L"nodes")) {
        // Nodes to drop are collected first and removed after the loop, because removing a child
        // while iterating would disturb the iterators.
        std::vector<XmlNode*> empty;
        for (auto it = nodes->childrenBegin(); it != nodes->childrenEnd(); ++it) {
            // The recursion runs depth first, so a folder is judged after its own subfolders were
            // pruned. A folder whose one report is refused returns false and goes; its parent
            // stays if another child still holds a granted report.
            if (pruneReportsTree(*it))
                remains = true;
            else
                empty.push_back(*it);
        }
        for (XmlNode* node : empty)
            nodes->removeChild(node);
        if (!nodes->hasChildren())
            element->removeChild(nodes);
    }
    if (XmlNode* resources = element->findNode(L"resources")) {
        std::vector<XmlNode*> refused;
        for (auto it = resources->childrenBegin(); it != resources->childrenEnd(); ++it) {
            if (hasRight(XCSecurityResourceKinds::KindReport, reportsText(*it, L"id").data()))
                remains = true;
            else
                refused.push_back(*it);
        }
        for (XmlNode* report : refused)
            resources->removeChild(report);
    }
    return remains;
}

// Mirrors the element's structure as nested leaves: folders first, with their contents written by
// recursion before the closing tag, then the reports. Folders are marked as not selectable,
// reports as selectable.
void XCProcessHttpRequestGetReports::writeReportsTreeLeaves(const XmlNode* element) {
    if (const XmlNode* nodes = element->findNode(L"nodes")) {
        for (auto it = nodes->childrenBegin(); it != nodes->childrenEnd(); ++it) {
            const XmlNode* node = *it;
            writeTag("leaf");
            writeElementWide("id", reportsText(node, L"id").data());
            writeTag("image");
            writeElement("imageId", "NODE");
            writeTag("/image");
            const XCWString name = reportsText(node, L"name");
            writeTextElement("text", name.data(), static_cast<const wchar_t*>(nullptr));
            writeElementWide("isVisible", reportsText(node, L"isVisible").data());
            writeElement("canBeSelected", "F");
            writeElement("isEnabled", "T");
            writeReportsTreeLeaves(node);
            writeTag("/leaf");
        }
    }
    if (const XmlNode* resources = element->findNode(L"resources")) {
        for (auto it = resources->childrenBegin(); it != resources->childrenEnd(); ++it) {
            const XmlNode* report = *it;
            const XCWString id = reportsText(report, L"id");
            writeTag("leaf");
            writeElementWide("id", id.data());
            writeTag("image");
            writeElement("imageId", "RESOURCE");
            writeTag("/image");
            const XCWString name = reportsText(report, L"name");
            writeTextElement("text", name.data(), static_cast<const wchar_t*>(nullptr));
            writeElementWide("isVisible", reportsText(report, L"isVisible").data());
            writeElement("canBeSelected", "T");
            writeElement("isEnabled", "T");
            // This opens the report's own file, so the tree costs one file load per report that
            // has a matching file.
            writeReportVirtualInfo(id);
            writeTag("/leaf");
        }
    }
}

void XCProcessHttpRequestGetReports::writeReportVirtualInfo(const XCWString& reportId) {
    if (!isPlainNamePart(reportId))
        return;
    // Here the id is the first part of the file name: id 12 looks for 12.*.xrpt. The editor's
    // layout request matches the last part instead, with *.12.xrpt.
    const XCWString path = firstReportFile(editorCfgPath(), concat(reportId, L".*.xrpt"));
    XmlDocument report;
    if (path.isEmpty() || !report.load(path.data()) || !report.hasRoot())
        return;
    const XmlNode* root = report.getRoot();
    writeElementWide("virtualEnabled", reportsText(root, L"virtualEnabled").data());
    for (const wchar_t* name : {L"virtualDevices", L"goBackVariables"}) {
        if (const XmlNode* element = root->findNode(name))
            writeXmlNode(element, false);
    }
}

int XCProcessHttpRequestGetReports::answerReportLayout() {
    XCWString id, isEditor;
    getUriParams().getChildText(id, L"id", L"");
    getUriParams().getChildText(isEditor, L"isEditor", L"");
    if (id.isEmpty())
        return answerEditorStatus(*this, 404);

    if (isEditor.equals(L"true")) {
        if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
            return finish();
        const XCWString folder = editorCfgPath();
        XCWString path;
        // The tree file is matched by its exact name before the pattern is tried; other ids are
        // names as the editor listing gives them. An id that isPlainNamePart refuses leaves path
        // empty and ends in 404.
        if (id.equals(L"reports.xcfg"))
            path = folder.isEmpty() ? XCWString() : concat(folder, L"reports.xcfg");
        else if (isPlainNamePart(id))
            path = firstReportFile(folder, concat(concat(XCWString(L"*."), id), L".xrpt"));
        XmlDocument document;
        if (path.isEmpty() || !document.load(path.data()) || !document.hasRoot())
            return answerEditorStatus(*this, 404);
        writeEditorOkHeader(*this, true);
        writeXmlDeclaration();
        writeXmlNodeLowerFirst(document.getRoot());
        return finish();
    }

    // The period parameters are forwarded to the engine as given, once the
    // period reader has taken them: a refusal comes before any look-up.
    XCQueryPeriod period;
    // Filled by the helpers below when they have already answered; it is then what process must
    // return.
    int result = 0;
    if (!readPeriodAfterLogin(period, 0, result))
        return result;

    // The dot splits engine from report. For E1.12 it is at 2, which gives the device E1 and the
    // report 12.
    const int32_t dot = id.find(L".");
    HeldDevice engine;
    XCWString reportId(id);
    XCWString engineName;
    if (dot >= 0) {
        // A remote engine's report: the engine is a device the user sees,
        // else the id is answered as one that names no device.
        XCWString enginePart;
        enginePart.assignLeft(id, dot);
        reportId.assignTail(id, dot + 1);
        engine = requireSeenDevice(enginePart, result);
        if (!engine)
            return result;
        engineName = engine->getName();
        // A remote engine's reports need the report right of that engine,
        // as its tree does.
        if (!requireRight(XCSecurityResourceKinds::KindReport, engine->getId().data()))
            return finish();
    } else {
        if (!requireRight(XCSecurityResourceKinds::KindReport, id.data())) {
            postSystemEvent(new SystemEventHttpReportDenied(), id);
            return finish();
        }
        postSystemEvent(new SystemEventHttpReportGranted(), id);
    }

    XCWString page, begin, end;
    XCWString groupBy;
    utf8ToWide(groupBy, period.getGroupBy());
    XmlDocument virtualDevices, goBackVariables;
    XmlNode* virtualRoot = virtualDevices.createRoot(L"virtualDevices");
    XmlNode* goBackRoot = goBackVariables.createRoot(L"goBackVariables");
    const XmlNode* params = getUriParams().getRoot();
    // A repeated page, begin or end overwrites the former value, while each VIRTUAL_ or GOBACK
    // parameter adds a child in request order.
    for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
        const XCWString& name = (*it)->getName();
        const XCWString& text = (*it)->getText();
        if (name.equals(L"page")) {
            page = text;
        } else if (name.equals(L"begin")) {
            begin = text;
        } else if (name.equals(L"end")) {
            end = text;
        } else if (name.equals(L"info") || name.equals(L"id") || name.equals(L"isEditor") ||
                   name.equals(L"groupBy") || name.equals(L"period")) {
            continue;
        } else if (name.find(L"VIRTUAL_") >= 0) {
            XmlNode* device = virtualRoot->addChild(L"virtualDevice");
            device->addChild(L"id")->setText(name);
            XCWString device_name(text);
            // A remote engine's device is named without the engine.
            const XCWString prefix = concat(engineName, L".");
            // The text must be longer than the prefix, so a name is never cut to nothing. With
            // engine E1, E1.Pump becomes Pump, while a bare E1. stays whole.
            if (engine && text.length() > prefix.length() &&
                std::wcsncmp(text.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0)
                device_name.assignTail(text, prefix.length());
            device->addChild(L"name")->setText(device_name);
        } else if (name.find(L"GOBACK") >= 0) {
            XmlNode* variable = goBackRoot->addChild(L"goBackVariable");
            variable->addChild(L"id")->setText(name);
            variable->addChild(L"name")->setText(text);
        }
    }

    // A local report gets this far only after its right was granted, so a refused user is turned
    // away by the right check and not by this 404.
    if (!engine) {
        // A local report's layout is not made by this service.
        return answerEditorStatus(*this, 404);
    }
    const int written =
        engine->writeReportLayout(reportId, page, groupBy, XCWString(), begin, end, virtualRoot, goBackRoot,
                                  *getRequestHeader(), *getResponse());
    // An engine that has written no header has answered nothing, so a 404 can still be sent; after
    // a header it would be too late.
    if (!getResponse()->hasHeader())
        return answerEditorStatus(*this, 404);
    return written;
}

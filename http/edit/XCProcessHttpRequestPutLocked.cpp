/*
 * Stages what the editor uploads in a temporary folder, or compares it with the stored files, and
 * answers with progress and a result in one multipart response. process() finds the table row for
 * the request path, and runRequest() takes that row through the body, rights and parse checks to
 * one stage or check method. The row supplies the folder, element names, file names and answer
 * roots, so the same methods serve several services. A method that returns false makes
 * runRequest() send the error part. The 200 header goes out before the body is parsed, so a
 * failure after that point shows only inside the final part.
 */
#include "http/edit/XCProcessHttpRequestPutLocked.h"

#include <cstdio>
#include <string>

#include "drivers/framework/DriverSettings.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/StoredSecrets.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/LockedWriteTables.h"
#include "http/edit/StagingNames.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// Opens the final part of the answer; runRequest() appends the root element directly behind it.
const char* const kLockedDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// The deepest folder level of the images folder that the revision check
// walks.
const int kImageWalkDepth = 32;

// The factories take no argument, so the index of the service table is fixed as a template
// parameter. An index past the table gives null instead of a read beyond its end.
template <int Service> XCProcessHttpRequest* createLockedService() {
    if (Service >= lockedServiceCount())
        return nullptr;
    return new XCProcessHttpRequestPutLocked(lockedServiceTables()[Service]);
}

// Entry i must create the handler of service table i, because registerServices() pairs the two by
// index. Registration ends at the shorter of the two lists, so a longer service table also needs
// further entries here.
const XCHttpHandlerFactory kLockedFactories[] = {
    &createLockedService<0>, &createLockedService<1>, &createLockedService<2>,  &createLockedService<3>,
    &createLockedService<4>, &createLockedService<5>, &createLockedService<6>,  &createLockedService<7>,
    &createLockedService<8>, &createLockedService<9>, &createLockedService<10>, &createLockedService<11>,
};

// Any folder value but TempCfg means the images' temporary folder. Without hooks the path is
// empty, which readyStagingFolder() treats as unusable.
XCWString lockedFolder(LockedFolder folder) {
    if (folder == LockedFolder::TempCfg)
        return editorTempPath();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks == nullptr ? XCWString() : hooks->getTempImagesPath();
}

// The staging folder of the row, made (private: it lies in the shared
// "/tmp") when missing; empty when there is none or it cannot be made.
XCWString readyStagingFolder(LockedFolder folder) {
    const XCWString path = lockedFolder(folder);
    if (path.isEmpty() || !createPrivateDirectory(path)) {
        logMessage(LogErr, L"The staging folder '%ls' cannot be used", path.data());
        return XCWString();
    }
    // Callers append file names directly to this path, so it has to end with a separator already.
    return path;
}

// A null node gives an empty text, so callers need no test of their own before reading a child.
XCWString childText(const XmlNode* node, const wchar_t* name) {
    XCWString text;
    if (node != nullptr)
        node->getChildText(text, name, L"");
    return text;
}

// Lets stageSection() and checkRevisions() compare an id from the body with a resource id as GUIDs
// instead of as text.
XCGuid guidOf(const XCWString& text) {
    XCGuid guid;
    guid.parse(text);
    return guid;
}

// The length is passed along, so a null character inside the text is kept here, while fromWide()
// ends at the first one.
std::wstring wide(const XCWString& text) {
    return std::wstring(text.data(), static_cast<size_t>(text.length()));
}

XCWString fromWide(const std::wstring& text) {
    return XCWString(text.c_str());
}

// The editor gets stored passwords and access codes only as set and sends
// that placeholder back unchanged: the staged document takes the stored
// secrets from the configuration files in its place.
void keepStoredSecretsOfCfg(XmlDocument& document) {
    const XCWString folder = editorCfgPath();
    if (folder.isEmpty() || document.getRoot() == nullptr)
        return;
    // The documents own the nodes that roots points to, so they must live until
    // keepStoredSecrets() has returned. A file that does not load leaves its entry null.
    XmlDocument files[3];
    const XmlNode* roots[3] = {nullptr, nullptr, nullptr};
    const wchar_t* const names[3] = {L"default.xcfg", L"users.xcfg", L"security.xcfg"};
    for (int i = 0; i < 3; ++i)
        if (files[i].load((folder + names[i]).data()))
            roots[i] = files[i].getRoot();
    keepStoredSecrets(document.getRoot(), roots, 3);
}

// Logs the failure with its path, so callers just pass the result on.
bool saveStaged(XmlDocument& document, const XCWString& path) {
    if (document.saveAs(path.data()))
        return true;
    logMessage(LogErr, L"The staged file '%ls' could not be written", path.data());
    return false;
}

// The calendars' file prefix (DriverSettings::calendarFilePrefix).
XCWString calendarPrefix() {
    // itemFileName() and the search in checkRevisions() both take the prefix from here. If they
    // used different ones, the search would not find the calendars under the names that are built
    // for them.
    const DriverSettings* settings = DriverSettings::getInstance();
    return settings == nullptr ? XCWString(L" Calendar\\") : settings->calendarFilePrefix();
}

// The file name of an item (without folder); false when a part of it
// would leave the folder.
bool itemFileName(const LockedRequestRow& row, const XmlNode* item, XCWString& out) {
    // The name comes from the request and becomes part of a path, so it is checked before any file
    // name is built from it.
    const XCWString name = childText(item, L"name");
    if (!isStagingNamePart(name))
        return false;
    // A calendar is identified by its name alone; its id is not read.
    if (row.naming == LockedItemNaming::Calendar) {
        out = calendarPrefix() + name + row.extension;
        return true;
    }
    const XCWString id = childText(item, L"id");
    if (!isStagingNamePart(id))
        return false;
    // With id "a1", name "Day.Night" and extension ".ext" the file is "a1.Day.Night.ext".
    // splitStoredTitle() undoes this and relies on the id holding no dot.
    out = id + L"." + name + row.extension;
    return true;
}

// Serves both directions: SEND entries in the answer and DELETE entries in the instruction. A null
// id or path leaves that element out, as for calendars and images without an id, or for items that
// have no folder.
void addEntry(XmlNode* parent, const wchar_t* element, const wchar_t* action, const XCWString* id,
              const XCWString& name, const XCWString* path) {
    XmlNode* entry = parent->addChild(element);
    entry->addChild(L"action")->setText(action);
    if (id != nullptr)
        entry->addChild(L"id")->setText(*id);
    entry->addChild(L"name")->setText(name);
    if (path != nullptr)
        entry->addChild(L"path")->setText(*path);
}

std::string stepText(int textId, int step, int count) {
    char text[200];
    // The id is padded to five digits, so 943 becomes IDS_00943. Even with three integers of 11
    // characters the text has 137 characters, so the buffer holds it whole.
    std::snprintf(text, sizeof text,
                  "<textParams><textId>IDS_%05d</textId><paramInteger>%d</paramInteger>"
                  "<paramInteger>%d</paramInteger></textParams>",
                  textId, step, count);
    return text;
}

void showStep(XCHttpTaskProgress& progress, int textId, int step, int count) {
    const std::string text = stepText(textId, step, count);
    progress.setDescriptions(text.c_str(), text.c_str());
}

// The five XML special characters as entities; other bytes unchanged.
XCString escapedXmlText(const XCWString& text) {
    XCString utf8;
    wideToUtf8(utf8, text);
    std::string out;
    // Working byte by byte is enough: the five characters are ASCII, and in UTF-8 their values do
    // not occur inside a longer sequence. The result goes to a second string, so the "&" of an
    // entity is not escaped again: "a<b&c" becomes "a&lt;b&amp;c".
    for (const char* c = utf8.data(); c < utf8.data() + utf8.length(); ++c) {
        switch (*c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += *c;
        }
    }
    return XCString(out.c_str());
}

XCWString replaceBackslashes(const XCWString& text) {
    std::wstring out = wide(text);
    for (wchar_t& c : out)
        if (c == L'\\')
            c = L'/';
    return fromWide(out);
}

bool beginsWithDotSlash(const XCWString& text) {
    // The length is tested first, so at() is not asked for characters that a shorter text lacks.
    return text.length() >= 2 && text.at(0) == L'.' && text.at(1) == L'/';
}

// An image's folder in a staging folder: the folder itself for an empty
// path or one beginning with "./", else the path with a final separator.
XCWString joinStagingFolder(const XCWString& folder, const XCWString& path) {
    if (path.isEmpty() || beginsWithDotSlash(path))
        return folder;
    XCWString out = folder + path;
    // A path may end with either separator: "icons" becomes "icons/", while "icons/" and "icons\"
    // stay as they are.
    if (!out.endsWith(L"/") && !out.endsWith(L"\\"))
        out += L"/";
    return out;
}

// An image's folder in the images folder, as the revision check names it.
XCWString joinImagesFolder(const XCWString& folder, const XCWString& path) {
    if (path.isEmpty() || beginsWithDotSlash(path))
        return folder;
    // Unlike joinStagingFolder(), this adds the "/" whatever the path ends with.
    return folder + path + L"/";
}

// Looks at direct children only and returns null when none has the name. The parent must not be
// null.
const XmlNode* firstChildNamed(const XmlNode* parent, const wchar_t* name) {
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            return *it;
    return nullptr;
}

// The target element is added even when the source text is empty. A sourceName renames on the way:
// buildStyle() writes the item's "font" as the "name" of the font element.
void copyText(XmlNode* target, const XmlNode* source, const wchar_t* name,
              const wchar_t* sourceName = nullptr) {
    target->addChild(name)->setText(childText(source, sourceName != nullptr ? sourceName : name));
}

// The stored form of an editor's discriminator.
void buildDiscriminator(XmlDocument& out, const XmlNode* item) {
    XmlNode* root = out.createRoot(L"main");
    copyText(root, item, L"id");
    // The engine id is filled from the item's own id; an "idEngine" in the body would not be read.
    copyText(root, item, L"idEngine", L"id");
    for (const wchar_t* name : {L"name", L"description", L"setZeroOutsideSlot", L"revision", L"type"})
        copyText(root, item, name);
    // These are copied with their whole content. One that the item lacks is left out, unlike the
    // text fields above, which are then written empty.
    for (const wchar_t* name : {L"hourTypes", L"dayTypes", L"calendar", L"conditions"})
        if (const XmlNode* source = firstChildNamed(item, name))
            root->addChild(name)->copyFrom(*source);
}

// The stored form of an editor's style.
void buildStyle(XmlDocument& out, const XmlNode* item) {
    XmlNode* root = out.createRoot(L"style");
    for (const wchar_t* name : {L"id", L"name", L"version", L"revision"})
        copyText(root, item, name);
    // The item holds the font's fields flat beside its own; the stored form nests them in a font
    // element, where "name" is the name of the font and not of the style.
    XmlNode* font = root->addChild(L"font");
    copyText(font, item, L"name", L"font");
    for (const wchar_t* name : {L"orientation", L"size", L"color"})
        copyText(font, item, name);
    // Only the exact text "T" counts as set. Both flags together give ITALICBOLD, and neither
    // gives NORMAL.
    const bool bold = childText(item, L"bold").equals(L"T");
    const bool italic = childText(item, L"italic").equals(L"T");
    font->addChild(L"style")->setText(bold && italic ? L"ITALICBOLD"
                                      : bold         ? L"BOLD"
                                      : italic       ? L"ITALIC"
                                                     : L"NORMAL");
}

// The files of one image of the images' set.xml: its descriptor and (when
// it has data) its data file; false when its name or folder would leave
// the staging folder.
bool imageFiles(const XCWString& folder, const XmlNode* image, XCWString& descriptor, XCWString& data) {
    const XCWString name = childText(image, L"name");
    const XCWString path = childText(image, L"path");
    if (!isStagingNamePart(name) || !isStagingFolderText(path))
        return false;
    // Joined to an empty folder first, so that backslashes are replaced in the image's part and
    // the staging folder's own path stays as it is. Path "icons\small" with name "lamp" gives
    // "icons/small/lamp.ximg" below the folder, and the data file beside it is "lamp.limg".
    descriptor = folder + replaceBackslashes(joinStagingFolder(XCWString(), path) + name + L".ximg");
    data = joinStagingFolder(folder, replaceBackslashes(path)) + name + L".limg";
    return true;
}

// The stored item's name and id parts of a file title (name without the
// extension): ids hold no ".", so the id ends at the first one; without
// any the whole title is the name.
void splitStoredTitle(const XCWString& title, XCWString& id, XCWString& name) {
    // "a1.Day.Night" splits into id "a1" and name "Day.Night".
    const std::wstring text = wide(title);
    const size_t dot = text.find(L'.');
    if (dot == std::wstring::npos) {
        id = L"";
        name = title;
        return;
    }
    id = fromWide(text.substr(0, dot));
    name = fromWide(text.substr(dot + 1));
}

XCWString withoutSuffix(const XCWString& text, size_t suffixLength, size_t prefixLength = 0) {
    const std::wstring all = wide(text);
    // The lengths are added rather than subtracted, because an unsigned difference would wrap for
    // a short text. "lamp.ximg" with a suffix of 5 gives "lamp"; "P-Day.ext" with a prefix of 2
    // and a suffix of 4 gives "Day".
    if (all.size() < prefixLength + suffixLength)
        return XCWString();
    return fromWide(all.substr(prefixLength, all.size() - prefixLength - suffixLength));
}

} // namespace

XCProcessHttpRequestPutLocked::XCProcessHttpRequestPutLocked(const LockedServiceTable& service)
    : m_service(service) {}

void XCProcessHttpRequestPutLocked::registerServices(XCHttpServiceMap& services) {
    const int count = lockedServiceCount();
    for (int i = 0; i < count && i < static_cast<int>(sizeof kLockedFactories / sizeof kLockedFactories[0]);
         ++i)
        services.add(XCHttpServiceMap::PutLocked, lockedServiceTables()[i].service, kLockedFactories[i]);
}

int XCProcessHttpRequestPutLocked::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    // The first matching row wins, so the order of the rows matters where two patterns match the
    // same path. A path that matches no row is left to the base class.
    for (int i = 0; i < m_service.rowCount; ++i)
        if (matchesRequest(path, m_service.rows[i].request))
            return runRequest(m_service.rows[i]);
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutLocked::runRequest(const LockedRequestRow& row) {
    // The two tests for an empty body stand on either side of the rights check. The row thereby
    // decides whether a user without the right gets 400 or the refusal of the right for an empty
    // body.
    if (row.emptyBody == LockedEmptyBody::RefusedBeforeAccess && getBodyLength() < 1)
        return answerStatus(400);
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    if (row.emptyBody == LockedEmptyBody::RefusedAfterAccess && getBodyLength() <= 0)
        return answerStatus(400);
    // A section is staged with the stored secrets of the configuration
    // files in place of the editor's placeholders: one that cannot be read
    // would leave the placeholders, which the import would then store as
    // passwords and access codes.
    int result = 0;
    // This has to come before writeHeader(), while a status other than 200 can still be answered.
    if (row.procedure == LockedProcedure::Section && !configFilesUsable(kCfgFolderConfigFiles, result))
        return result;

    // The two checks return a document of their own; the other procedures answer just that the
    // upload is valid.
    const bool revision = row.procedure == LockedProcedure::RevisionCheck ||
                          row.procedure == LockedProcedure::ImageRevisionCheck;
    // From here on the status is settled: progress and result follow as parts of this one
    // response.
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(getResponse(), row.answerRoot);
    progress.start();
    if (revision)
        progress.setTitle(editorLanguageText(35064).data());
    else
        progress.setTitle("IDS_34923");
    progress.setDescriptions("IDS_24561", "IDS_34924");
    progress.setAlternationPeriod(1000);
    if (row.procedure == LockedProcedure::ImageData)
        progress.setPercentDone(0);

    XmlDocument body;
    // The root is tested before its name is read, and a row without a required root accepts any.
    // The stage and check methods run only when this holds, so they use the root without testing
    // it for null.
    bool ok = parseBody(body) && body.getRoot() != nullptr &&
              (row.requiredRoot == nullptr || body.getRoot()->getName().equals(row.requiredRoot));
    XmlDocument answer;
    if (ok) {
        switch (row.procedure) {
        case LockedProcedure::Section:
            ok = stageSection(row, body);
            break;
        case LockedProcedure::SingleItem:
            ok = stageSingleItem(row, body);
            break;
        case LockedProcedure::TreeLayout:
            ok = stageTree(row, body);
            break;
        case LockedProcedure::ItemConversion:
            ok = stageConvertedItems(row, body, progress);
            break;
        case LockedProcedure::ImageData:
            ok = stageImageData(row, body, progress);
            break;
        case LockedProcedure::RevisionCheck:
            ok = checkRevisions(row, body, progress, answer);
            break;
        case LockedProcedure::ImageRevisionCheck:
            ok = checkImageRevisions(row, body, progress, answer);
            break;
        }
    }

    XCString part(kLockedDeclaration);
    XCString rootName;
    wideToUtf8(rootName, XCWString(ok ? row.answerRoot : row.errorRoot));
    // The error text is the same for every cause; details of a failed write are in the log.
    // Entries that a check had already collected in its answer are dropped.
    if (!ok) {
        part += "<" + rootName +
                "><errors><error><text><textId>IDS_34925</textId><textStr>\r\n</textStr>"
                "<textId>IDS_34926</textId></text></error></errors></" +
                rootName + ">";
    } else if (revision) {
        const XmlNode* root = answer.getRoot();
        // checkRevisions() leaves the root childless when the ids agree or nothing has to be sent.
        // That case is written here as a plain start and end tag.
        if (root == nullptr || root->childCount() == 0) {
            part += "<" + rootName + "></" + rootName + ">";
        } else {
            XCString element;
            root->writeTo(element);
            part += element;
        }
    } else {
        part += "<" + rootName + "><isValid>T</isValid></" + rootName + ">";
    }
    // The progress ends before the final part begins, so that its output cannot mix with the
    // result.
    progress.stop();
    XCHttpResponse* response = getResponse();
    response->beginMultipartPart(0);
    response->write(part.data(), part.length());
    response->endMultipart();
    return finish();
}

bool XCProcessHttpRequestPutLocked::stageSection(const LockedRequestRow& row, const XmlDocument& body) {
    const XmlNode* root = body.getRoot();
    const XCWString idText = childText(root, row.idChild);
    // Equal ids mean that the server already has this section, and the request succeeds without
    // writing a file. Where the row names a second id, a difference in either one stages the whole
    // section.
    bool differs = !(guidOf(idText) == editorResourceGuid(row.kind));
    if (!differs && row.secondKind >= 0)
        differs = !(guidOf(childText(root, row.secondIdChild)) == editorResourceGuid(row.secondKind));
    if (!differs)
        return true;
    const XCWString folder = readyStagingFolder(row.folder);
    if (folder.isEmpty())
        return false;
    XmlDocument copy;
    // The body is const, so the secrets are filled into a copy and the copy is saved.
    copy.createRoot(root->getName().data())->copyFrom(*root);
    keepStoredSecretsOfCfg(copy);
    const XCWString instructionPath = folder + row.sectionName + L".xsyn";
    // Without an instruction root the section itself is the ".xsyn" file. Otherwise the ".xsyn"
    // file holds just the id and the section goes to the row's body file, which is not written if
    // the instruction fails.
    if (row.instructionRoot == nullptr)
        return saveStaged(copy, instructionPath);
    XmlDocument instruction;
    instruction.createRoot(row.instructionRoot)->addChild(L"id")->setText(idText);
    return saveStaged(instruction, instructionPath) && saveStaged(copy, folder + row.bodyFile);
}

bool XCProcessHttpRequestPutLocked::stageSingleItem(const LockedRequestRow& row, const XmlDocument& body) {
    XCWString fileName;
    // The name is checked before the folder is made, so a refused item leaves nothing behind.
    if (!itemFileName(row, body.getRoot(), fileName))
        return false;
    const XCWString folder = readyStagingFolder(row.folder);
    if (folder.isEmpty())
        return false;
    XmlDocument copy;
    copy.createRoot(body.getRoot()->getName().data())->copyFrom(*body.getRoot());
    return saveStaged(copy, folder + fileName);
}

bool XCProcessHttpRequestPutLocked::stageTree(const LockedRequestRow& row, const XmlDocument& body) {
    // The tree's change stamp travels in its "id" and is set by the import
    // that takes the tree over: an export that is abandoned leaves the
    // stamp as it was, so the next export sends the tree again.
    const XCWString folder = readyStagingFolder(row.folder);
    if (folder.isEmpty())
        return false;
    // No id is compared here, unlike in stageSection(): a tree that arrives is staged.
    XmlDocument copy;
    copy.createRoot(body.getRoot()->getName().data())->copyFrom(*body.getRoot());
    return saveStaged(copy, folder + row.bodyFile);
}

bool XCProcessHttpRequestPutLocked::stageConvertedItems(const LockedRequestRow& row, const XmlDocument& body,
                                                        XCHttpTaskProgress& progress) {
    const XmlNode* root = body.getRoot();
    // Images lie in an "images" element, other items directly below the root. A body without
    // "images" has no items and still succeeds.
    const XmlNode* list = row.conversion == LockedConversion::Image ? firstChildNamed(root, L"images") : root;
    const XCWString folder = readyStagingFolder(row.folder);
    if (folder.isEmpty())
        return false;

    // Every name is checked before anything is written, so a refused body
    // stages nothing at all.
    int steps = 0;
    if (list != nullptr) {
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            const XmlNode* item = *it;
            XCWString first, second;
            if (row.conversion == LockedConversion::Image) {
                if (!imageFiles(folder, item, first, second))
                    return false;
                ++steps;
                continue;
            }
            const bool isItem = item->getName().equals(row.itemName);
            if (isItem && !itemFileName(row, item, first))
                return false;
            // This count must follow the same conditions as the second loop, or the percentage
            // would not end at 100. For styles, other elements count as steps too although nothing
            // is stored for them: two styles and one other element make three steps of 33.3
            // percent.
            if (isItem || row.conversion == LockedConversion::Style)
                ++steps;
        }
    }

    bool written = true;
    int step = 0;
    if (list != nullptr) {
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            const XmlNode* item = *it;
            const bool isItem =
                row.conversion == LockedConversion::Image || item->getName().equals(row.itemName);
            if (!isItem && row.conversion != LockedConversion::Style)
                continue;
            ++step;
            showStep(progress, row.stepTextId, step, steps);
            if (row.conversion == LockedConversion::Image) {
                XCWString descriptorPath, dataPath;
                // The result can be ignored, since the first loop accepted this same item; the
                // same holds for itemFileName() below.
                imageFiles(folder, item, descriptorPath, dataPath);
                XmlDocument descriptor;
                XmlNode* id = descriptor.createRoot(L"imageId");
                copyText(id, item, L"id");
                copyText(id, item, L"idEngine");
                // saveStaged() stands to the left of "&&", so it runs even after an earlier
                // failure. One file that cannot be written does not stop the others, but the
                // request still fails.
                written = saveStaged(descriptor, descriptorPath) && written;
                const XCWString data = childText(item, L"image64");
                // An image without data gets its descriptor alone. The data is written as the text
                // it came as, with XML characters escaped; nothing is decoded here.
                if (!data.isEmpty() && !writeStagedBytes(dataPath, escapedXmlText(data))) {
                    logMessage(LogErr, L"The staged file '%ls' could not be written", dataPath.data());
                    written = false;
                }
            } else if (isItem) {
                XCWString fileName;
                itemFileName(row, item, fileName);
                XmlDocument stored;
                if (row.conversion == LockedConversion::Discriminator)
                    buildDiscriminator(stored, item);
                else
                    buildStyle(stored, item);
                written = saveStaged(stored, folder + fileName) && written;
            }
            // The first loop counted this item, so steps is at least 1 here.
            progress.setPercentDone(100.0 / steps * step);
        }
    }
    // Reached for an empty list and after a failed write as well; the result itself comes from
    // written.
    if (row.conversion == LockedConversion::Image) {
        const XCWString done = editorLanguageText(34943);
        progress.setDescriptions(done.data(), done.data());
        progress.setPercentDone(0);
        progress.setPercentDone(50);
        progress.setPercentDone(100);
    }
    return written;
}

bool XCProcessHttpRequestPutLocked::stageImageData(const LockedRequestRow& row, const XmlDocument& body,
                                                   XCHttpTaskProgress& progress) {
    progress.setPercentDone(50);
    const XmlNode* root = body.getRoot();
    const XCWString data = childText(root, L"image64");
    const XCWString name = childText(root, L"name");
    const XCWString path = childText(root, L"path");
    if (!isStagingNamePart(name) || !isStagingFolderText(path))
        return false;
    // An image without data or without a name is accepted, and nothing is written for it.
    if (!data.isEmpty() && !name.isEmpty()) {
        const XCWString folder = readyStagingFolder(row.folder);
        if (folder.isEmpty())
            return false;
        // The ".img" ending keeps this file apart from the ".limg" files of stageConvertedItems().
        const XCWString file = joinStagingFolder(folder, path) + name + L".img";
        if (!writeStagedBytes(file, escapedXmlText(data))) {
            logMessage(LogErr, L"The staged file '%ls' could not be written", file.data());
            return false;
        }
    }
    progress.setPercentDone(100);
    return true;
}

// Compares in both directions. Items of the body that the server lacks or holds in another
// revision go into the answer as SEND; stored items that the body lacks go into the staged
// instruction as DELETE.
bool XCProcessHttpRequestPutLocked::checkRevisions(const LockedRequestRow& row, const XmlDocument& body,
                                                   XCHttpTaskProgress& progress, XmlDocument& answer) {
    const XmlNode* root = body.getRoot();
    const XCWString idText = childText(root, L"id");
    // Created before the ids are compared, so that equal ids give an empty answer. In that case no
    // instruction is staged either.
    XmlNode* answerRoot = answer.createRoot(row.answerRoot);
    if (guidOf(idText) == editorResourceGuid(row.kind))
        return true;
    const bool byName = row.naming == LockedItemNaming::Calendar;
    const XCWString cfg = editorCfgPath();
    XmlDocument instruction;
    XmlNode* instructionRoot = instruction.createRoot(row.instructionRoot);
    instructionRoot->addChild(L"id")->setText(idText);

    // The items the server lacks, in body order.
    const int count = root->childCount();
    int i = 0;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        ++i;
        const XmlNode* item = *it;
        if (item->getName().equals(row.itemName)) {
            XCWString fileName;
            // A refused name ends the whole check. The instruction is saved at the very end, so
            // nothing has been staged by then.
            if (!itemFileName(row, item, fileName))
                return false;
            XmlDocument stored;
            // A missing folder, an unreadable file or a different revision text all lead to SEND.
            const bool same =
                !cfg.isEmpty() && stored.load((cfg + fileName).data()) && stored.getRoot() != nullptr &&
                childText(stored.getRoot(), L"revision").equals(childText(item, L"revision").data());
            if (!same) {
                const XCWString id = childText(item, L"id");
                addEntry(answerRoot, row.itemName, L"SEND", byName ? nullptr : &id, childText(item, L"name"),
                         nullptr);
            }
        }
        // The count covers every child, items or not, so the third of four children shows 75
        // percent. Inside the loop it is at least 1.
        progress.setPercentDone(100.0 / count * i);
    }

    // The stored items the body no longer holds. An item is kept while the
    // body holds one of its id and name, whatever dots its name holds.
    const XCWString prefix = byName ? calendarPrefix() : XCWString();
    const XCWString pattern = cfg + prefix + (byName ? L"*" : row.pattern) + row.extension;
    const size_t extensionLength = wide(XCWString(row.extension)).size();
    XCFileFind find;
    if (!cfg.isEmpty() && find.findFile(pattern)) {
        bool more;
        do {
            // The call moves to the next entry and tells whether another follows, so the current
            // entry is handled even when the result is false. A "continue" in this loop goes to
            // the test of more and so still ends after the last entry.
            more = find.findNextFile();
            if (find.isDots() || find.isDirectory())
                continue;
            // The prefix and extension that the search pattern added are cut off again, which
            // leaves the calendar's name or "id.name".
            const XCWString title =
                withoutSuffix(find.getFileName(), extensionLength, static_cast<size_t>(prefix.length()));
            bool held = false;
            for (auto it = root->childrenBegin(); it != root->childrenEnd() && !held; ++it) {
                const XmlNode* item = *it;
                if (!item->getName().equals(row.itemName))
                    continue;
                const XCWString name = childText(item, L"name");
                held = byName ? name.equals(title.data())
                              : (childText(item, L"id") + L"." + name).equals(title.data());
            }
            if (held)
                continue;
            if (byName) {
                addEntry(instructionRoot, row.itemName, L"DELETE", nullptr, title, nullptr);
            } else {
                XCWString id, name;
                splitStoredTitle(title, id, name);
                addEntry(instructionRoot, row.itemName, L"DELETE", &id, name, nullptr);
            }
        } while (more);
    }

    const XCWString folder = readyStagingFolder(row.folder);
    // The instruction is staged even when nothing is to be deleted; it then carries the new id
    // alone.
    return !folder.isEmpty() && saveStaged(instruction, folder + row.sectionName + L".xsyn");
}

namespace {

// Lists for deletion every stored image descriptor under folder (relative
// to the images folder: relative, "" for the images folder itself) that the
// body does not hold with the same id. Only entries whose names hold a "."
// are looked at, sub-folders included.
void collectDeletedImages(const XCWString& folder, const XCWString& relative, const XmlNode* body,
                          XmlNode* instructionRoot, int depth) {
    // The images folder has depth 0, so level 32 is still read and level 33 is not. Images below
    // that are passed over without an error.
    if (depth > kImageWalkDepth)
        return;
    XCFileFind find;
    if (!find.findFile(folder + L"*.*"))
        return;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots())
            continue;
        const XCWString name = find.getFileName();
        if (find.isDirectory()) {
            // Both paths get a final "/", because file names and the search pattern are appended
            // to them directly: "icons/" becomes "icons/small/".
            collectDeletedImages(folder + name + L"/", relative + name + L"/", body, instructionRoot,
                                 depth + 1);
            continue;
        }
        if (!name.endsWith(L".ximg"))
            continue;
        // 5 is the length of ".ximg".
        const XCWString title = withoutSuffix(name, 5);
        const XmlNode* image = nullptr;
        for (auto it = body->childrenBegin(); it != body->childrenEnd() && image == nullptr; ++it)
            if ((*it)->getName().equals(L"image") && childText(*it, L"name").equals(title.data()))
                image = *it;
        // A matching name is not enough, since the id has to agree too. An image stored under the
        // same name with another id, or with a descriptor that cannot be read, is listed for
        // deletion.
        if (image != nullptr) {
            XmlDocument descriptor;
            if (descriptor.load((folder + title + L".ximg").data()) && descriptor.getRoot() != nullptr &&
                childText(descriptor.getRoot(), L"id").equals(childText(image, L"id").data()))
                continue;
        }
        // The images folder itself is named "./", the form that joinStagingFolder() and
        // joinImagesFolder() turn back into the folder.
        const XCWString path = relative.isEmpty() ? XCWString(L"./") : relative;
        addEntry(instructionRoot, L"image", L"DELETE", nullptr, title, &path);
    } while (more);
}

} // namespace

bool XCProcessHttpRequestPutLocked::checkImageRevisions(const LockedRequestRow& row, const XmlDocument& body,
                                                        XCHttpTaskProgress& progress, XmlDocument& answer) {
    const XmlNode* root = body.getRoot();
    XmlDocument instruction;
    XmlNode* instructionRoot = instruction.createRoot(row.instructionRoot);
    instructionRoot->addChild(L"id")->setText(childText(root, L"id"));
    XmlNode* answerRoot = answer.createRoot(row.answerRoot);
    // Both documents get a fixed entry about the categories, so this answer has a child even when
    // no image has to be sent. There is also no early return on equal ids as in checkRevisions().
    answerRoot->addChild(L"action")->setText(L"SEND_CATEGORIES");
    instructionRoot->addChild(L"synchronize")->setText(L"CATEGORIES");

    const XCWString images = editorImagesPath();
    const int count = root->childCount();
    int i = 0;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        ++i;
        const XmlNode* image = *it;
        if (image->getName().equals(row.itemName)) {
            const XCWString name = childText(image, L"name");
            const XCWString path = childText(image, L"path");
            if (!isStagingNamePart(name) || !isStagingFolderText(path))
                return false;
            XmlDocument stored;
            // Images are compared by id, not by revision. Without an images folder nothing counts
            // as stored, so every image of the body is requested and, below, none is listed for
            // deletion.
            const bool same = !images.isEmpty() &&
                              stored.load((joinImagesFolder(images, path) + name + row.extension).data()) &&
                              stored.getRoot() != nullptr &&
                              childText(stored.getRoot(), L"id").equals(childText(image, L"id").data());
            if (!same)
                addEntry(answerRoot, L"image", L"SEND", nullptr, name, &path);
        }
        progress.setPercentDone(100.0 / count * i);
    }
    // The walk starts with an empty relative path, which stands for the images folder itself.
    if (!images.isEmpty())
        collectDeletedImages(images, XCWString(), root, instructionRoot, 0);

    const XCWString folder = readyStagingFolder(row.folder);
    return !folder.isEmpty() && saveStaged(instruction, folder + row.sectionName + L".xsyn");
}

/*
 * Answers the editor's requests for the image library as multipart progress streams that end in a
 * result document. process chooses the answer by the request path, and the three answers run
 * alike: the edition right is checked while a refusal can still be sent, then the header goes out,
 * the progress starts and the finished document is handed to endEditorProgressAnswer. The group
 * answer walks the images folder recursively, the image answer looks up names given by the client,
 * and the tree answer passes on one stored file. Problems found after the header show as elements
 * or a result left out, not as an HTTP status.
 */
#include "http/query/XCProcessHttpRequestGetImage.h"

#include <string>

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/query/XCProcessHttpRequestGetFiles.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// The resource kind whose GUID the group answer gives as both "id" and "idEngine" of the whole
// library.
const int kImagesGuidKind = 11;

// An image name of a request (without extension, relative to the images
// folder) that stays inside the folder.
bool isImageNameInside(const XCWString& name) {
    // An empty name would lead to a file called just ".ximg" in the images folder, so it is turned
    // down before the path check.
    if (name.isEmpty())
        return false;
    XCString utf8;
    wideToUtf8(utf8, name);
    return XCProcessHttpRequestGetFiles::isInsidePath(
        std::string(utf8.data(), static_cast<size_t>(utf8.length())));
}

// To be called after the right check and before the progress starts: the progress parts and the
// result travel in this one multipart answer.
void startImagesHeader(XCProcessHttpRequest& request) {
    request.getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetImage::create() {
    return new XCProcessHttpRequestGetImage();
}

int XCProcessHttpRequestGetImage::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "get.xml"))
        return sendImageGroups();
    if (matchesRequest(path, "getImage.xml"))
        return sendImages();
    if (matchesRequest(path, "getImagesTree.xml"))
        return sendImagesTree();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetImage::sendImageGroups() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    startImagesHeader(*this);
    XCHttpTaskProgress progress(getResponse(), L"imagesGroups");
    progress.start();
    progress.setTitle(editorLanguageText(34935).data());

    XmlDocument result;
    XmlNode* root = result.createRoot(L"imagesGroups");
    // A GUID's text takes 36 characters, or 38 with braces, so 40 leaves room for the closing
    // zero. The size is passed in characters, not bytes.
    wchar_t guid[40];
    editorResourceGuid(kImagesGuidKind).toTextW(guid, sizeof guid / sizeof guid[0]);
    root->addChild(L"id")->setText(guid);
    root->addChild(L"idEngine")->setText(guid);
    XmlNode* images = root->addChild(L"images");
    progress.setPercentDone(0);
    const XCWString folder = editorImagesPath();
    // Without an images folder the client still gets a complete document, with an empty "images"
    // element.
    if (!folder.isEmpty())
        addFolderImages(images, folder, XCWString());
    progress.setPercentDone(75);
    progress.setPercentDone(100);
    return endEditorProgressAnswer(*this, progress, root, false);
}

// The result is one flat list: sub-folders add their images to the same parent element, and "path"
// alone tells where an image lies.
void XCProcessHttpRequestGetImage::addFolderImages(XmlNode* images, const XCWString& imagesFolder,
                                                   const XCWString& relative) {
    const XCWString folder = concat(imagesFolder, relative);
    XCFileFind find;
    if (!find.findFile(concat(folder, L"*")))
        return;
    bool more;
    do {
        // The value tells whether another entry follows the one just fetched, so it is tested at
        // the end of the loop; tested before the body, it would drop the last entry.
        more = find.findNextFile();
        // Following the "." entry would enter the same folder again without end.
        if (find.isDots())
            continue;
        const XCWString name = find.getFileName();
        if (find.isDirectory()) {
            // With relative "icons/" and the sub-folder "small" the next call gets "icons/small/".
            // The closing slash is needed because paths are joined here by plain concatenation.
            addFolderImages(images, imagesFolder, concat(concat(relative, name), L"/"));
            continue;
        }
        // The description stands for the image; its ".img" and ".limg" companions are passed over,
        // so that an image gives one element and not three.
        if (!name.endsWith(L".ximg"))
            continue;
        XmlDocument description;
        if (!description.load(find.getFilePath().data()) || !description.hasRoot())
            continue;
        XCWString id;
        description.getChildText(id, L"id", L"");
        const XCWString title = find.getFileTitle();
        XmlNode* image = images->addChild(L"image");
        image->addChild(L"id")->setText(id);
        image->addChild(L"idEngine")->setText(id);
        image->addChild(L"name")->setText(title);
        image->addChild(L"path")->setText(relative.isEmpty() ? XCWString(L"./") : relative);
        XCWString preview;
        // The result of the read is not looked at: an image without a readable preview stays in
        // the list and keeps its "image64" element.
        readEditorTextFile(concat(concat(folder, title), L".limg"), preview);
        image->addChild(L"image64")->setText(preview);
    } while (more);
}

int XCProcessHttpRequestGetImage::sendImages() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    startImagesHeader(*this);
    XCHttpTaskProgress progress(getResponse(), L"images");
    progress.start();
    progress.setTitle(editorLanguageText(35065).data());
    progress.setPercentDone(100);

    const XCWString folder = editorImagesPath();
    XmlDocument result;
    XmlNode* root = result.createRoot(L"images");
    const XmlNode* params = getUriParams().getRoot();
    // Names are answered in query order, and a name given twice gives two elements.
    for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"name"))
            continue;
        const XCWString& name = (*it)->getText();
        // The check comes before the name is joined to the folder. A name turned down here is left
        // out silently, as is one whose description does not load, so the client must match the
        // answer by "name" and not by position.
        if (folder.isEmpty() || !isImageNameInside(name))
            continue;
        const XCWString base = concat(folder, name);
        XmlDocument description;
        if (!description.load(concat(base, L".ximg").data()) || !description.hasRoot())
            continue;
        XCWString id;
        description.getChildText(id, L"id", L"");
        XmlNode* image = root->addChild(L"image");
        image->addChild(L"id")->setText(id);
        image->addChild(L"idEngine")->setText(id);
        image->addChild(L"name")->setText(name);
        XCWString data;
        // If the data cannot be read the image is still listed, but without "image64", unlike in
        // the group answer.
        if (readEditorTextFile(concat(base, L".img"), data))
            image->addChild(L"image64")->setText(data);
    }
    // The part announces the length of what it carries, measured after the
    // document is made.
    return endEditorProgressAnswer(*this, progress, root, true);
}

int XCProcessHttpRequestGetImage::sendImagesTree() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    startImagesHeader(*this);
    XCHttpTaskProgress progress(getResponse(), L"images");
    progress.start();
    progress.setTitle(editorLanguageText(36175).data());
    progress.setPercentDone(100);

    const XCWString folder = editorImagesPath();
    const XCWString path = concat(folder, L"images.xcfg");
    XCWString text;
    XmlDocument tree;
    // The text itself is not used: reading it only tells a file that is there from a missing one,
    // and the document is then loaded from the path.
    if (!folder.isEmpty() && readEditorTextFile(path, text)) {
        // A file that is there but does not load gives no result part: an
        // empty tree would read as "no groups" and could be saved over it.
        const XmlNode* root = tree.load(path.data()) && tree.hasRoot() ? tree.getRoot() : nullptr;
        return endEditorProgressAnswer(*this, progress, root, true);
    }
    // Without a folder or a readable file the answer is a bare root, which the client reads as a
    // library without groups.
    tree.createRoot(L"root");
    return endEditorProgressAnswer(*this, progress, tree.getRoot(), true);
}

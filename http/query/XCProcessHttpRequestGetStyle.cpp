/*
 * Collects the style files of the configuration folder into one document while reporting progress.
 * The folder is searched twice with the same finder: a first pass counts the files so that a step
 * size is known, a second loads them and adds one style each to an in-memory tree. The response
 * header must precede the progress stream, and endEditorProgressAnswer is handed the finished tree
 * to end the answer.
 */
#include "http/query/XCProcessHttpRequestGetStyle.h"

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/EditorQuerySupport.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const int kStylesGuidKind = 16;
const wchar_t* const kStylePattern = L"*.*.xsty";

// Both passes use this one test, so the number counted and the number stepped through follow the
// same rule.
bool isStyleFile(const XCFileFind& find) {
    return !find.isDots() && !find.isDirectory();
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetStyle::create() {
    return new XCProcessHttpRequestGetStyle();
}

std::unique_ptr<XCHttpTaskProgress> XCProcessHttpRequestGetStyle::makeProgress() {
    return std::unique_ptr<XCHttpTaskProgress>(new XCHttpTaskProgress(getResponse(), L"styles"));
}

int XCProcessHttpRequestGetStyle::process() {
    if (!isBound())
        return 0;
    if (matchesRequest(getPath(), "get.xml"))
        return answerStyles();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetStyle::answerStyles() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    std::unique_ptr<XCHttpTaskProgress> progress = makeProgress();
    progress->start();
    progress->setTitle(editorLanguageText(35063).data());

    const XCWString folder = editorCfgPath();
    const XCWString pattern = concat(folder, kStylePattern);
    int count = 0;
    XCFileFind find;
    if (!folder.isEmpty() && find.findFile(pattern)) {
        bool more;
        do {
            more = find.findNextFile();
            if (isStyleFile(find))
                ++count;
        } while (more);
    }
    // The steps of a full pass add up to 100: 8 files give 12.5 each. An empty folder takes 1.0 to
    // avoid dividing by zero, and the second pass is then skipped.
    const double step = count == 0 ? 1.0 : 100.0 / count;

    XmlDocument result;
    XmlNode* root = result.createRoot(L"styles");
    const XCGuid guid = editorResourceGuid(kStylesGuidKind);
    // Both ids carry the GUID of the whole style collection; the styles below have their own ids.
    root->setChildGuid(L"id", guid);
    root->setChildGuid(L"idEngine", guid);

    double total = 0;
    if (count > 0 && find.findFile(pattern)) {
        bool more;
        do {
            more = find.findNextFile();
            if (!isStyleFile(find))
                continue;
            // Counted before loading, so a file that cannot be read still advances the progress,
            // although it adds no style.
            total += step;
            XmlDocument file;
            if (file.load(find.getFilePath().data()) && file.hasRoot()) {
                const XmlNode* source = file.getRoot();
                const auto text = [source](const wchar_t* path) {
                    XCWString out;
                    source->getChildText(out, path, L"");
                    return out;
                };
                const XCWString fontStyle = text(L"font/style");
                XmlNode* style = root->addChild(L"style");
                style->addChild(L"id")->setText(text(L"id"));
                style->addChild(L"idEngine")->setText(text(L"id"));
                style->addChild(L"version")->setText(text(L"version"));
                style->addChild(L"name")->setText(text(L"name"));
                style->addChild(L"font")->setText(text(L"font/name"));
                // One word in the file holds both properties. ITALICBOLD sets both flags, BOLD or
                // ITALIC one, and a different or missing word leaves both at F.
                const bool bold = fontStyle.equals(L"ITALICBOLD") || fontStyle.equals(L"BOLD");
                const bool italic = fontStyle.equals(L"ITALICBOLD") || fontStyle.equals(L"ITALIC");
                style->addChild(L"bold")->setText(bold ? L"T" : L"F");
                style->addChild(L"italic")->setText(italic ? L"T" : L"F");
                style->addChild(L"size")->setText(text(L"font/size"));
                style->addChild(L"orientation")->setText(text(L"font/orientation"));
                style->addChild(L"color")->setText(text(L"font/color"));
            }
            progress->setPercentDone(total);
        } while (more);
    }
    return endEditorProgressAnswer(*this, *progress, root, false);
}

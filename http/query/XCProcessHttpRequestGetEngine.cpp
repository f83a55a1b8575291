#include "http/query/XCProcessHttpRequestGetEngine.h"

#include <exception>

#include "drivers/framework/XCDriverTypeTable.h"
#include "events/system/SystemEventAppEditorImport.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCVersion.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCHttpTaskProgress.h"

const wchar_t* const XCProcessHttpRequestGetEngine::kEngineVersion = L"4.29.0";

namespace {

// Resource kind of the communication system's change stamp.
const int kCommSystemGuidKind = 3;

struct EngineFamilyEntry {
    const wchar_t* type;
    int textId;
};

const EngineFamilyEntry kEngineFamilies[] = {
    {L"MEASURE", 796},    {L"PROTECTION", 33895}, {L"REACTIVE", 35053},  {L"INOUT", 33882},
    {L"QUALITY", 33045},  {L"OTHERS", 33896},     {L"CONVERTER", 33965}, {L"PARKING", 33970},
    {L"ELECTRIC", 35741}, {L"EMBEDDED", 35742},   {L"ENGINES", 35743},
};

XCWString engineTextId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetEngine::create() {
    return new XCProcessHttpRequestGetEngine();
}

int XCProcessHttpRequestGetEngine::process() {
    if (!isBound())
        return 0;
    if (matchesRequest(getPath(), "getCommSystem.xml"))
        return answerCommSystem();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetEngine::answerCommSystem() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XCWString editorVersion;
    getUriParams().getChildText(editorVersion, L"editorVersion", L"0.0");
    int comparison = 5;
    try {
        XCVersion version;
        comparison = version.compareVersions(kEngineVersion, editorVersion.data());
    } catch (const std::exception&) {
        comparison = 5; // a version text that is not ASCII matches nothing
    }
    const bool matches = comparison == 1 || comparison == 2;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();

    XmlDocument result;
    if (matches) {
        XmlNode* root = result.createRoot(L"commSystem");
        root->addChild(L"version")->setText(kEngineVersion);
        root->addChild(L"maxUsersAllowed")->setTextInt(hooks ? hooks->getMaxSystemUsers() : -1);
    } else {
        result.createRoot(L"errors");
    }
    postSystemEvent(new SystemEventAppEditorImport(), XCWString(L""));
    XCHttpResponse* response = getResponse();
    response->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagMultipart);
    XCHttpTaskProgress progress(response, L"commSystem");
    progress.start();
    progress.setTitle(engineTextId(34935).data());

    if (!matches) {
        XCWString text;
        getLanguageString(36173, text);
        result.getRoot()->addChild(L"error")->setText(text);
        progress.setPercentDone(100);
    } else {
        int bits = 0;
        const XmlNode* params = getUriParams().getRoot();
        if (params) {
            for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
                const XmlNode* child = *it;
                if (!child->getName().equals(L"info"))
                    continue;
                const XCWString& value = child->getText();
                if (value.equals(L"ID"))
                    bits |= 0x1;
                else if (value.equals(L"SUPPORTED"))
                    bits |= 0x2;
                else if (value.equals(L"DEVICES"))
                    bits |= 0x10;
            }
        }
        XmlNode* root = result.getRoot();
        if (bits == 0 || (bits & 0x1) != 0) {
            XCString guid = hooks ? hooks->getResourceGuid(kCommSystemGuidKind) : XCString();
            root->addChild(L"id")->setTextUtf8(guid.data());
            root->addChild(L"idEngine")->setTextUtf8(guid.data());
        }
        if (bits == 0 || (bits & 0x2) != 0) {
            addDeviceFamilies(*this, result, progress);
            addSupportedDevices(*this, result, progress);
        }
        progress.setPercentDone(50);
        progress.setPercentDone(75);
        progress.setPercentDone(100);
    }
    progress.stop();
    response->beginMultipartPart(0);
    writeXmlNode(result.getRoot(), true);
    response->endMultipart();
    return finish();
}

void XCProcessHttpRequestGetEngine::addDeviceFamilies(XCProcessHttpRequestGetEngine&, XmlDocument& result,
                                                      XCHttpTaskProgress& progress) {
    XmlNode* families = result.getRoot()->addChild(L"families");
    for (const EngineFamilyEntry& entry : kEngineFamilies) {
        XmlNode* family = families->addChild(L"family");
        family->addChild(L"type")->setText(entry.type);
        const XCWString first = engineTextId(entry.textId);
        if (entry.textId == 33882) {
            const XCWString second = engineTextId(33883);
            addTextElement(family, first.data(), L"/", second.data(), static_cast<const wchar_t*>(nullptr));
        } else {
            addTextElement(family, first.data(), static_cast<const wchar_t*>(nullptr));
        }
        progress.setPercentDone(progress.getPercentDone() + 100.0 / 28.0);
    }
}

void XCProcessHttpRequestGetEngine::addSupportedDevices(XCProcessHttpRequestGetEngine&, XmlDocument& result,
                                                        XCHttpTaskProgress& progress) {
    XmlNode* supported = result.getRoot()->addChild(L"supportedDevices");
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    for (int index = 0; index < kSupportedIndexes; ++index) {
        progress.setPercentDone(progress.getPercentDone() + 25.0 / 244.0);
        // A client that has gone gets nothing more: the walk ends.
        if (progress.clientGone())
            break;
        if (table == nullptr || !table->isAvailable(index))
            continue;
        XmlNode* driver = supported->addChild(L"driver");
        driver->addChild(L"type")->setText(table->getDriverTypeText(index));
        const XCWString name = table->getDriverDisplayName(index);
        addTextElement(driver, name.data(), static_cast<const wchar_t*>(nullptr));
        driver->addChild(L"family")->setText(table->getDriverFamily(index));
        driver->addChild(L"hasAnalogView")->setText(table->hasAnalogView(index) ? L"T" : L"F");
        driver->addChild(L"hasTextView")->setText(table->hasTextView(index) ? L"T" : L"F");
        addFileElement(driver, L"imageLittle", table->getDriverImageLittle(index).data(), true);
        addFileElement(driver, L"imageMedium", table->getDriverImageMedium(index).data(), true);
        addFileElement(driver, L"imageLarge", table->getDriverImageLarge(index).data(), true);
    }
}

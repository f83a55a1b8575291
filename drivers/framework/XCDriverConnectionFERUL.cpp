#include "drivers/framework/XCDriverConnectionFERUL.h"

#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCFERUL.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

XCDriverConnectionFERUL::XCDriverConnectionFERUL() {}

XCDriverConnectionFERUL::~XCDriverConnectionFERUL() {}

int XCDriverConnectionFERUL::requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                              XmlDocument* document) {
    return readConverterConfig(line, progress, document);
}

int XCDriverConnectionFERUL::readConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                 XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    XCFERUL client;
    client.setTarget(getAddress().data(), getSocketCfg());
    converterProgress(progress, 0);
    FerulSetupRecord record;
    if (!client.readSetup(record))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 50);
    XCFERUL::writeDeviceCfg(record, *document);
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionFERUL::writeConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                  XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    converterProgress(progress, 0);
    FerulSetupRecord record;
    XCFERUL::readDeviceCfg(*document, record);
    converterProgress(progress, 50);
    XCFERUL client;
    client.setTarget(getAddress().data(), getSocketCfg());
    if (!client.writeSetup(record))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionFERUL::writeConverterNetwork(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                   XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    converterProgress(progress, 0);
    const std::string mac = converterChildText(root, L"mac", "");
    const std::string netmask = converterChildText(root, L"netmask", "255.255.0.0");
    const std::string gateway = converterChildText(root, L"gateway", "0.0.0.0");
    XCFERUL client;
    client.setTarget(getAddress().data(), getSocketCfg());
    if (!client.assignAddressByMac(mac.c_str(), netmask.c_str(), gateway.c_str()))
        return REQUEST_NO_ANSWER;
    return pollAfterNetworkChange(progress, document, [&client](XmlDocument* answer) {
        FerulSetupRecord record;
        if (!client.readSetup(record))
            return false;
        XCFERUL::writeDeviceCfg(record, *answer);
        return true;
    });
}

#include "http/edit/sendListenerTest.h"

#include <cstdlib>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"

namespace {

// The bound of the test: the listener answers a test at once.
const int kListenerConnectMs = 10000;
const int kListenerReadMs = 30000;

} // namespace

int sendListenerTest(const XmlDocument& listener, const char* target, bool refuseSelf, int ownPort) {
    const XmlNode* root = listener.getRoot();
    if (root == nullptr || !root->getName().equals(L"listener"))
        return 400;
    XCWString ipText, portText;
    root->getChildText(ipText, L"ip", L"");
    root->getChildText(portText, L"port", L"");
    XCString ip;
    wideToUtf8(ip, ipText);
    XCString portNarrow;
    wideToUtf8(portNarrow, portText);
    char* end = nullptr;
    const long port = std::strtol(portNarrow.data() != nullptr ? portNarrow.data() : "", &end, 10);
    if (ip.isEmpty() || end == portNarrow.data() || port <= 0 || port > 65535)
        return 400;
    if (refuseSelf && (ip.equals("127.0.0.1") || ip.equals("localhost")) && port == ownPort)
        return 400;
    XCHttpClient client;
    client.setTimeouts(kListenerConnectMs, kListenerReadMs);
    const int status = client.put(ip.data(), static_cast<int>(port), target, nullptr, 0, nullptr, nullptr);
    if (status == 401) {
        std::string rest;
        client.readBody(rest);
    }
    client.close();
    return status > 0 ? status : 502;
}

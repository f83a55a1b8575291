#include "http/webtools/XCWebToolsLoopback.h"

#include <atomic>
#include <cwchar>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpClient.h"

namespace {

std::atomic<int> g_loopbackConnectMs{0};
std::atomic<int> g_loopbackReadMs{0};

// The most of a refusal's reason kept for the outer answer.
const size_t kRefusalBytes = 512;

std::string loopbackUtf8(const wchar_t* text) {
    XCString out;
    wideToUtf8(out, XCWString(text ? text : L""));
    return out.data();
}

// One call: connects, sends, answers a challenge once, reads the body.
// body is what is sent for a PUT (null for a GET) and receives the answer.
// refusal, when given, receives the one-line body of a refusal (4xx, 5xx).
int loopbackExchange(const std::string& host, int port, const std::string& path, const std::string* user,
                     const std::string* password, const std::string* body, std::string& answer,
                     std::string* refusal = nullptr) {
    XCHttpClient client(1);
    client.setTimeouts(g_loopbackConnectMs.load(), g_loopbackReadMs.load());
    const char* name = user ? user->c_str() : nullptr;
    const char* secret = password ? password->c_str() : nullptr;
    const int status = body ? client.put(host.c_str(), port, path.c_str(), body->data(),
                                         static_cast<int>(body->size()), name, secret)
                            : client.get(host.c_str(), port, path.c_str(), name, secret);
    if (status >= 400 && refusal != nullptr) {
        if (client.readBody(*refusal, kRefusalBytes) != 0)
            refusal->clear();
        while (!refusal->empty() &&
               (refusal->back() == '\n' || refusal->back() == '\r' || refusal->back() == ' '))
            refusal->pop_back();
    }
    if (status != 200)
        return status;
    return client.readBody(answer) == 0 ? 200 : -2;
}

bool isServicesPath(const wchar_t* path) {
    return path != nullptr && std::wcsncmp(path, L"/services/", 10) == 0;
}

int loopbackCall(const wchar_t* path, XmlDocument& document, const XCHttpRequestUser* user, bool put,
                 std::string* refusal = nullptr) {
    if (!isServicesPath(path))
        return -1;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr || (user == nullptr && hooks->isSecurityEnabled()))
        return 401;
    std::string name, password;
    if (user) {
        name = loopbackUtf8(user->getName().data());
        password = loopbackUtf8(user->getPassword().data());
    }
    const int port = hooks->getHttpPort();
    std::string body;
    if (put) {
        XCString text;
        document.toString(text, true);
        body.assign(text.data(), static_cast<size_t>(text.length()));
    }
    std::string answer;
    int status;
    {
        XCHttpServerWorkerLoan loan(port);
        status = loopbackExchange("127.0.0.1", port, loopbackUtf8(path), user ? &name : nullptr,
                                  user ? &password : nullptr, put ? &body : nullptr, answer, refusal);
    }
    if (status != 200)
        return status;
    if (put && answer.empty())
        return 200;
    XmlDocument parsed;
    if (answer.empty() || !parsed.parse(answer.c_str()) || !parsed.hasRoot())
        return -2;
    document.clear();
    document.parse(answer.c_str());
    return 200;
}

} // namespace

int XCWebToolsLoopback::getXml(const wchar_t* path, XmlDocument& out, const XCHttpRequestUser* user) {
    return loopbackCall(path, out, user, false);
}

int XCWebToolsLoopback::getXml(const wchar_t* path, XmlDocument& out, const XCHttpRequestUser* user,
                               std::string& refusal) {
    refusal.clear();
    return loopbackCall(path, out, user, false, &refusal);
}

bool XCWebToolsLoopback::isWordedRefusal(int status, const std::string& refusal) {
    return status >= 400 && status <= 599 && status != 401 && !refusal.empty();
}

int XCWebToolsLoopback::putXml(const wchar_t* path, XmlDocument& body, const XCHttpRequestUser* user) {
    return loopbackCall(path, body, user, true);
}

int XCWebToolsLoopback::putXml(const wchar_t* path, XmlDocument& body, const XCHttpRequestUser* user,
                               std::string& refusal) {
    refusal.clear();
    return loopbackCall(path, body, user, true, &refusal);
}

void XCWebToolsLoopback::setTimeouts(int connectMs, int readMs) {
    g_loopbackConnectMs.store(connectMs > 0 ? connectMs : 0);
    g_loopbackReadMs.store(readMs > 0 ? readMs : 0);
}

int putXmlToHost(const wchar_t* host, int port, const wchar_t* path, const wchar_t* user,
                 const wchar_t* password, XmlDocument& body) {
    const std::string name = loopbackUtf8(user);
    const std::string secret = loopbackUtf8(password);
    XCString text;
    body.toString(text, true);
    const std::string sent(text.data(), static_cast<size_t>(text.length()));
    std::string answer;
    const int status =
        loopbackExchange(loopbackUtf8(host), port, loopbackUtf8(path), &name, &secret, &sent, answer);
    if (status != 200)
        return status;
    XmlDocument parsed;
    if (answer.empty() || !parsed.parse(answer.c_str()) || !parsed.hasRoot())
        return -2;
    body.clear();
    body.parse(answer.c_str());
    return 200;
}

XCWString getRequestQuery(const XCProcessHttpRequest& request) {
    const XCString& path = request.getPath();
    const int32_t at = path.find("?");
    XCWString out;
    if (at < 0)
        return out;
    std::wstring text;
    for (int32_t i = at; i < path.length(); ++i)
        text += static_cast<wchar_t>(static_cast<unsigned char>(path.data()[i]));
    out = text.c_str();
    return out;
}

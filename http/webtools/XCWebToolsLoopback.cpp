#include "http/webtools/XCWebToolsLoopback.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCHttpConnectionLoop.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpClient.h"

namespace {

std::atomic<int> g_loopbackConnectMs{0};
std::atomic<int> g_loopbackReadMs{0};

// The most of a refusal's reason kept for the outer answer.
const size_t kRefusalBytes = 512;
// The most of an answer's body read.
const size_t kAnswerBytes = 64u * 1024u * 1024u;
// The refusal of a request whose XML form is past what a body may hold.
const char* const kForwardedBodyTooLong =
    "The request body, as the XML request it is handed to, would be longer than 16 MiB";

std::string loopbackUtf8(const wchar_t* text) {
    XCString out;
    wideToUtf8(out, XCWString(text ? text : L""));
    return out.data();
}

// The room a text being read takes next: a quarter more than it has, at
// least kTextRoomStep, so that a text is judged a few times as it grows.
const size_t kTextRoomStep = 256u * 1024u;

size_t nextTextRoom(size_t room, size_t needed) {
    const size_t grown = room + std::max(room / 4, kTextRoomStep);
    return std::max(grown, needed);
}

// The answer's body into out: 0 when it ended properly, -2 when it broke
// off, was malformed or was longer than kAnswerBytes, -3 when the budget
// of answers in flight gave it no room. With room given, the text takes
// its room there before it grows, judged as every answer's room is
// (XCParkedAnswer::claimRoom), so that texts read at once never hold more
// than the budget lets them.
int readCountedBody(XCHttpClient& client, std::string& out, XCAnswerMemory::Claim* room) {
    if (room == nullptr)
        return client.readBody(out, kAnswerBytes);
    out.clear();
    for (;;) {
        int count = 0;
        const char* block = client.readBlock(count);
        if (block == nullptr || count == 0)
            break;
        const size_t needed = out.size() + static_cast<size_t>(count);
        if (needed > kAnswerBytes) {
            client.close();
            return -2;
        }
        if (needed > room->bytes()) {
            const size_t next = std::min(nextTextRoom(room->bytes(), needed), kAnswerBytes);
            if (!XCParkedAnswer::claimRoom(*room, static_cast<int64_t>(next))) {
                client.close();
                return -3;
            }
            if (out.capacity() < next) {
                // Grown to the room claimed, not to what the string's own
                // growth would take (twice its size).
                std::string grown;
                grown.reserve(next);
                grown.append(out);
                out.swap(grown);
            }
        }
        out.append(block, static_cast<size_t>(count));
        if (out.capacity() > room->bytes())
            room->set(out.capacity());
    }
    return client.hasBodyError() ? -2 : 0;
}

// One call: connects, sends, answers a challenge once, reads the body.
// body is what is sent for a PUT (null for a GET) and receives the answer,
// taking its room in room (when given) as it is read (-3: no room came). refusal, when given,
// receives the one-line body of a refusal (4xx, 5xx). A call to this
// server notes its connections in call (when given).
int loopbackExchange(const std::string& host, int port, const std::string& path, const std::string* user,
                     const std::string* password, const std::string* body, std::string& answer,
                     std::string* refusal = nullptr, XCAnswerMemory::Claim* room = nullptr,
                     XCParkedAnswer::LoopbackCall* call = nullptr) {
    XCHttpClient client(1);
    client.setTimeouts(g_loopbackConnectMs.load(), g_loopbackReadMs.load());
    if (call != nullptr) {
        client.setConnectListener([call](int localPort) { call->noteConnection(localPort); });
        // A head the server holds in its queue has not begun: the read bound
        // counts from its beginning.
        const int readMs = client.getReadTimeoutMs();
        client.setHeadWaitRenewal([call, readMs](uint64_t now) { return call->headWaitUntil(now, readMs); });
    }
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
    const int read = readCountedBody(client, answer, room);
    return read == 0 ? 200 : read;
}

// The answer's text parsed into document, once: true when it is
// well-formed and has a root; otherwise the document is left without one
// (nothing of the text stays in it).
bool parseAnswer(const std::string& answer, XmlDocument& document) {
    if (!answer.empty() && document.parse(answer.c_str()) && document.hasRoot())
        return true;
    document.clear();
    return false;
}

bool isServicesPath(const wchar_t* path) {
    return path != nullptr && std::wcsncmp(path, L"/services/", 10) == 0;
}

} // namespace

int XCWebToolsLoopback::call(const wchar_t* path, XmlDocument& document, const XCHttpRequestUser* user,
                             bool put, std::string* refusal) {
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
        // The tree is not needed once it is text (an answer is read into
        // it anew): it goes before the request is made.
        document.clear();
        body.assign(text.data(), static_cast<size_t>(text.length()));
    }
    // A call made again gives back what the last one held first.
    m_document.set(0);
    m_room.set(0);
    // A body the server would refuse unread is not sent: the words say why,
    // where a refusal while it is still being sent would be a broken call.
    if (put && body.size() > XCProcessHttpRequest::kMaxBodyLength) {
        if (refusal != nullptr)
            *refusal = kForwardedBodyTooLong;
        return 413;
    }
    std::string answer;
    int status;
    {
        XCHttpServerWorkerLoan loan(port);
        XCParkedAnswer::LoopbackCall inner;
        status = loopbackExchange("127.0.0.1", port, loopbackUtf8(path), user ? &name : nullptr,
                                  user ? &password : nullptr, put ? &body : nullptr, answer, refusal, &m_room,
                                  &inner);
        // An inner answer that broke off because it gave way for the budget,
        // or whose text found no room in it, is the budget's refusal, as
        // this call's own claim would be: no failure of the server behind.
        if (status == -3 || (status < 0 && inner.gaveWayForBudget())) {
            m_room.set(0);
            if (refusal != nullptr)
                *refusal = XCParkedAnswer::budgetRefusal();
            return 503;
        }
        // So is a head the server took out of its queue unanswered: it was
        // busy with the requests before it.
        if (status < 0 && inner.leftTheQueueUnanswered()) {
            m_room.set(0);
            if (refusal != nullptr)
                *refusal = XCHttpConnectionLoop::queueRefusal();
            return 503;
        }
    }
    if (status != 200 || (put && answer.empty())) {
        m_room.set(0);
        return status;
    }
    // The text takes its room as it is read; before it is
    // parsed the room grows to what the parse and the document take, and
    // the document counts as held from then on, so that what the caller
    // writes of it counts beside it.
    const size_t cost = bodyReadingCost(answer.data(), answer.size());
    if (!XCParkedAnswer::claimRoom(
            m_room, static_cast<int64_t>(bodyParsingRoom(answer.data(), answer.size(), cost)))) {
        m_room.set(0);
        if (refusal != nullptr)
            *refusal = XCParkedAnswer::budgetRefusal();
        return 503;
    }
    if (!parseAnswer(answer, document)) {
        m_room.set(0);
        return -2;
    }
    m_document.set(cost);
    return 200;
}

int XCWebToolsLoopback::getXml(const wchar_t* path, XmlDocument& out, const XCHttpRequestUser* user) {
    return call(path, out, user, false, nullptr);
}

int XCWebToolsLoopback::getXml(const wchar_t* path, XmlDocument& out, const XCHttpRequestUser* user,
                               std::string& refusal) {
    refusal.clear();
    return call(path, out, user, false, &refusal);
}

bool XCWebToolsLoopback::isWordedRefusal(int status, const std::string& refusal) {
    return status >= 400 && status <= 599 && status != 401 && !refusal.empty();
}

int XCWebToolsLoopback::putXml(const wchar_t* path, XmlDocument& body, const XCHttpRequestUser* user) {
    return call(path, body, user, true, nullptr);
}

int XCWebToolsLoopback::putXml(const wchar_t* path, XmlDocument& body, const XCHttpRequestUser* user,
                               std::string& refusal) {
    refusal.clear();
    return call(path, body, user, true, &refusal);
}

void XCWebToolsLoopback::release(XmlDocument& document) {
    document.clear();
    m_document.set(0);
    m_room.set(0);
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
    return parseAnswer(answer, body) ? 200 : -2;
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

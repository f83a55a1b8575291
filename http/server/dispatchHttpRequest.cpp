#include "http/server/dispatchHttpRequest.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCMd5.h"
#include "http/wire/XCHttpResponse.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCHttpServiceMap.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCQueryPeriod.h"
#include "http/wire/XCSocket.h"
#include "http/server/sendStaticFile.h"
#include "platform/XCClock.h"
#include "platform/XCFreeMemory.h"

namespace {

const int kDrainPieceSize = 16000;

// A body of more than this many bytes gives the memory its request took
// back to the system when the request ends; so does an answer of as many,
// at most once in kTrimAfterAnswerMs: a burst of large short answers (a
// status tree of a large site asked many times at once) leaves the heap's
// arenas with much free memory, which would stay resident.
const size_t kTrimAfterBodyBytes = 256 * 1024;
const uint64_t kTrimAfterAnswerMs = 1000;

const char* const kTooManyElementsText =
    "The request body holds more elements than the server reads for a body of its size";
const char* const kDocumentTypeText =
    "The request body declares a document type, which no request of this server takes";

} // namespace

// Every element, object, array or list item (a "<" before a name, a "{", a
// "[" or a ",") and every attribute (a "=" inside a tag, outside its quoted
// values) is a node of about 128 bytes; the texts take four bytes a
// character, and the copy of the body a service reads one more. The marks
// of objects, arrays and lists count wherever they stand, so that a "<" in
// a JSON text hides none of them.
size_t bodyReadingCost(const char* body, size_t length) {
    size_t nodes = 0;
    bool inTag = false;
    char quote = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = body[i];
        if (c == '{' || c == '[' || c == ',') {
            ++nodes;
        } else if (inTag) {
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++nodes;
            } else if (c == '>') {
                inTag = false;
            }
        } else if (c == '<' && i + 1 < length && body[i + 1] != '/' && body[i + 1] != '?' &&
                   body[i + 1] != '!') {
            ++nodes;
            inTag = true;
        }
    }
    return nodes * 128 + length * 5;
}

namespace {

// The longest piece of markup of an XML body, which expat holds whole (the
// rest it hands on as it reads): a tag, a comment or an instruction, from
// its "<" to its end (the body's end for one never ended). A CDATA section
// is text, read in pieces.
size_t longestMarkup(const char* body, size_t length) {
    const std::string_view text(body, length);
    size_t longest = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const size_t found = xmlMarkupEnd(text, at);
        const size_t end = found == std::string_view::npos ? length : found;
        if (text.compare(at, 9, "<![CDATA[") != 0)
            longest = std::max(longest, end - at);
        at = end;
    }
    return longest;
}

} // namespace

// What the body holds once read (its reading cost), and beside it what the
// reader holds only while it reads: the UTF-8 bytes of the text being read
// (the body's length at most), and expat's buffer and the values it builds
// of the longest markup, which it holds whole (its buffer grows by
// doubling, so up to twice the markup each), and 512 KiB for the parser
// itself and the room its buffer and the reader's pieces keep. A JSON body
// (a command of the HTML5 API) is read by a service that holds its texts
// twice more in their wide form while the tree stands (its own values of
// them, and the XML request it hands them on in): eight bytes more a byte
// of the body.
size_t bodyParsingRoom(const char* body, size_t length, size_t readingCost) {
    size_t first = 0;
    while (first < length &&
           (body[first] == ' ' || body[first] == '\t' || body[first] == '\r' || body[first] == '\n'))
        ++first;
    const bool json = first < length && (body[first] == '{' || body[first] == '[');
    return readingCost + length + 4 * longestMarkup(body, length) + 512 * 1024 + (json ? 8 * length : 0);
}

// Ten times the body's size, and a mebibyte for small bodies.
size_t maxBodyReadingCost(size_t length) {
    return length * 10 + 1024 * 1024;
}

// A document type stands only in an XML text's prolog: after a byte-order
// mark, the declaration, comments, instructions and white space. (An
// entity the body declares there would multiply what it costs once read.)
bool declaresDocumentType(const char* body, size_t length) {
    const char* p = body;
    const char* const end = body + length;
    const auto startsWith = [&](const char* mark) {
        const size_t n = std::strlen(mark);
        return static_cast<size_t>(end - p) >= n && std::memcmp(p, mark, n) == 0;
    };
    const auto skipPast = [&](const char* mark) {
        const size_t n = std::strlen(mark);
        for (; static_cast<size_t>(end - p) >= n; ++p) {
            if (std::memcmp(p, mark, n) == 0) {
                p += n;
                return true;
            }
        }
        return false;
    };
    if (startsWith("\xEF\xBB\xBF"))
        p += 3;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (startsWith("<!DOCTYPE"))
            return true;
        if (startsWith("<?")) {
            if (!skipPast("?>"))
                return false;
        } else if (startsWith("<!--")) {
            if (!skipPast("-->"))
                return false;
        } else {
            return false;
        }
    }
}

namespace {

bool beginsWith(const XCString& text, const char* prefix) {
    return std::strncmp(text.data(), prefix, std::strlen(prefix)) == 0;
}

XCString tailAfter(const XCString& text, int32_t start) {
    XCString out;
    out.assignTail(text, start);
    return out;
}

int answerStatus(XCHttpResponse& response, int status, const char* reason) {
    response.writeErrorAnswer(status, XCString(reason));
    return response.finish();
}

int redirect(XCHttpResponse& response, const std::string& location) {
    response.writeHeader(307, XCHttpResponse::FlagLocation, location.c_str());
    return response.finish();
}

// The start page of the application preferences, "html5/index.html" when
// there is none (or the older client's page is named), as an absolute
// path.
std::string startPage() {
    std::string page = "html5/index.html";
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const XCWString configured = hooks == nullptr ? XCWString() : hooks->getStartWebClientPath();
    if (!configured.isEmpty() && configured != XCWString(L"html/index.html")) {
        XCString text;
        wideToUtf8(text, configured);
        page = text.data();
    }
    if (page.find("://") == std::string::npos && page[0] != '/')
        page = "/" + page;
    return page;
}

// The handler factory of a PUT path after "services/". While the editing
// lock is held its services are reached under the lock id, and the services
// kept for the unlocked engine are not reached at all.
XCHttpHandlerFactory routePut(const XCHttpServiceMap& services, const XCString& rest, XCString& handlerPath,
                              XCHttpHeadRefusal* refusal) {
    if (XCHttpHandlerFactory factory = services.find(XCHttpServiceMap::Put, rest, handlerPath, refusal))
        return factory;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr || !hooks->isEngineLocked())
        return services.find(XCHttpServiceMap::PutUnlocked, rest, handlerPath, refusal);
    const int32_t slash = rest.find("/");
    if (slash <= 0 || !hooks->isEngineLockId(rest.data(), static_cast<size_t>(slash)))
        return nullptr;
    return services.find(XCHttpServiceMap::PutLocked, tailAfter(rest, slash + 1), handlerPath, refusal);
}

// The service a request under "services/" goes to (path: the request path
// without its first "/"), by its method: the handler factory, the path the
// handler gets and the service's refusal from the head. Null when no
// service takes it. The dispatch and the check of a head before its body
// is read both route here, so that they never disagree.
XCHttpHandlerFactory routeService(const XCHttpServiceMap& services, int method, const XCString& path,
                                  XCString& handlerPath, XCHttpHeadRefusal* refusal) {
    handlerPath = "";
    if (refusal != nullptr)
        *refusal = nullptr;
    if (!beginsWith(path, "services/"))
        return nullptr;
    const XCString rest = tailAfter(path, 9);
    switch (method) {
    case XCHttpRequestHeader::MethodGet: {
        if (beginsWith(rest, "api/"))
            return nullptr;
        XCHttpHandlerFactory factory = services.find(XCHttpServiceMap::Get, rest, handlerPath, refusal);
        if (factory != nullptr && handlerPath.isEmpty())
            handlerPath = rest;
        return factory;
    }
    case XCHttpRequestHeader::MethodPut:
        return routePut(services, rest, handlerPath, refusal);
    case XCHttpRequestHeader::MethodPost:
        return services.find(XCHttpServiceMap::Post, rest, handlerPath, refusal);
    default:
        return nullptr;
    }
}

// The request path without its first "/".
XCString servedPath(const XCHttpRequestHeader& head) {
    const XCString& requestPath = head.getPath();
    return tailAfter(requestPath, requestPath.length() > 0 && requestPath.at(0) == '/' ? 1 : 0);
}

// Reads and drops the announced body; false when it did not come whole.
bool drainBody(XCSocket& socket, unsigned length) {
    char scratch[kDrainPieceSize];
    while (length > 0) {
        const int asked =
            length < static_cast<unsigned>(kDrainPieceSize) ? static_cast<int>(length) : kDrainPieceSize;
        const int n = socket.receive(scratch, asked, XCSocket::kReadWaitMs);
        if (n <= 0)
            return false;
        length -= static_cast<unsigned>(n);
    }
    return true;
}

// A body that no login could let in is refused from the head, unread (the
// connection loop has not gathered it either): the refusal the body check
// writes (a challenge, after its pause when credentials failed) goes out and
// the connection ends with it, since the unread body cannot be told from a
// further request. False when the check lets the body in after all (the
// logins changed since the loop looked): the body is then read as any
// other.
bool refusedFromHead(XCSocket& socket, XCHttpRequestHeader& head, XCHttpResponse& response) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (head.getContentLength() == 0 || hooks == nullptr ||
        hooks->bodyLoginOf(head, socket) != XCHttpServiceHooks::BodyRefused)
        return false;
    const XCSocket::ClientFraming framing = socket.getClientFraming();
    socket.setClientFraming(head.isHttp10() ? XCSocket::ClientHttp10 : XCSocket::ClientHttp11Close);
    char empty[33];
    md5Hex(nullptr, 0, empty);
    if (hooks->admitsBody(head, response, empty)) {
        socket.setClientFraming(framing);
        return false;
    }
    response.finish();
    return true;
}

int runHandler(XCProcessHttpRequest* created, XCSocket& socket, XCHttpRequestHeader& head,
               XCHttpResponse& response, const XCString& handlerPath, bool routeRefuses) {
    std::unique_ptr<XCProcessHttpRequest> handler(created);
    if (head.getMethod() == XCHttpRequestHeader::MethodPost && head.getContentLength() == 0 &&
        !handler->acceptsEmptyPost())
        return answerStatus(response, 400, "This request needs a body");
    // A route with a refusal of its own (an upload) answers it itself; the
    // list of a service's requests needs no login.
    if (!routeRefuses && !beginsWith(handlerPath, "help") && refusedFromHead(socket, head, response))
        return 0;
    const int status = handler->prepare(head, response, handlerPath, &socket);
    if (status != 200) {
        const int result = answerStatus(response, status,
                                        status == 413 ? "The request body is longer than 16 MiB"
                                                      : "The request body did not come whole");
        // A body that was refused unread cannot be told from a further
        // request: the connection ends with this answer.
        return status == 413 ? 0 : result;
    }
    // No body is read into anything before the request's login holds: a
    // request without one costs its challenge and nothing more.
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // The list of a service's requests ("help") needs no login and reads
    // no body: the body goes unread.
    if (handler->isHelpMode())
        handler->freeBody();
    if (handler->getBodyLength() > 0 && hooks != nullptr &&
        !hooks->admitsBody(head, response, handler->getBodyDigest())) {
        handler->freeBody();
        return response.finish();
    }
    int refused = 0;
    if (handler->getBodyLength() > 0 && handler->takesTextBody()) {
        if (!handler->requireUtf8Text(handler->getBody(), static_cast<size_t>(handler->getBodyLength()),
                                      refused))
            return refused;
        if (declaresDocumentType(handler->getBody(), static_cast<size_t>(handler->getBodyLength()))) {
            handler->freeBody();
            return handler->answerError(400, XCString(kDocumentTypeText));
        }
        const size_t cost =
            bodyReadingCost(handler->getBody(), static_cast<size_t>(handler->getBodyLength()));
        if (cost > maxBodyReadingCost(static_cast<size_t>(handler->getBodyLength()))) {
            handler->freeBody();
            return handler->answerError(413, XCString(kTooManyElementsText));
        }
        // The parse takes its room in the answers' budget, as a whole
        // conversion of an answer does, so that the bodies parsed at once
        // stay within it.
        if (!handler->takeBodyRoom(
                bodyParsingRoom(handler->getBody(), static_cast<size_t>(handler->getBodyLength()), cost))) {
            handler->freeBody();
            return handler->answerError(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
        }
    }
    // A "begin" or "end" that is not a date of the query form is refused
    // 400 before the service sees it, whatever else the service reads.
    XCString reason;
    if (!XCQueryPeriod::checkDateTexts(handler->getUriParams(), reason))
        return handler->answerError(400, reason);
    return handler->process();
}

// The dispatch of a request the engine has let in: dispatchHttpRequestTo
// counts it in and out around this.
int dispatchCounted(XCSocket& socket, XCHttpRequestHeader& head, const XCHttpServiceMap& services) {
    XCHttpResponse response(socket);

    const XCString path = servedPath(head);
    const int method = head.getMethod();
    if (method != XCHttpRequestHeader::MethodGet && method != XCHttpRequestHeader::MethodPut &&
        method != XCHttpRequestHeader::MethodPost) {
        // The method may be HEAD, whose answer has no body; its head still
        // says what a body would be.
        response.setContentType("text/plain; charset=utf-8");
        response.writeHeader(501, XCHttpResponse::FlagNoBody);
        return response.finish();
    }

    XCHttpHandlerFactory factory = nullptr;
    XCString handlerPath;
    if (method == XCHttpRequestHeader::MethodGet) {
        if (path.isEmpty())
            return redirect(response, startPage());
        if (path.equals("device-id"))
            return sendStaticFile(head, XCString("html/device-id"), response);
        if (beginsWith(path, "html/") || path.equals("html")) {
            if (path.equals("html") || path.equals("html/") || path.equals("html/index.html"))
                return redirect(response, "/html5/index.html");
            return sendStaticFile(head, path, response);
        }
        if (beginsWith(path, "html5"))
            return sendHtml5File(head, path, response);
        if (path.find("favicon.ico") >= 0)
            return sendStaticFile(head, XCString("/html5/favicon.ico"), response);
        if (beginsWith(path, "services/api/"))
            return sendRequestDescription(head, tailAfter(path, 9), response);
    }
    XCHttpHeadRefusal refusal = nullptr;
    factory = routeService(services, method, path, handlerPath, &refusal);

    if (factory != nullptr) {
        if (XCProcessHttpRequest* handler = factory())
            return runHandler(handler, socket, head, response, handlerPath,
                              head.getContentLength() > 0 && refusal != nullptr &&
                                  refusal(head, handlerPath, &socket));
    }

    // No service takes the request: its body is read and dropped so that the
    // connection can go on, unless it is longer than any service would take.
    const unsigned length = head.getContentLength();
    if (length > XCProcessHttpRequest::kMaxBodyLength) {
        answerStatus(response, 413, "The request body is longer than 16 MiB");
        return 0;
    }
    if (length > 0 && !drainBody(socket, length)) {
        answerStatus(response, 400, "The request body did not come whole");
        return 0;
    }
    return answerStatus(response, 404, "No service answers this path");
}

} // namespace

XCHttpRoute routeOfRequestHead(const XCHttpRequestHeader& head, const XCSocket* socket) {
    XCString handlerPath;
    XCHttpHeadRefusal refusal = nullptr;
    const XCHttpHandlerFactory factory =
        routeService(XCHttpServiceMap::instance(), head.getMethod(), servedPath(head), handlerPath, &refusal);
    if (factory == nullptr)
        return RouteNone;
    if (beginsWith(handlerPath, "help"))
        return RouteHelp;
    return refusal != nullptr && refusal(head, handlerPath, socket) ? RouteRefused : RouteService;
}

bool answerMayBeLong(const XCHttpRequestHeader& head) {
    if (head.getMethod() != XCHttpRequestHeader::MethodGet)
        return false;
    const XCString path = servedPath(head);
    if (!beginsWith(path, "services/"))
        return false;
    const XCString rest = tailAfter(path, 9);
    if (beginsWith(rest, "api/"))
        return false;
    XCString handlerPath;
    bool longAnswer = false;
    XCHttpServiceMap::instance().find(XCHttpServiceMap::Get, rest, handlerPath, nullptr, &longAnswer);
    return longAnswer;
}

bool answerIsForwarded(const XCHttpRequestHeader& head) {
    const int method = head.getMethod();
    if (method != XCHttpRequestHeader::MethodGet && method != XCHttpRequestHeader::MethodPut &&
        method != XCHttpRequestHeader::MethodPost)
        return false;
    return beginsWith(servedPath(head), "services/html5Api/") && !answerMayBeLong(head);
}

namespace {

// The answers that may be long being made now: the last of them to end gives
// the heap's free memory back, once for a burst of them.
std::atomic<int> g_longAnswersMade{0};

// When a large short answer last gave the heap's free memory back, and the
// requests being answered now.
std::atomic<uint64_t> g_lastAnswerTrimMs{0};
std::atomic<int> g_requestsInProgress{0};

// A large short answer's turn to give the free memory back: it is the last
// request in progress (a burst ends with it), or none gave it within
// kTrimAfterAnswerMs.
bool answerTrimDue(bool lastRequest) {
    const uint64_t now = XCClock::monotonicMs();
    if (lastRequest) {
        g_lastAnswerTrimMs.store(now);
        return true;
    }
    uint64_t last = g_lastAnswerTrimMs.load();
    return (last == 0 || now - last >= kTrimAfterAnswerMs) &&
           g_lastAnswerTrimMs.compare_exchange_strong(last, now);
}

} // namespace

int dispatchHttpRequest(XCSocket& socket, XCHttpRequestHeader& head) {
    // What a long answer or a large body's request took (the records read,
    // the body, its document, the answer built from it) goes back to the
    // system, not only to the heap: the resident size returns to where it
    // was.
    // A large body is one that came: a body refused from its head (no login,
    // past the 16 MiB) held nothing, and a flood of such heads would
    // otherwise trim the heap once each, one after the other on every
    // worker, while the other clients' requests wait for them.
    struct GiveBack {
        bool longAnswer;
        const XCSocket& socket;
        uint64_t handedBefore;
        uint64_t receivedBefore;
        // A body the connection loop gathered, read or not.
        bool gatheredLargeBody;
        ~GiveBack() {
            const bool lastLong = longAnswer && g_longAnswersMade.fetch_sub(1) == 1;
            const bool lastRequest = g_requestsInProgress.fetch_sub(1) == 1;
            const bool largeBody =
                gatheredLargeBody || socket.getReceivedCount() - receivedBefore >= kTrimAfterBodyBytes;
            const bool largeAnswer =
                !longAnswer && socket.getHandedCount() - handedBefore >= kTrimAfterBodyBytes;
            if (lastLong || largeBody || (largeAnswer && answerTrimDue(lastRequest)))
                giveBackFreeMemory();
        }
    } giveBack{answerMayBeLong(head), socket, socket.getHandedCount(), socket.getReceivedCount(),
               socket.getHeldCount() >= kTrimAfterBodyBytes};
    g_requestsInProgress.fetch_add(1);
    if (giveBack.longAnswer)
        g_longAnswersMade.fetch_add(1);
    return dispatchHttpRequestTo(socket, head, XCHttpServiceMap::instance());
}

bool readsNothingAReloadFrees(const XCHttpRequestHeader& head) {
    return head.getMethod() == XCHttpRequestHeader::MethodGet && beginsWith(servedPath(head), "html5");
}

int dispatchHttpRequestTo(XCSocket& socket, XCHttpRequestHeader& head, const XCHttpServiceMap& services) {
    // The browser client's own files are served while a reload holds the
    // engine or waits for the requests in progress.
    if (readsNothingAReloadFrees(head))
        return dispatchCounted(socket, head, services);
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr && !hooks->enterRequest()) {
        XCHttpResponse response(socket);
        return answerStatus(response, 503, "The engine is busy; ask again later");
    }
    // A reload waits for the request until it is answered, since the
    // request may walk the drivers and documents that the reload frees.
    struct Leave {
        const XCHttpServiceHooks* hooks;
        ~Leave() {
            if (hooks != nullptr)
                hooks->leaveRequest();
        }
    } leave{hooks};
    return dispatchCounted(socket, head, services);
}

#include "drivers/charge_points/XCDriverDeviceBaseHttp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <cerrno>
#include <unistd.h>

#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/XCClock.h"

using Domain::CoreExceptionNS::CoreException;

namespace {

// Where httpGetToFile puts its files, each made new by mkstemp.
const wchar_t* const kDownloadFolder = L"/tmp/";

// The host and port each driver (by name) called first over HTTPS.
struct HttpsHostTable {
    std::mutex mutex;
    std::map<std::wstring, std::pair<std::wstring, int>> hosts;
};

HttpsHostTable& httpsHostTable() {
    static HttpsHostTable table;
    return table;
}

// Each byte zero-extended, up to the first NUL.
XCWString widenBytes(const char* bytes) {
    XCWString out;
    if (bytes == nullptr)
        return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p)
        out.appendChar(static_cast<wchar_t>(*p));
    return out;
}

XCWString widenCredential(const XCString& text) {
    return text.isEmpty() ? XCWString(L"-") : widenBytes(text.data());
}

// Each character cut to one byte.
void narrowInto(XCString& out, const XCWString& text) {
    for (int32_t i = 0; i < text.length(); ++i)
        out.appendChar(static_cast<char>(text.data()[i]));
}

const char* credential(const XCString& text) {
    return text.isEmpty() ? nullptr : text.data();
}

void prepareAnswer(XCString& answer) {
    answer = XCString();
    answer.ensureGrowthPolicy(XCString::GrowthSmall);
}

// Reads and drops what is left of the answer body, so that the connection
// can carry the next request.
void drainBody(XCHttpClient& client) {
    int count = 0;
    while (client.readBlock(count) != nullptr && count > 0) {
    }
}

} // namespace

XCDriverDeviceBaseHttp::XCDriverDeviceBaseHttp(XCDriverVars* variables)
    : XCDriverDevice(variables), httpClient(1), httpsClientFactory(nullptr) {
    httpClient.setAbandonFlag(&callsAbandoned);
}

XCDriverDeviceBaseHttp::~XCDriverDeviceBaseHttp() {
    httpClient.close();
    if (httpsClient && httpsClient->isConnected())
        httpsClient->disconnect();
    httpsClient.reset();
}

int XCDriverDeviceBaseHttp::loadConfig(const XmlNode* element) {
    return XCDriverDevice::loadConfig(element);
}

class XCDriverDeviceBaseHttp::CallTurn {
public:
    CallTurn(XCDriverDeviceBaseHttp& driver, const wchar_t* refusal)
        : owner(driver), lock(&driver.callMutex), endedBefore(driver.turnsEnded.load()) {
        const int ahead = owner.callQueue.fetch_add(1);
        const int leftBefore = owner.callsLeft.load();
        const CallBound bound = owner.callBound();
        if (bound.refuseUnanswered && owner.lastCallUnanswered.load()) {
            // The last exchange went unanswered: this caller is told so at
            // once, without waiting behind it.
            outcome = kCallSilent;
            logMessage(LogDebug, L"%ls (the last exchange went unanswered)", refusal);
            return;
        }
        // The turn is waited for in short slices: a caller that stands
        // behind queueLimit others gives up as soon as the exchange that
        // holds the turn has run past slowMs (the server is slow to answer
        // it), and every caller once waitMs has passed. Behind exchanges
        // that are answered at once, callers wait their turn.
        const uint64_t began = XCClock::monotonicMs();
        for (;;) {
            const uint64_t now = XCClock::monotonicMs();
            const uint64_t waited = now - began;
            if (bound.waitMs != kCallWaitForever && waited >= bound.waitMs)
                break;
            uint32_t slice =
                bound.waitMs == kCallWaitForever
                    ? kCallWaitSliceMs
                    : static_cast<uint32_t>(std::min<uint64_t>(kCallWaitSliceMs, bound.waitMs - waited));
            if (bound.queueLimit <= 0)
                slice = bound.waitMs == kCallWaitForever ? kCallWaitForever
                                                         : static_cast<uint32_t>(bound.waitMs - waited);
            if (lock.lock(slice) != 0) {
                taken = true;
                owner.turnHeldSinceMs.store(XCClock::monotonicMs());
                break;
            }
            if (bound.queueLimit > 0 && ahead - (owner.callsLeft.load() - leftBefore) >= bound.queueLimit) {
                const uint64_t since = owner.turnHeldSinceMs.load();
                if (since != 0 && XCClock::monotonicMs() - since >= bound.slowMs) {
                    outcome = heldAllAlong() ? kCallHeld : kCallBusy;
                    logMessage(LogDebug, L"%ls (%d callers wait behind a slow exchange)", refusal, ahead);
                    return;
                }
            }
        }
        if (!taken) {
            outcome = heldAllAlong() ? kCallHeld : kCallBusy;
            logMessage(bound.waitMs == kCallWaitForever ? LogErr : LogDebug, L"%ls", refusal);
            return;
        }
        if (bound.refuseUnanswered && owner.lastCallUnanswered.load()) {
            // The exchange this caller waited behind went unanswered.
            outcome = kCallSilent;
            giveBack();
        }
    }
    ~CallTurn() {
        if (taken)
            giveBack();
        owner.callsLeft.fetch_add(1);
        owner.callQueue.fetch_sub(1);
    }
    CallTurn(const CallTurn&) = delete;
    CallTurn& operator=(const CallTurn&) = delete;
    bool isTaken() const { return taken; }
    // Why a caller without its turn has none: kCallBusy (others held it one
    // after another, answered, for the whole wait), kCallHeld (one exchange
    // held it, unanswered yet, for the whole wait, or past slowMs) or
    // kCallSilent (the last exchange went unanswered).
    int refusal() const { return outcome; }
    // Tells the driver whether the exchange made in this turn was answered
    // (an HTTP status) or not (nothing came, or nothing could be sent).
    int noteExchange(int status) {
        if (status > 0)
            owner.lastCallUnanswered.store(false);
        else if (status == -1 || status == -2)
            owner.lastCallUnanswered.store(true);
        return status;
    }

private:
    // Whether the turn is held now by an exchange that has held it since
    // this caller came (or took it, free, just after): no exchange ended
    // during the wait. Within the wait a server that hangs cannot be told
    // from one slow to answer, so this says only that the exchange before
    // the caller has not been answered, not why. The holder's start is
    // read before the count of ended turns: a turn given back in between
    // then shows in the count.
    bool heldAllAlong() const {
        const bool held = owner.turnHeldSinceMs.load() != 0;
        return held && owner.turnsEnded.load() == endedBefore;
    }
    // Gives the taken mutex back, counted as an ended turn before it is
    // free, so that a waiter that sees the count unchanged knows the
    // holder it sees is the one it waited behind.
    void giveBack() {
        owner.turnHeldSinceMs.store(0);
        owner.turnsEnded.fetch_add(1);
        lock.unlock();
        taken = false;
    }

    XCDriverDeviceBaseHttp& owner;
    CSyncLock lock;
    const uint64_t endedBefore;
    bool taken = false;
    int outcome = kCallBusy;
};

XCDriverDeviceBaseHttp::SHttpsCall
XCDriverDeviceBaseHttp::makeHttpsCall(int verb, const wchar_t* tag, const XCString& host, int port,
                                      const XCString& uri, const XCString& user, const XCString& password,
                                      const char* body, bool freshClient) const {
    SHttpsCall call;
    call.verb = verb;
    call.callerTag = XCWString(tag);
    call.host = widenBytes(host.data());
    call.port = port;
    call.uri = widenBytes(uri.data());
    call.user = widenCredential(user);
    call.password = widenCredential(password);
    call.payload = widenBytes(body);
    call.freshClient = freshClient;
    return call;
}

// ------------------------------------------------------------------- GET

int XCDriverDeviceBaseHttp::httpGet(const XCString& host, int port, const XCString& uri, const XCString& user,
                                    const XCString& password, XCString& answer) {
    return getOnKeptConnection(host, port, uri, user, password, answer, 0);
}

int XCDriverDeviceBaseHttp::httpGetWithin(const XCString& host, int port, const XCString& uri,
                                          const XCString& user, const XCString& password, XCString& answer,
                                          int readMs) {
    return getOnKeptConnection(host, port, uri, user, password, answer, readMs > 0 ? readMs : 0);
}

int XCDriverDeviceBaseHttp::httpGetInPieces(const XCString& host, int port, const XCString& uri,
                                            const XCString& user, const XCString& password,
                                            const AnswerPieces& pieces, int readMs, bool& cut) {
    cut = false;
    XCString unused;
    return getOnKeptConnection(host, port, uri, user, password, unused, readMs > 0 ? readMs : 0, &pieces,
                               &cut);
}

int XCDriverDeviceBaseHttp::getOnKeptConnection(const XCString& host, int port, const XCString& uri,
                                                const XCString& user, const XCString& password,
                                                XCString& answer, int readMs, const AnswerPieces* pieces,
                                                bool* cut) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpGet()!");
    if (!turn.isTaken())
        return 0;
    bool answered = false;
    const int status = getInTurn(host, port, uri, user, password, answer, readMs, answered, pieces, cut);
    // An answer whose body broke off was an answer all the same.
    turn.noteExchange(answered ? 200 : status);
    return status;
}

int XCDriverDeviceBaseHttp::getInTurn(const XCString& host, int port, const XCString& uri,
                                      const XCString& user, const XCString& password, XCString& answer,
                                      int readMs, bool& answered, const AnswerPieces* pieces, bool* cut) {
    answered = false;
    prepareAnswer(answer);
    if (httpsClient) {
        XCWString wide;
        const int status = tryHTTPScall(
            makeHttpsCall(0, L"TRY-httpGet", host, port, uri, user, password, nullptr, false), wide);
        if (status == 200) {
            narrowInto(answer, wide);
            if (pieces != nullptr &&
                !(*pieces)(answer.data() != nullptr ? answer.data() : "",
                           static_cast<size_t>(answer.length())) &&
                cut != nullptr)
                *cut = true;
            return 200;
        }
        logMessage(LogAlert, L"@ httpGet, call to 'tryHTTPScall()' didn't work! Returning TIMEOUT (%d)...",
                   status);
        return 504;
    }
    // A bound of this request alone, the kept one's back once it is over.
    struct ReadBound {
        XCHttpClient& client;
        int kept;
        ReadBound(XCHttpClient& c, int readMs) : client(c), kept(readMs > 0 ? c.getReadTimeoutMs() : 0) {
            if (readMs > 0)
                client.setTimeouts(0, readMs);
        }
        ~ReadBound() {
            if (kept > 0)
                client.setTimeouts(0, kept);
        }
    } bound(httpClient, readMs);
    const int status = httpClient.get(host.data(), port, uri.data(), credential(user), credential(password));
    answered = status > 0;
    if (status == 200) {
        // The pieces are gathered first and given to the answer at once:
        // appended one by one, each would copy the whole text so far (a
        // building's list of devices of several MB, read in pieces of a
        // few KB, cost gigabytes of copying).
        std::string body;
        int count = 0;
        while (const char* piece = httpClient.readBlock(count)) {
            if (count <= 0)
                break;
            const void* nul = std::memchr(piece, 0, static_cast<size_t>(count));
            const size_t used =
                nul ? static_cast<size_t>(static_cast<const char*>(nul) - piece) : static_cast<size_t>(count);
            if (pieces != nullptr) {
                if (!(*pieces)(piece, used)) {
                    if (cut != nullptr)
                        *cut = true;
                    httpClient.close();
                    return 200;
                }
            } else {
                body.append(piece, used);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A cut answer is no answer: its caller would take a part for all.
        if (httpClient.hasBodyError()) {
            httpClient.close();
            return -2;
        }
        answer.appendChars(body.c_str());
    } else if (status == 504) {
        httpClient.close();
    } else if (status > 0) {
        drainBody(httpClient);
    }
    return status;
}

bool XCDriverDeviceBaseHttp::httpGetOnes(const XCString& host, int port, const XCString& uri,
                                         const XCString& user, const XCString& password, XCString& answer) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpGetOnes()!");
    if (!turn.isTaken())
        return false;
    prepareAnswer(answer);
    if (httpsClient) {
        XCWString wide;
        const int status = tryHTTPScall(
            makeHttpsCall(0, L"TRY-httpGetOnes", host, port, uri, user, password, nullptr, true), wide);
        if (status == 200) {
            narrowInto(answer, wide);
            return true;
        }
        logMessage(LogAlert,
                   L"@ httpGetOnes, call to 'tryHTTPScall()' didn't work! Returning TIMEOUT (%d)...", status);
        return false;
    }
    XCHttpClient client(1);
    client.setAbandonFlag(&callsAbandoned);
    const int status = client.get(host.data(), port, uri.data(), credential(user), credential(password));
    if (status != 200) {
        if (status == 401)
            drainBody(client);
        return false;
    }
    std::string body;
    client.readBody(body);
    for (char c : body)
        answer.appendChar(c);
    return true;
}

int XCDriverDeviceBaseHttp::httpGetToFile(const XCString& host, int port, const XCString& uri,
                                          const XCString& user, const XCString& password,
                                          XCWString& fileName) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpGetToFile()!");
    if (!turn.isTaken())
        return 0;
    fileName = XCWString();
    const int status = httpClient.get(host.data(), port, uri.data(), credential(user), credential(password));
    if (status == 504) {
        httpClient.close();
        return status;
    }
    if (status != 200) {
        if (status > 0)
            drainBody(httpClient);
        return status;
    }
    // A new private file with a name nobody could guess and plant a link
    // at first.
    XCWString path;
    const int fd = createPrivateFileW(XCWString(kDownloadFolder), L"telvaro-http-", path);
    bool ok = fd >= 0;
    int count = 0;
    while (const char* piece = httpClient.readBlock(count)) {
        if (count <= 0)
            break;
        for (int done = 0; ok && done < count;) {
            const ssize_t n = ::write(fd, piece + done, static_cast<size_t>(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? static_cast<int>(n) : 0;
        }
    }
    ok = ok && !httpClient.hasBodyError() && ::fsync(fd) == 0;
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        if (fd >= 0)
            removeFileW(path);
        return -2;
    }
    fileName = path;
    return 0;
}

// ------------------------------------------------------------------- POST

bool XCDriverDeviceBaseHttp::postOnce(const XCString& host, int port, const XCString& uri,
                                      const XCString& user, const XCString& password, const char* body,
                                      int bodyLength, XCString* answer) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpPost()!");
    if (!turn.isTaken())
        return false;
    if (httpsClient) {
        XCWString wide;
        const int status =
            tryHTTPScall(makeHttpsCall(2, L"TRY-httpPost", host, port, uri, user, password,
                                       std::string(body ? body : "", body ? bodyLength : 0).c_str(), false),
                         wide);
        if (status == 200) {
            if (!wide.isEmpty())
                logMessage(LogEmerg, L"Ep! We're waiting for no POST response! Is this ok?");
            return true;
        }
        logMessage(LogAlert, L"@ httpPost, call to 'tryHTTPScall()' didn't work! Returning TIMEOUT (%d)...",
                   status);
        return false;
    }
    const std::string copy(body ? body : "", body ? static_cast<size_t>(bodyLength) : 0u);
    XCHttpClient client(1);
    client.setAbandonFlag(&callsAbandoned);
    const int status = client.post(host.data(), port, uri.data(), copy.data(), static_cast<int>(copy.size()),
                                   credential(user), credential(password));
    if (status == 200 && answer != nullptr) {
        // At most what the server announced; an answer without a length
        // (chunked or deflated) is taken whole.
        const long long announced = client.getAnswerHead().contentLength;
        std::string received;
        client.readBody(received);
        size_t take = received.size();
        if (announced >= 0 && static_cast<unsigned long long>(announced) < take)
            take = static_cast<size_t>(announced);
        for (size_t i = 0; i < take; ++i)
            answer->appendChar(received[i]);
    } else if (status == 303 || status == 401) {
        drainBody(client);
    }
    return status == 200 || status == 204 || status == 205 || status == 303;
}

bool XCDriverDeviceBaseHttp::httpPost(const XCString& host, int port, const XCString& uri,
                                      const XCString& user, const XCString& password, const char* body,
                                      int bodyLength, XCString& answer) {
    return postOnce(host, port, uri, user, password, body, bodyLength, &answer);
}

bool XCDriverDeviceBaseHttp::httpPost(const XCString& host, int port, const XCString& uri,
                                      const XCString& user, const XCString& password, const char* body,
                                      int bodyLength) {
    return postOnce(host, port, uri, user, password, body, bodyLength, nullptr);
}

// ------------------------------------------------------------------- PUT

bool XCDriverDeviceBaseHttp::httpPutOnes(const XCString& host, int port, const XCString& uri,
                                         const XCString& user, const XCString& password, const char* body,
                                         int bodyLength) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpPutOnes()!");
    if (!turn.isTaken())
        return false;
    if (httpsClient) {
        XCWString wide;
        const int status =
            tryHTTPScall(makeHttpsCall(1, L"TRY-httpPutOnes", host, port, uri, user, password,
                                       std::string(body ? body : "", body ? bodyLength : 0).c_str(), true),
                         wide);
        if (status == 204) {
            if (!wide.isEmpty())
                logMessage(LogEmerg, L"Ep! We're waiting for no PUT response! Is this ok?");
            return true;
        }
        logMessage(LogAlert,
                   L"@ httpPutOnes, call to 'tryHTTPScall()' didn't work! Returning TIMEOUT (%d)...", status);
        return false;
    }
    XCHttpClient client(1);
    client.setAbandonFlag(&callsAbandoned);
    const int status =
        client.put(host.data(), port, uri.data(), body, bodyLength, credential(user), credential(password));
    if (status == 401)
        drainBody(client);
    return status == 200 || status == 204;
}

// The PUT of httpPut; the caller holds callMutex. 1 success, 0 failure.
int XCDriverDeviceBaseHttp::putOnKeptConnection(const XCString& host, int port, const XCString& uri,
                                                const XCString& user, const XCString& password,
                                                const char* body, int bodyLength) {
    if (httpsClient) {
        XCWString wide;
        const int status =
            tryHTTPScall(makeHttpsCall(1, L"TRY-httpPut", host, port, uri, user, password,
                                       std::string(body ? body : "", body ? bodyLength : 0).c_str(), false),
                         wide);
        if (status == 204) {
            if (!wide.isEmpty())
                logMessage(LogEmerg, L"Ep! We're waiting for no PUT response! Is this ok?");
            return 1;
        }
        logMessage(LogAlert, L"@ httpPut, call to 'tryHTTPScall()' didn't work! Returning TIMEOUT (%d)...",
                   status);
        return 0;
    }
    const int status = httpClient.put(host.data(), port, uri.data(), body, bodyLength, credential(user),
                                      credential(password));
    if (status == 401)
        drainBody(httpClient);
    return status == 200 || status == 204 ? 1 : 0;
}

int XCDriverDeviceBaseHttp::httpPutStatus(const XCString& host, int port, const XCString& uri,
                                          const XCString& user, const XCString& password, const char* body,
                                          int bodyLength) {
    // The same exchange as the one that keeps the answer's words, which are
    // dropped here.
    XCString words;
    return httpPutStatus(host, port, uri, user, password, body, bodyLength, words);
}

int XCDriverDeviceBaseHttp::httpPutStatus(const XCString& host, int port, const XCString& uri,
                                          const XCString& user, const XCString& password, const char* body,
                                          int bodyLength, XCString& answer) {
    prepareAnswer(answer);
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpPut()!");
    if (!turn.isTaken())
        return turn.refusal();
    if (httpsClient)
        return putOnKeptConnection(host, port, uri, user, password, body, bodyLength) ? 204 : kCallUnanswered;
    const int status = turn.noteExchange(httpClient.put(host.data(), port, uri.data(), body, bodyLength,
                                                        credential(user), credential(password)));
    if (status <= 0)
        return status == kCallUnanswered ? kCallUnanswered : kCallNotSent;
    // The words of the answer, bounded: the rest is read and dropped.
    const size_t kWordsLimit = 4096;
    size_t kept = 0;
    int count = 0;
    while (const char* piece = httpClient.readBlock(count)) {
        if (count <= 0)
            break;
        const void* nul = std::memchr(piece, 0, static_cast<size_t>(count));
        size_t used =
            nul ? static_cast<size_t>(static_cast<const char*>(nul) - piece) : static_cast<size_t>(count);
        if (kept + used > kWordsLimit)
            used = kWordsLimit - kept;
        if (used > 0) {
            const std::string copy(piece, used);
            answer.appendChars(copy.c_str());
            kept += used;
        }
    }
    return status;
}

bool XCDriverDeviceBaseHttp::httpPut(const XCString& host, int port, const XCString& uri,
                                     const XCString& user, const XCString& password, const char* body,
                                     int bodyLength) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpPut()!");
    if (!turn.isTaken())
        return false;
    const int done = putOnKeptConnection(host, port, uri, user, password, body, bodyLength);
    if (!httpsClient)
        drainBody(httpClient);
    return done != 0;
}

int XCDriverDeviceBaseHttp::httpPut(const XCString& host, int port, const XCString& uri, const XCString& user,
                                    const XCString& password, const char* body, int bodyLength,
                                    XmlDocument& answer) {
    CallTurn turn(*this, L"Not served concurrent call in XCDriverDeviceBaseHttp::httpPut()!");
    if (!turn.isTaken())
        return 0;
    if (httpsClient) {
        XCWString wide;
        const int status =
            tryHTTPScall(makeHttpsCall(1, L"TRY-httpPut", host, port, uri, user, password,
                                       std::string(body ? body : "", body ? bodyLength : 0).c_str(), false),
                         wide);
        if (status != 200) {
            logMessage(LogAlert,
                       L"@ httpPut, call to 'tryHTTPScall()' didn't work! Returning TIMEOUT (%d)...", status);
            return 0;
        }
        if (wide.isEmpty())
            return 1;
        XCString narrow;
        narrowInto(narrow, wide);
        return answer.parse(narrow.data()) ? 1 : 0;
    }
    if (!putOnKeptConnection(host, port, uri, user, password, body, bodyLength)) {
        drainBody(httpClient);
        return 0;
    }
    std::string text;
    httpClient.readBody(text);
    if (text.empty())
        return 1;
    return answer.parse(text.c_str()) ? 1 : 0;
}

// ------------------------------------------------------------------- HTTPS

void XCDriverDeviceBaseHttp::setHttpsClient(std::unique_ptr<IHttpsClient>& holder) {
    if (httpsClient) {
        logMessage(LogErr, L"HTTPS client already set!");
        return;
    }
    if (!holder) {
        logMessage(LogErr, L"HTTPS client in the parameter is NULL!");
        return;
    }
    logMessage(LogEmerg, L"HTTPS client set...");
    httpsClient = std::move(holder);
}

void XCDriverDeviceBaseHttp::setHttpsClientFactory(HttpsClientFactory factory) {
    if (httpsClientFactory != nullptr)
        throw CoreException(0, "Setter called more than just once!");
    httpsClientFactory = factory;
}

void XCDriverDeviceBaseHttp::closeHttpConnection() {
    httpClient.close();
}

void XCDriverDeviceBaseHttp::setTargetEncoding(bool encode) {
    httpClient.setEncode(encode ? 1 : 0);
}

int XCDriverDeviceBaseHttp::tryHTTPScall(const SHttpsCall& call, XCWString& answer) {
    const int result = performHttpsCall(call.verb, call.callerTag, call.host, call.port, call.uri, call.user,
                                        call.password, call.payload, answer, call.freshClient);
    if (result == -1) {
        logMessage(LogAlert, L"@ %ls, call to 'performHttpsCall()' didn't work! Returning -1...",
                   call.callerTag.data());
    } else if (result == 401) {
        throw CoreException(3, "authorization NOT IMPLEMENTED YET!");
    } else {
        logMessage(LogEmerg, L"@ %ls, call to 'performHttpsCall()' worked successfully! Returning %d...",
                   call.callerTag.data(), result);
    }
    return result;
}

int XCDriverDeviceBaseHttp::performHttpsCall(int verb, const XCWString& callerTag, const XCWString& host,
                                             int port, const XCWString& uri, const XCWString& user,
                                             const XCWString& password, const XCWString& payload,
                                             XCWString& answer, bool freshClient) {
    if (port != 443)
        logMessage(LogEmerg, L"UNEXPECTED SITUATION!");
    // The password and the payload stay out of the log: in their place
    // whether there is a password, and the payload's size.
    const wchar_t* verbText = verb == 0 ? L"GET" : verb == 1 ? L"PUT" : L"POST";
    wchar_t payloadNote[48] = L"";
    if (!payload.isEmpty())
        std::swprintf(payloadNote, 48, L" payload: (%d characters)", static_cast<int>(payload.length()));
    logMessage(
        LogEmerg,
        L"XCDriverDeviceBaseHttp::performHttpsCall [verb: %ls, caller: %ls] (%ls, %d, %ls [%ls,%ls]%ls)...",
        verbText, callerTag.data(), host.data(), port, uri.data(), user.data(),
        password.equals(L"-") ? L"-" : L"***", payloadNote);

    {
        HttpsHostTable& table = httpsHostTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        const XCWString name = getName();
        const std::wstring key(name.data());
        auto found = table.hosts.find(key);
        if (found == table.hosts.end()) {
            table.hosts[key] = std::make_pair(std::wstring(host.data()), port);
        } else if (found->second.first != host.data()) {
            logMessage(LogErr, L"Host has changed! %ls -> %ls (%ls)", found->second.first.c_str(),
                       host.data(), name.data());
            found->second.first = host.data();
            throw CoreException(0);
        } else if (found->second.second != port) {
            logMessage(LogErr, L"Port has changed! %d -> %d (%ls)", found->second.second, port, name.data());
            found->second.second = port;
            throw CoreException(0);
        }
    }

    answer = XCWString();
    std::unique_ptr<IHttpsClient> fresh;
    IHttpsClient* client = httpsClient.get();
    try {
        if (freshClient) {
            if (httpsClientFactory == nullptr)
                return -1;
            httpsClientFactory(fresh, 1);
            if (!fresh)
                return -1;
            client = fresh.get();
            client->prepare();
            client->connect(host, static_cast<uint16_t>(port));
        } else if (!client->isConnected()) {
            client->connect(host, static_cast<uint16_t>(port));
        }
    } catch (...) {
        logMessage(LogErr, L"Error ocurred while trying to connect with '%ls', port %d!", host.data(), port);
        return -1;
    }
    if (!client->isConnected())
        throw CoreException(0);
    try {
        switch (verb) {
        case 0:
            return client->get(uri, user, password, answer);
        case 1:
            return client->put(uri, payload, user, password);
        default:
            return client->post(uri, payload, user, password);
        }
    } catch (...) {
        logMessage(LogErr, L"Error ocurred while senging GET request to '%ls', port %d!", host.data(), port);
        return -1;
    }
}

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "drivers/charge_points/IHttpsClient.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/sys/CMutex.h"
#include "http/wire/XCHttpClient.h"

class CSyncLock;
class XmlDocument;

// The base of the drivers whose device or server is reached over HTTP (or
// HTTPS) instead of, or besides, a field bus. It gives its models request
// operations that serialise all HTTP traffic of one driver on its call
// mutex. They go over the driver's own kept-alive HTTP client (httpGet,
// httpPut, httpGetToFile) or a connection of their own (httpGetOnes,
// httpPutOnes, the POSTs), unless an HTTPS client was installed: then
// every request goes through it instead.
//
// How long a caller waits for the call mutex, and when it gives up early,
// are the model's (callBound): by default a caller waits for ever. A caller
// refused by the bound sends nothing, and its request ends as one without
// an answer (httpPutStatus tells why: busy, or the last exchange went
// unanswered).
//
// Passwords and request bodies are never logged.
class XCDriverDeviceBaseHttp : public XCDriverDevice {
public:
    // Makes a fresh HTTPS client for one call (the flag is 1 in every call).
    typedef void (*HttpsClientFactory)(std::unique_ptr<IHttpsClient>& out, int flag);

    // One HTTPS call: verb 0 GET, 1 PUT, 2 POST; the caller's tag for the
    // log; with freshClient a client made by the factory for this call only.
    struct SHttpsCall {
        int verb;
        XCWString callerTag;
        XCWString host;
        int port;
        XCWString uri;
        XCWString user;
        XCWString password;
        XCWString payload;
        bool freshClient;
    };

    // Takes the model's table as the device base does.
    explicit XCDriverDeviceBaseHttp(XCDriverVars* variables);
    // Closes the HTTP connection and disconnects an installed HTTPS client.
    ~XCDriverDeviceBaseHttp() override;

    int loadConfig(const XmlNode* element) override;

    // ---- requests (an empty user or password means none) ----

    // GET on the kept connection: the status (200, -1/-2 connection or
    // answer errors, -3 client busy, any HTTP status); the answer is emptied
    // and filled on 200; a 200 whose body breaks off or is malformed gives
    // -2. A 504 closes the connection. Over HTTPS: 200 or 504.
    int httpGet(const XCString& host, int port, const XCString& uri, const XCString& user,
                const XCString& password, XCString& answer);
    // The GET above whose answer head and each later read of its body wait
    // at most readMs (the kept connection's own bound for other requests
    // stays as it was).
    int httpGetWithin(const XCString& host, int port, const XCString& uri, const XCString& user,
                      const XCString& password, XCString& answer, int readMs);
    // What takes a 200 answer's body piece by piece as it is read (a piece
    // ends anywhere); false once it needs no more.
    using AnswerPieces = std::function<bool(const char* piece, size_t length)>;
    // httpGetWithin with the body handed to pieces as it comes, never held
    // whole. When pieces needs no more, the rest is left unread (the
    // connection closed, since the rest cannot be told from a further
    // answer), the status stays 200 and cut is set.
    int httpGetInPieces(const XCString& host, int port, const XCString& uri, const XCString& user,
                        const XCString& password, const AnswerPieces& pieces, int readMs, bool& cut);
    // GET on a connection of its own; true only on 200.
    bool httpGetOnes(const XCString& host, int port, const XCString& uri, const XCString& user,
                     const XCString& password, XCString& answer);
    // POST on a connection of its own; true on 200, 204, 205 and 303 (over
    // HTTPS only on 200). The answer of a 200 is appended to `answer`.
    bool httpPost(const XCString& host, int port, const XCString& uri, const XCString& user,
                  const XCString& password, const char* body, int bodyLength, XCString& answer);
    bool httpPost(const XCString& host, int port, const XCString& uri, const XCString& user,
                  const XCString& password, const char* body, int bodyLength);
    // PUT on a connection of its own; true on 200 and 204 (over HTTPS on 204).
    bool httpPutOnes(const XCString& host, int port, const XCString& uri, const XCString& user,
                     const XCString& password, const char* body, int bodyLength);
    // What a PUT of httpPutStatus gives without an answer: nothing was sent
    // (no connection, or the request did not go whole), it was sent and no
    // answer came (the server may have carried it out), or the caller had
    // no turn, because others held it one after another (busy), because one
    // exchange held it unanswered for the caller's whole wait (held), or
    // because the last exchange went unanswered (the server is silent);
    // nothing was sent in any of these.
    static constexpr int kCallNotSent = -1;
    static constexpr int kCallUnanswered = -2;
    static constexpr int kCallBusy = -4;
    static constexpr int kCallSilent = -5;
    static constexpr int kCallHeld = -6;

    // PUT on the kept connection: the status of the answer (its body read
    // and dropped), else one of the kCall codes above. Over HTTPS: 204,
    // else kCallUnanswered.
    int httpPutStatus(const XCString& host, int port, const XCString& uri, const XCString& user,
                      const XCString& password, const char* body, int bodyLength);
    // The PUT above, with the answer's body (at most a few KiB of it) in
    // `answer` whatever its status, so that a refusal keeps its words. Over
    // HTTPS: 204 or kCallUnanswered, without a body.
    int httpPutStatus(const XCString& host, int port, const XCString& uri, const XCString& user,
                      const XCString& password, const char* body, int bodyLength, XCString& answer);
    // PUT on the kept connection; true on 200 and 204 (over HTTPS on 204).
    bool httpPut(const XCString& host, int port, const XCString& uri, const XCString& user,
                 const XCString& password, const char* body, int bodyLength);
    // The PUT above with its answer body parsed into the document: 1 when
    // the PUT succeeded and the body is empty or parses, 0 otherwise.
    int httpPut(const XCString& host, int port, const XCString& uri, const XCString& user,
                const XCString& password, const char* body, int bodyLength, XmlDocument& answer);
    // GET on the kept connection into a new private file of "/tmp/" (mode
    // 0600, a name mkstemp chose; createPrivateFileW): 0 with the file's
    // path, -2 when the body or the file failed (no file is left), else the
    // status (401 and 504 included; 504 closes the connection).
    int httpGetToFile(const XCString& host, int port, const XCString& uri, const XCString& user,
                      const XCString& password, XCWString& fileName);

    // Installs the HTTPS client of the holder (once; later ones are refused
    // and left in the holder).
    void setHttpsClient(std::unique_ptr<IHttpsClient>& holder);
    // Stores the factory of fresh HTTPS clients; a second call throws
    // CoreException code 0.
    void setHttpsClientFactory(HttpsClientFactory factory);
    // Closes the kept HTTP connection; the next request connects anew.
    void closeHttpConnection();
    // Off: the request targets of the kept connection are sent as the
    // caller built them (already percent-encoded), not encoded once more.
    void setTargetEncoding(bool encode);

protected:
    // The bound of one caller's wait for the call mutex: waitMs at most; a
    // caller behind queueLimit others (0: no limit) gives up once the
    // exchange holding the mutex has run slowMs; with refuseUnanswered, a
    // caller is refused at once while the last exchange went unanswered
    // (kCallSilent), and the exchange that answers again clears it.
    struct CallBound {
        uint32_t waitMs;
        int queueLimit;
        uint32_t slowMs;
        bool refuseUnanswered;
    };
    static const uint32_t kCallWaitForever = 0xFFFFFFFFu;
    // The last exchange went unanswered (nothing came, or nothing could be
    // sent); an answered one clears it.
    bool lastCallWentUnanswered() const { return lastCallUnanswered.load(); }
    // How often a waiting caller looks at the exchange before it.
    static const uint32_t kCallWaitSliceMs = 50;
    // The bound of the calling thread; for ever, without a limit, here.
    virtual CallBound callBound() const { return CallBound{kCallWaitForever, 0, 0, false}; }

    // One HTTPS request: its status, -1 when no client could be made or
    // connected, or the request failed. Throws CoreException code 0 when
    // the driver's host or port changed (once; the next call passes) or the
    // client stays unconnected.
    int performHttpsCall(int verb, const XCWString& callerTag, const XCWString& host, int port,
                         const XCWString& uri, const XCWString& user, const XCWString& password,
                         const XCWString& payload, XCWString& answer, bool freshClient);
    // performHttpsCall with logging; a 401 throws CoreException code 3.
    int tryHTTPScall(const SHttpsCall& call, XCWString& answer);

    // From abandonCalls(true) until abandonCalls(false), every wait of the
    // driver's HTTP exchanges for the server ends at once, as a time-out:
    // a driver that stops does not wait out a silent server (every client
    // of the driver, kept or made for one call, follows it).
    void abandonCalls(bool abandon) { callsAbandoned.store(abandon); }
    const std::atomic<bool>* abandonFlag() const { return &callsAbandoned; }

    XCHttpClient httpClient;
    CMutex callMutex;
    HttpsClientFactory httpsClientFactory;
    std::unique_ptr<IHttpsClient> httpsClient;

private:
    // One caller's turn at the call mutex: counted among the callers from
    // its construction to its end, and holding the mutex once taken.
    class CallTurn;
    // Callers waiting for the call mutex or holding it; callers that have
    // left (for a waiter's place in the queue); since when (monotonic ms,
    // 0: nobody) the mutex is held; how many times a taken mutex was given
    // back (so that a waiter knows whether any exchange ended during its
    // wait); whether the last exchange went unanswered.
    std::atomic<int> callQueue{0};
    std::atomic<int> callsLeft{0};
    std::atomic<uint64_t> turnHeldSinceMs{0};
    std::atomic<uint64_t> turnsEnded{0};
    std::atomic<bool> lastCallUnanswered{false};
    std::atomic<bool> callsAbandoned{false};
    // The GET of getOnKeptConnection once its turn is taken; answered
    // tells whether an answer head came.
    // tells whether an answer head came. With pieces, the body goes to
    // it rather than to answer (cut: pieces needed no more).
    int getInTurn(const XCString& host, int port, const XCString& uri, const XCString& user,
                  const XCString& password, XCString& answer, int readMs, bool& answered,
                  const AnswerPieces* pieces = nullptr, bool* cut = nullptr);
    int getOnKeptConnection(const XCString& host, int port, const XCString& uri, const XCString& user,
                            const XCString& password, XCString& answer, int readMs,
                            const AnswerPieces* pieces = nullptr, bool* cut = nullptr);
    SHttpsCall makeHttpsCall(int verb, const wchar_t* tag, const XCString& host, int port,
                             const XCString& uri, const XCString& user, const XCString& password,
                             const char* body, bool freshClient) const;
    int putOnKeptConnection(const XCString& host, int port, const XCString& uri, const XCString& user,
                            const XCString& password, const char* body, int bodyLength);
    bool postOnce(const XCString& host, int port, const XCString& uri, const XCString& user,
                  const XCString& password, const char* body, int bodyLength, XCString* answer);
};

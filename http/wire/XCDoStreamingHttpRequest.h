#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCSocket.h"

// Sends one GET or PUT on a thread of its own to a server whose answer is a
// multipart stream of XML parts (the form of the progress streams of long
// operations), reads the stream to its closing delimiter and keeps the XML
// document of its last part; the parts before it are read and dropped.
//
// An attempt connects, sends the request once and reads the answer on that
// connection, waiting at most the answer time-out for each piece, however
// slowly the stream comes. Another attempt (at most kAttempts in all) is
// made only after a failed connect or a 401 with a Digest challenge, which
// the next request answers (qop "auth-int"); a request that reached the
// server is never sent again, so a PUT command cannot run twice. Anything
// else (another status, a head without a multipart Content-type or without
// a usable boundary, a part that is not XML, a connection that ends early, a
// time-out) ends the forwarder with the last status and no document.
//
// The caller starts it, polls isFinished and then reads the status and the
// document; the forwarder's thread alone writes them meanwhile.
class XCDoStreamingHttpRequest {
public:
    enum State { STARTING = 1, RUNNING = 2, STOP_REQUESTED = 3, STOPPED = 4 };
    static const int kAttempts = 3;
    static const int kBoundaryLimit = 127;
    // The longest element (head, part head or part) the parser keeps.
    static const size_t kElementLimit = 16u * 1024u * 1024u;

    // A null user or password is empty; the body document stays the
    // caller's and must outlive the request.
    XCDoStreamingHttpRequest(const char* host, int port, int put, const char* target, const XmlDocument* body,
                             const char* user, const char* password);
    XCDoStreamingHttpRequest(const char* host, int port, int put, const wchar_t* target,
                             const XmlDocument* body, const char* user, const char* password);
    // Stops a running request and waits for its thread.
    virtual ~XCDoStreamingHttpRequest();
    XCDoStreamingHttpRequest(const XCDoStreamingHttpRequest&) = delete;
    XCDoStreamingHttpRequest& operator=(const XCDoStreamingHttpRequest&) = delete;

    // Bounds of a connect and of the wait for each piece of the answer
    // (values of 0 or less leave a bound unchanged); before start.
    void setTimeouts(int connectMs, int answerMs);
    // The target is sent as given (the caller has percent-encoded every
    // query component) instead of through urlEncode; before start.
    void setTargetEncoded(bool encoded) { m_targetEncoded = encoded; }

    // Starts the thread: 0, non-zero when already running or when the
    // thread cannot be made.
    int start();
    // Asks a running request to stop and waits for its thread.
    void stop();
    bool isFinished() const { return m_state.load() == STOPPED; }

    // After the end: the status of the last answer head (-1 when none
    // came), whether the last part was parsed, its document, and the number
    // of requests sent.
    int getStatus() const { return m_status; }
    bool isParsed() const { return m_parsed; }
    XmlDocument& getDocument() { return m_document; }
    int getRequestsSent() const { return m_requestsSent; }

    // The stream parser, fed with the bytes of one connection from its
    // answer head on: false when the stream is malformed. reachedEnd after
    // the closing delimiter.
    void resetParser();
    bool parseStream(const char* bytes, int length);
    bool reachedEnd() const { return m_parserState == 9; }
    // The WWW-Authenticate challenge of the last 401, parsed.
    const XCHttpAuthorization& getChallenge() const { return m_challenge; }

private:
    void run();
    bool sendRequest();
    // True when another attempt may follow (a 401 with a Digest challenge).
    bool receive();
    bool readBoundary();

    std::string m_host;
    int m_port;
    int m_put;
    const XmlDocument* m_body;
    std::string m_user;
    std::string m_password;
    std::string m_target;
    bool m_targetEncoded = false;
    XCHttpAuthorization m_challenge;
    int m_status;
    bool m_parsed;
    XmlDocument m_document;
    std::atomic<int> m_state;
    XCSocket m_socket;
    std::string m_accumulator;
    int m_parserState;
    std::string m_startDelimiter;
    std::string m_endDelimiter;
    int m_connectTimeoutMs;
    int m_answerTimeoutMs;
    int m_requestsSent;
    std::thread m_thread;
};

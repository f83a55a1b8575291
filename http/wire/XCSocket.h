#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/XCStringT.h"

// One IPv4 TCP socket descriptor; -1 means closed.
//
// Constructed closed; the destructor closes gracefully. A socket moves by
// value: the source of a move is left closed, so a descriptor always has one
// owner. Every descriptor is opened close-on-exec, and no send ever raises
// SIGPIPE.
//
// Reads of a request body go through `receive` (or `discard`), which count
// the bytes they take: the connection worker compares that count with the
// head's Content-Length to tell whether the body was consumed before it
// reads a further request from the same connection.
//
// On a server connection two more things ride with the socket for the
// current request: the bytes of its body that the connection loop has
// already read (receive, peek and discard hand them out first), and the
// framing its client can read, which the response writer follows.
class XCSocket {
public:
    XCSocket();
    ~XCSocket();
    XCSocket(XCSocket&& other) noexcept;
    XCSocket& operator=(XCSocket&& other) noexcept;
    XCSocket(const XCSocket&) = delete;
    XCSocket& operator=(const XCSocket&) = delete;

    // When closed: creates a stream socket, sets SO_REUSEADDR when asked and
    // binds it to the address (network byte order) and port; then listens
    // with a backlog of 128. Any failure closes the socket and gives false
    // with errno telling why (EINVAL for a port outside 0..65535). On an
    // open socket only listens.
    bool listen(int port, uint32_t addressNetworkOrder, bool reuse);

    // Waits for the listening socket to become readable (without limit for
    // a negative wait, not at all for 0) and accepts a connection into this
    // socket, closing whatever it held. False on a time-out, an error or a
    // closed listening socket.
    bool accept(XCSocket& listening, int waitMs);

    // Connects to host (a dotted IPv4 address, else the first IPv4 address
    // the name resolves to) and port, waiting at most kConnectTimeoutMs.
    // Any failure closes the socket and gives false.
    bool connect(const char* host, int port);
    // The same, waiting at most timeoutMs (kConnectTimeoutMs for 0 or less).
    bool connect(const char* host, int port, int timeoutMs);

    // Sends every byte, waiting as the send time-out allows. The number of
    // bytes sent (less than length when the peer has gone or the send timed
    // out); -1 when the socket is closed or nothing could be sent.
    // With more set, the system may hold the bytes back briefly to send them
    // together with the next ones (MSG_MORE).
    //
    // On a socket that holds its unsent bytes (holdUnsent) a send never
    // waits for the peer while those stay within the limit: what the socket
    // does not take at once is kept, in order, and counts as sent. Past the
    // limit the send waits until the peer has taken enough, failing (-1)
    // when it takes nothing for the wait given, or has gone.
    int send(const void* bytes, int length, bool more = false);

    // Keeps the bytes a send could not hand to the system at once, up to
    // limit bytes in memory (0: never, every send waits as above) and past
    // them up to fileLimit bytes more in a private temporary file of the
    // host's "/tmp/" (removed as soon as it is made, so it is gone with the
    // socket, also after a crash), while all such files of the process hold
    // at most the bytes and files of boundUnsentFiles and at most a
    // kUnsentFolderShare-th of what the folder would have free without them
    // (measured again at each MiB they grow or shrink by, and whenever they
    // are refused room); a send past what may be kept waits at most waitMs
    // for each piece the peer takes. The owner of the connection sends what
    // is kept (sendUnsent) once the sender is done.
    void holdUnsent(size_t limit, int waitMs, size_t fileLimit = 0) {
        m_unsentLimit = limit;
        m_unsentWaitMs = waitMs;
        m_unsentFileLimit = fileLimit;
    }
    static const uint64_t kUnsentFilesLimit = 512ull * 1024u * 1024u;
    static const int kUnsentFilesAny = 1 << 30;
    static const uint64_t kUnsentFolderShare = 4;
    // Bounds the files of every socket of the process: the bytes they keep
    // (kUnsentFilesLimit until set) and the files open at once (each takes
    // a descriptor; kUnsentFilesAny until set).
    static void boundUnsentFiles(uint64_t bytes, int files);

    // Told by a send that waits for its client to take bytes (past what
    // the socket may keep): before each wait, which does not begin when
    // begins gives false (the send then fails as one whose client took
    // nothing), and after it. The server's connection worker installs one
    // for an exchange so that a wait on a client costs no worker of its
    // pool; null: none.
    //
    // Asked before every send too (goesOn): false makes the send fail as
    // one to a client that has gone, so that an answer its owner ends
    // (a reload waits for it) is made no further.
    class ClientWait {
    public:
        virtual ~ClientWait() = default;
        virtual bool begins() = 0;
        virtual void ends() = 0;
        virtual bool goesOn() { return true; }
    };
    void setClientWait(ClientWait* wait) { m_clientWait = wait; }
    // A flag of the socket's owner that, once set, ends the socket's waits
    // for its peer (a connect, a read, a send's room) within a tenth of a
    // second, as time-outs: an owner that stops does not wait out a silent
    // peer's bound. Null (the default): none. A move leaves it behind.
    void setAbandonFlag(const std::atomic<bool>* flag) { m_abandon = flag; }
    // Bytes kept in the temporary files of every socket of the process, and
    // the files open.
    static uint64_t unsentFileBytes();
    static int unsentFileCount();
    // Bytes kept and not yet taken by the system.
    size_t getUnsentCount() const {
        return m_unsent.size() - m_unsentAt + static_cast<size_t>(m_fileWritten - m_fileRead);
    }
    // Hands what is kept to the system without waiting: 1 when some went,
    // 0 when the socket took nothing now, -1 when the peer has gone (what
    // was kept is dropped).
    int sendUnsent();

    // Waits at most waitMs (negative: without limit) for data and reads at
    // most length bytes. The bytes read; 0 at the end of the stream; -1 on a
    // time-out, an error or a closed socket.
    int receive(void* buffer, int length, int waitMs);

    // Waits as receive does and copies at most length waiting bytes without
    // taking them from the socket (they are neither consumed nor counted).
    int peek(void* buffer, int length, int waitMs);

    // Reads and drops up to n bytes in reads of at most 1024 bytes, each
    // waiting at most kReadWaitMs, stopping at the end of the stream, at an
    // error or at the first read that returns fewer bytes than asked.
    void discard(int n);

    // Bytes taken by receive and discard since the socket was opened.
    uint64_t getReceivedCount() const { return m_received; }
    // Bytes handed to send since the socket was opened, whether they have
    // left yet or not.
    uint64_t getHandedCount() const { return m_handed; }

    // Bytes of this connection read ahead of its reader (a request body
    // gathered by the server's connection loop): the next receives hand
    // them out, and count them, before anything of the descriptor.
    void holdReceived(std::string&& bytes);
    // Held bytes not handed out yet.
    size_t getHeldCount() const { return m_held.size() - m_heldAt; }
    // Forgets the held bytes that were not handed out.
    void dropHeld();
    // Hands out every held byte at once into out (replacing what it held),
    // without a copy where none was handed out before, and counts them as
    // received; the count.
    size_t takeHeld(std::string& out);

    // A server connection's answer may be held back and sent later by the
    // owner of the connection (a refusal's pause that holds no thread).
    // allowDeferredSends marks a socket whose owner does that; deferSends
    // then keeps every later send, which counts as sent, until the owner
    // takes the bytes with takeDeferredSends, which ends the keeping. False
    // (and nothing kept) on a socket not marked.
    void allowDeferredSends(bool allow) { m_deferAllowed = allow; }
    bool deferSends(uint64_t dueMs);
    bool hasDeferredSends() const { return m_deferring; }
    // The bytes kept and the time (XCClock::monotonicMs) they are to go at.
    std::string takeDeferredSends(uint64_t& dueMs);

    // What the client of the current request reads: HTTP/1.1, HTTP/1.1
    // that asked for the connection to close, HTTP/1.0 (no chunks; closed
    // after the answer), HTTP/1.0 that asked for keep-alive (kept only
    // after an answer with a length).
    enum ClientFraming { ClientHttp11 = 0, ClientHttp11Close, ClientHttp10, ClientHttp10KeepAlive };
    // Set before each request; clears the close mark of the answer before.
    void setClientFraming(ClientFraming framing) {
        m_clientFraming = framing;
        m_closeAfterAnswer = false;
    }
    ClientFraming getClientFraming() const { return m_clientFraming; }
    // The answer told the client "Connection: close": the connection ends
    // after it, whatever the request callback says.
    void markCloseAfterAnswer() { m_closeAfterAnswer = true; }
    bool closesAfterAnswer() const { return m_closeAfterAnswer; }

    // Graceful close: when there is a peer, shuts the sending side down,
    // waits at most 5 ms for the peer, drops what it has already sent (so
    // the close does not turn into a reset that could destroy the answer
    // still on its way), then closes; bytes kept unsent are dropped. The
    // close result; 0 on a closed socket.
    int close();

    // Shuts both directions down without closing the descriptor: a thread
    // blocked in a read or a send on it returns at once.
    void shutdownBoth();

    // Bounds every later send on the socket (SO_SNDTIMEO).
    void setSendTimeout(int ms);
    // Sends small writes at once instead of gathering them (TCP_NODELAY).
    void setNoDelay();

    bool isOpen() const { return m_fd >= 0; }
    // Open and the system reports a peer address.
    bool isConnected() const;
    // The peer has ended its side of the connection (it closed, shut its
    // sending side down, or reset it), whatever is still waiting to be
    // read before that end; false while it may still read an answer, and
    // on a socket that is not open. It waits for nothing.
    bool peerHasLeft() const;
    // The peer's IPv4 address as dotted text; false when closed or without
    // peer.
    bool getPeerAddress(XCString& out) const;
    // The local port the socket is bound to; -1 when unknown.
    int getLocalPort() const;
    int getHandle() const { return m_fd; }

    static const int kConnectTimeoutMs = 10000;
    static const int kReadWaitMs = 60000;

private:
    int receiveWithFlags(void* buffer, int length, int waitMs, int flags);
    int sendHolding(const char* bytes, int length, bool more);
    // Waits for the client to take bytes (at most the unsent wait), telling
    // the client wait; false when it did not, or the wait was refused.
    bool waitForClient();
    // Keeps the bytes behind those kept already, in memory or in the file;
    // false when neither may take them now.
    bool keepUnsent(const char* bytes, size_t length);
    bool keepInFile(const char* bytes, size_t length);
    // Puts the bytes behind those memory keeps.
    void appendUnsent(const char* bytes, size_t length);
    // Moves the next bytes of the file into memory once memory is empty.
    bool refillFromFile();
    void dropUnsent();
    // What memory keeps of the unsent bytes counts for the answer that
    // kept them (XCAnswerMemory).
    void noteUnsent() { m_unsentHeld.set(m_unsent.empty() ? 0 : m_unsent.capacity()); }
    // Takes bytes (and, when closingFile, one file) off the process's count.
    static void forgetUnsentFileBytes(uint64_t bytes, bool closingFile);
    // Closes the socket keeping the errno of the call that failed; false.
    bool closeKeepingError();

    int m_fd;
    uint64_t m_received;
    uint64_t m_handed = 0;
    std::string m_held;
    size_t m_heldAt = 0;
    ClientFraming m_clientFraming = ClientHttp11;
    bool m_closeAfterAnswer = false;
    bool m_deferAllowed = false;
    size_t m_unsentLimit = 0;
    int m_unsentWaitMs = 0;
    std::string m_unsent;
    size_t m_unsentAt = 0;
    XCAnswerMemory::Hold m_unsentHeld;
    size_t m_unsentFileLimit = 0;
    // The temporary file of what memory does not keep: bytes written and
    // read back so far (it is emptied once all are read).
    int m_fileFd = -1;
    uint64_t m_fileWritten = 0;
    uint64_t m_fileRead = 0;
    ClientWait* m_clientWait = nullptr;
    const std::atomic<bool>* m_abandon = nullptr;
    bool m_deferring = false;
    uint64_t m_deferredDueMs = 0;
    std::string m_deferred;
};

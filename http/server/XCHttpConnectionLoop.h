#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/wire/XCSocket.h"

class XCHttpRequestHeader;

// One client connection of the HTTP server, from its accept to its close.
//
// While it waits for a request head, and then for the body the head
// announces, it belongs to the connection loop, which reads both without
// blocking; once the request is complete it waits in the ready queue and
// then belongs to one connection worker, which answers it and gives it back
// (kept for a further request, or closed).
struct XCHttpClientConnection {
    enum Where { InLoop, Queued, WithWorker, GivenBack };
    // Loop thread only: reading the head, gathering the body, or waiting
    // until the bodies already gathered leave room for this one.
    enum Reading { ReadingHead, ReadingBody, WaitingForRoom };

    XCSocket socket;
    // Guards the descriptor between the worker, which may close it, and the
    // loop, which may shut an overdue exchange down. Reads and sends of the
    // exchange run without it.
    std::mutex socketMutex;
    // The bytes of the current head read so far; the whole head, blank line
    // included, once it is handed to a worker.
    std::string head;
    // Loop: when the last byte came (or the connection came to the loop).
    uint64_t lastByteMs = 0;
    // Loop thread only: accepted in the loop's current pass (since it last
    // waited for its sockets), so its client has had no chance to be read.
    bool justAccepted = false;
    // The times a worker has given it back (an answer each at least).
    // Written by the worker under the loop's mutex before it gives the
    // connection back, then read by the loop.
    int answers = 0;
    // Loop thread only: the body being gathered, its announced length, when
    // its head was complete, and the bytes of the loop's body budget it
    // holds: those read so far (until the connection is back in the loop or
    // closed). signedIn: its head carries a proof that could hold, and the
    // body takes the budget's part kept for such bodies. bodyWhole: the body
    // has come whole and gone with its request, still holding its bytes.
    Reading reading = ReadingHead;
    std::string body;
    size_t bodyLength = 0;
    uint64_t bodyStartMs = 0;
    size_t reservedBytes = 0;
    bool signedIn = false;
    bool bodyWhole = false;
    // A refusal held back for its pause: the worker leaves its bytes here,
    // the loop sends them at pausedUntilMs (XCClock::monotonicMs) and then
    // watches the connection again when pausedKeep is set, else closes it.
    // Written by the worker before it gives the connection back, then the
    // loop's.
    std::string pausedAnswer;
    uint64_t pausedUntilMs = 0;
    bool pausedKeep = false;
    // An answer the client has not taken whole: its rest waits in the socket
    // (XCSocket::holdUnsent) and the loop sends it as the client reads, then
    // watches the connection for its next head when sendKeep is set, else
    // closes it. sendKeep is written by the worker before it gives the
    // connection back; sendStartMs (when the loop took the answer over) is
    // the loop's.
    bool sendKeep = false;
    uint64_t sendStartMs = 0;
    // When the worker's current exchange began; 0 while no worker has it.
    std::atomic<uint64_t> exchangeStartMs{0};
    std::atomic<bool> aborted{false};
    // A request on this connection carried a Digest login that held (its
    // answer accepted as a first use). Written by the worker before it gives
    // the connection back, then read by the loop; never cleared.
    bool loggedIn = false;
    // The head waiting in the queue (or the one its worker took itself) asks
    // for an answer whose length the request chooses (Settings::
    // longAnswerTest), and the exchange holds one of the places of such
    // answers. Guarded by the loop's mutex.
    bool longAnswer = false;
    bool holdsLongPlace = false;
    // The queued head is the inner request of a loop-back call of this
    // process (XCParkedAnswer::LoopbackCall). Guarded by the loop's mutex.
    bool loopbackCall = false;
    // The Digest user name the long head names (empty: none), and the one
    // the place held counts for. Guarded by the loop's mutex.
    std::string longLogin;
    std::string placeLogin;
    // The peer's IPv4 address (network order), set by the loop before the
    // connection is first queued and never changed (its worker's parked
    // answer reads it), and, loop thread only, whether the connection
    // counts in that address's share of the connections without a login.
    uint32_t peer = 0;
    // The peer's port, set with peer: a loop-back call of this process
    // knows its connection by it (XCParkedAnswer::LoopbackCall).
    uint16_t peerPort = 0;
    bool inShare = false;
    // Loop thread only: when its head was last queued for a worker.
    uint64_t queuedSinceMs = 0;
    // Guarded by the loop's mutex.
    Where where = InLoop;
    bool keep = false;
    // Loop thread only: closed and waiting to be freed at the end of the
    // current pass; the member of the waiting or the working list.
    bool dead = false;
    int list = 0;
    XCHttpClientConnection* prev = nullptr;
    XCHttpClientConnection* next = nullptr;
    // Loop thread only: the order of its list (a count taken at each link).
    uint64_t listSeq = 0;
    // Loop thread only: its head is queued by the loop and asks for no long
    // answer (it may give way past the open limit while it stays queued),
    // and its rank in that order, judged as it is queued: a worker may take
    // it at any moment, and then what it holds is the worker's.
    bool queuedShort = false;
    int queuedRank = -1;
    // Loop thread only: the system has told the loop that the socket has
    // something (an event taken while making room, handled later in the
    // pass), and, for a connection waiting for its head with nothing read
    // of it, bytes wait in the socket (spoken) and whether they bring a
    // login (looked at once, when told).
    bool eventWaits = false;
    bool spoken = false;
    bool spokenLogin = false;
    // Loop thread only: its place in the order of the connections that give
    // way past the open limit (XCHttpConnectionLoop::placeInOrder): the rank
    // of what it has done, -1 when it never gives way as it stands; and
    // whether it is in its address's order too.
    int orderRank = -1;
    uint64_t orderSeq = 0;
    bool inShareOrder = false;
};

// The event loop of the HTTP server, run by the listener thread: it accepts
// connections, watches every connection that waits for a request head
// (epoll), reads heads without blocking and without taking a byte beyond
// the blank line, then gathers the body the head announces (Content-Length,
// up to the body limit) without taking a byte beyond it, and queues each
// connection whose request is complete for the connection workers; the
// body goes with the socket (XCSocket::holdReceived), where the request's
// reader finds it. A worker gives the connection back after the answer; a
// kept connection is watched again, so a connection between requests, or
// one sending its request slowly, costs a descriptor and no worker.
//
// Heads whose body the loop does not gather go to a worker as they are: no
// body, a length past the body limit (refused unread), a length that cannot
// be told (refused), other methods (closed after their answer), and a head
// the services refuse from the head alone (no login that could hold, or an
// upload whose login already fails, XCHttpServiceHooks::admissionOfBody:
// refused unread). A chunked body (a Transfer-Encoding) is refused 411 by
// the loop from its head, never run without its body. A head that asks
// "Expect: 100-continue" is answered 100 once the loop gathers its body,
// never when it is refused from the head.
//
// Body room is taken as the bytes come, not from the announced length:
// bodies whose head carries no login that could hold take together at most
// half of the body budget, and bodies with such a login what the budget
// leaves beside that half, so that no set of connections without a login
// keeps a signed-in user's body waiting. A body that finds no room waits,
// unwatched, until room is given back. The first body still being read of
// each kind goes on past the room while no whole body of its kind waits for
// or is in its answer, so that one of each kind always completes and the
// bodies held pass the budget by that one body at most (a body that comes
// whole keeps its room until its request ends); the body of a loop-back
// call's inner request always goes on, as its outer request waits for it.
//
// Limits: a head of 8192 bytes without its blank line, and a connection
// that sends nothing for the read time-out while the loop holds it (for its
// head, its body, or while its body waits for room: the loop then takes
// nothing of it), are closed without an answer; so is a body that is not
// whole within the overdue time. Closed bodies are logged. An exchange
// lasting the overdue time loses its connection; a long head waiting in
// the queue for its place for half of it (queueBoundOf) is refused 503 in
// words (queueRefusal), so that the exchange forwarding it over the
// loop-back interface answers that refusal within its own time.
//
// Past the open-connection limit one connection the loop holds is closed
// for the new one, by one rule (evictOldestWaiting), judged by what a
// connection has done, never by how long ago. First a client that has been
// answered more than once without a login and asks again (holding a paused
// refusal, idle between its requests, its next head queued, or come and
// unread: a flood asking back to back), or one answered once whose next
// head brings no login, goes, then the one holding a paused
// refusal longest, then silence: the connection that has sent nothing for
// longest, since its accept or since its last answer (a client between its
// challenge and its login, or idle between its requests), however young,
// whatever its address (bytes waiting unread in its socket count as sent),
// then the one whose client has taken nothing of its answer longest, the one
// whose head has been coming longest, the body waiting longest for room,
// the body being gathered longest, the head (not a long one) waiting
// longest in the ready queue for a worker, then a connection accepted since
// the loop last waited for its sockets that has sent nothing yet, and last
// one whose head has come and waits to be read. A connection with a worker
// is never cut, nor one on which a login held: the new connection's login
// is not known yet, and when only such connections are left it is closed at
// once. A client that sends its head as it connects is thus never the one
// to go, however many connections its address or the others hold. The
// connections that may go are kept in that order as they change (and per
// address for the shares), so that making room costs the same however many
// are open: no walk of them, and a socket is looked at only when the system
// tells the loop that it has something.
//
// One peer address holds at most its share of the connections on which no
// login has held yet (Settings::addressShare): past it, a new connection of
// that address takes the place of its own connection the loop would close
// first past the open limit, or is closed at once when it has none such.
// A connection leaves the share once a Digest login held on it.
//
// No worker waits for a client to read: a send takes what the socket takes
// at once and keeps the rest (up to Settings::unsentLimit in memory, then
// up to Settings::unsentFileLimit in a temporary file, past which the
// sender waits outside the pool: XCParkedAnswer), and a worker whose
// answer is not all taken gives the connection back at once. The loop
// sends the rest as the client reads and reads no further request of the
// connection meanwhile, so one connection queues at most one answer; a
// client that takes nothing of it for the write time-out, or not all of it
// within the overdue time, loses its connection. Past the open limit such a connection goes right after the
// idle ones and the paused refusals of its kind.
//
// Answers whose length the request chooses (records of a span, a table, a
// file: Settings::longAnswerTest) take at most half of the workers at once
// (longAnswerPlacesOf), and the connections of one peer address at most
// half of those places (longAnswerShareOf); the heads that name one Digest
// user, from any address, hold the places over one more than the users
// holding or waiting for places (two users of 8 places two each), and one
// that holds a place already leaves the last free one to a user who holds
// none: past it such a head waits in the queue, and the heads behind it
// are taken first, so that however many clients ask for them every other
// request finds a worker at once, a user who holds none finds a place
// while fewer users than places hold theirs, and clients of one address,
// or one user, that ask for long answers and read nothing leave places to
// the others. The answers of the places go out in the order their heads
// came.
//
// A head that forwards (Settings::forwardTest: its answer calls this server
// back over the loop-back interface, XCWebToolsLoopback) takes such a
// place too: each forward in progress holds its worker and lends the pool
// one more for its inner request (XCHttpServerWorkerLoan), so that the
// places bound the lent workers to half of the pool however many forwards
// are asked, and one user's flood of them waits in the queue, not on
// threads. The inner request of a loop-back call (its connection listed by
// XCParkedAnswer::LoopbackCall before anything is sent on it) takes no
// place and goes before every other head, and never gives way past the
// open limit: its forward holds a place and waits for it, so it always
// finds a worker, the one its forward lent at least.
//
// A refusal whose answer must wait (the pause before a refused login) is
// held by the loop, not by a worker: the worker leaves the answer with the
// connection, and the loop sends it when its time has come.
class XCHttpConnectionLoop {
public:
    struct Settings {
        int readTimeoutMs = 60000;
        // How long a client may take nothing of its answer.
        int writeTimeoutMs = 60000;
        // Bytes of an answer kept for a client that does not read them yet,
        // beyond what the system's buffers hold: 32 MiB with every one of
        // 512 connections holding as much, 256 MiB at the open limit's most
        // (4,096).
        size_t unsentLimit = 64u * 1024u;
        // Bytes of an answer kept past unsentLimit in a private temporary
        // file (all such files together hold at most
        // XCSocket::kUnsentFilesLimit), so that a large answer's producer
        // ends without waiting for its client.
        size_t unsentFileLimit = 64u * 1024u * 1024u;
        int overdueMs = 1801000;
        int openLimit = 512;
        int workerCount = 8;
        // Longest body gathered; a longer one goes to a worker unread (and is
        // refused there).
        size_t bodyLimit = 16u * 1024u * 1024u;
        // Bytes of the bodies gathered at once.
        size_t bodyBudget = 32u * 1024u * 1024u;
        // Connections one peer address holds without a login; 0: no share.
        int addressShare = 0;
        // Whether a head asks for an answer whose length the request
        // chooses; null: none does. Quick, never waits; runs on the loop's
        // thread and on workers.
        bool (*longAnswerTest)(const XCHttpRequestHeader& head) = nullptr;
        // Whether a head's answer calls this server back over the loop-back
        // interface (a forward); null: none does. Quick, never waits; runs
        // on the loop's thread and on workers.
        bool (*forwardTest)(const XCHttpRequestHeader& head) = nullptr;
        // Tests: called on the loop's thread each time it is about to make
        // room for a new connection past a limit; null: nothing is.
        void (*beforeMakingRoom)() = nullptr;
    };

    // The workers that make long answers at once: half of them, and one of
    // a pool of one.
    static int longAnswerPlacesOf(int workerCount) { return workerCount > 1 ? workerCount / 2 : workerCount; }
    // The places of long answers one holder may take while that many
    // holders (itself among them) hold or wait for places: the places over
    // one more than the holders, so that a newcomer finds one, and at most
    // half of them; one at least. One address holds the share of a single
    // holder, one login the share of the logins holding or waiting.
    static int longAnswerShareOf(int places, int holders = 1) {
        const int half = places > 1 ? places / 2 : places;
        const int share = places / ((holders > 1 ? holders : 1) + 1);
        return share > half ? half : share > 0 ? share : 1;
    }
    // How long a long head waits in the queue for its place at most: half
    // of the overdue time, so that an exchange that forwards it (a
    // loop-back call, begun before it) still has the other half to answer
    // its refusal.
    static int queueBoundOf(int overdueMs) { return overdueMs / 2; }
    // The words of the refusal of a head that waited for that bound (503).
    static const char* queueRefusal();
    // What a client holds of something shared per address and per login
    // (the places of long answers, the parked answers): the count of its
    // address or of its login (empty: none), whichever is larger, so that
    // one user from many addresses holds no more than from one.
    static int heldByAddressOrLogin(const std::unordered_map<uint32_t, int>& byPeer,
                                    const std::unordered_map<std::string, int>& byLogin, uint32_t peer,
                                    const std::string& login);

    // The share of the open limit one address holds without a login: a
    // quarter of it, and never fewer than kLeastAddressShare connections
    // (a browser opens six to a server; a few clients may share an address).
    static int addressShareOf(int openLimit);
    static const int kLeastAddressShare = 16;

    static const int kHeadLimit = 8192;
    // How long the pool must have been calm before it is reported free.
    static const uint64_t kPoolCalmMs = 1000;

    explicit XCHttpConnectionLoop(const Settings& settings);
    ~XCHttpConnectionLoop();
    XCHttpConnectionLoop(const XCHttpConnectionLoop&) = delete;
    XCHttpConnectionLoop& operator=(const XCHttpConnectionLoop&) = delete;

    // Makes the epoll set and the wake-up descriptor and watches the
    // listening socket (made non-blocking). False on failure.
    bool open(XCSocket& listening);

    // The loop: runs until the state word holds stopValue, then closes every
    // connection it holds and lets the workers go.
    void run(const std::atomic<int>& state, int stopValue);

    // Wakes the loop at once (a stop).
    void wake();

    // Workers: the count of wakeWorkers calls so far. A worker reads it
    // before it looks at its stop request and hands it to take, so that a
    // stop asked for in between still ends the wait.
    uint64_t wakeGeneration();
    // Workers: the next connection with a complete head, waiting at most
    // waitMs; none after the time-out, once the loop has ended, and once
    // wakeWorkers was called after the generation given was read.
    XCHttpClientConnection* take(uint32_t waitMs, uint64_t generation);
    // Workers: the worker that has its connection's next head (whole, in
    // bytes) may answer it itself; false when the head asks for a long
    // answer and no place of such answers is free for it (or other long
    // heads wait for one), so that the connection goes back to the loop,
    // which queues the head. A head that asks for no long answer gives the
    // place of the connection's last exchange back.
    bool mayAnswerInPlace(XCHttpClientConnection* connection, const char* head, size_t length);
    // Whether the head asks for an answer whose length the request chooses
    // (Settings::longAnswerTest).
    bool isLongAnswer(const XCHttpRequestHeader& head) const {
        return m_settings.longAnswerTest != nullptr && m_settings.longAnswerTest(head);
    }
    // Workers: the exchange's answer waits for its client to take bytes
    // outside the pool (XCParkedAnswer): the place of a long answer it
    // holds is given back, so that a queued long head may take it.
    void parkExchange(XCHttpClientConnection* connection);
    // Workers: the exchange is answered and the worker waits a moment for
    // the connection's next head: the place of a long answer it holds is
    // given back the same way.
    void leaveLongPlaceOf(XCHttpClientConnection* connection) { parkExchange(connection); }
    // Workers: the connection back after its exchange. Kept, it is watched
    // again for its next head; otherwise its socket is already closed.
    void giveBack(XCHttpClientConnection* connection, bool keep);
    // Wakes every worker waiting in take.
    void wakeWorkers();

    // Workers: a worker that has answered a kept connection may look a few
    // milliseconds for that connection's next head (beginLinger ...
    // endLinger). It counts as free meanwhile: when heads wait in the queue
    // and too few workers are free to take them, the loop makes the break
    // descriptor (an eventfd) of as many lingering workers readable, and
    // those give their connections back at once.
    // Every worker takes one lingering place at its start; -1 when there is
    // none left (it then never lingers).
    int takeLingerPlace();
    // False (and nothing begun) when heads already wait for a worker.
    bool beginLinger(int place, int breakFd);
    void endLinger(int place);
    // Heads wait in the queue that a free worker could take now.
    bool hasQueuedHeads() const { return m_queuedCount.load() > 0; }
    // A worker lent to a loop-back call serves the queue beside the pool
    // from now on (lendWorker), or no longer (endWorkerLoan): a head waits
    // for a worker only when the pool and the lent workers are all busy.
    void lendWorker() { ++m_lentWorkers; }
    void endWorkerLoan() { --m_lentWorkers; }

    // Connections the loop holds open (waiting, queued or with a worker).
    int openCount() const { return m_openCount.load(); }
    // Connections the workers have given back that the loop has not taken
    // in yet.
    int givenBackWaiting();
    // Heads in the ready queue, those waiting for a place of long answers
    // included.
    int queuedHeads();
    // A head had to wait for a worker and the pool has not been calm since.
    bool isPoolFull() const { return m_poolFull.load(); }
    // Bytes of the body budget the bodies hold now, being gathered or whole
    // with their requests.
    size_t bodyBytesHeld() const { return m_bodyBytesHeldNow.load(); }

private:
    struct List {
        XCHttpClientConnection* first = nullptr;
        XCHttpClientConnection* last = nullptr;
        int count = 0;
    };
    enum ListId { NoList = 0, WaitingList = 1, WorkingList = 2, PausedList = 3, SendingList = 4 };

    void link(XCHttpClientConnection* c, int listId);
    void unlink(XCHttpClientConnection* c);
    List& listOf(int listId) {
        return listId == WaitingList   ? m_waiting
               : listId == PausedList  ? m_paused
               : listId == SendingList ? m_sending
                                       : m_working;
    }

    // What a connection has done, in the order such connections give way
    // past the open limit (see evictOldestWaiting); each rank is a kind,
    // first of a client asking again without a login, then of any.
    enum Kind {
        Paused,
        Silent,
        Idle,
        Unread,
        HeadComing,
        BodyWaiting,
        BodyComing,
        Queued,
        JustAccepted,
        Spoken,
        KindCount
    };
    // An entry of the order: by rank, then by the order of its list; the
    // order of an address's share by that address first.
    struct Place {
        uint32_t peer;
        int rank;
        uint64_t seq;
        XCHttpClientConnection* connection;
    };
    struct ByRank {
        bool operator()(const Place& a, const Place& b) const {
            return a.rank != b.rank ? a.rank < b.rank : a.seq < b.seq;
        }
    };
    struct ByPeerAndRank {
        bool operator()(const Place& a, const Place& b) const {
            return a.peer != b.peer ? a.peer < b.peer : ByRank()(a, b);
        }
    };
    // The rank of what the connection has done now; -1: it never gives way.
    // Reads only what the loop owns: call it while the connection is the
    // loop's (a queued one only as it is queued).
    int rankOf(const XCHttpClientConnection* c) const;
    // Puts the connection at its place in the orders, after any change of
    // what rankOf reads.
    void placeInOrder(XCHttpClientConnection* c);
    // Takes the events the system holds for the connections now (their
    // sockets have something): each waits for handleEvents later in the
    // pass, and one waiting for its head with nothing read of it is marked
    // as spoken.
    void takeWaitingEvents();
    void handleWaitingEvents(uint64_t now);
    void handleEvent(XCHttpClientConnection* c, uint64_t now);
    // The connections accepted in this pass become silent ones at its end.
    void endPass();

    void acceptAll();
    bool addConnection(XCSocket&& socket, uint64_t now);
    // Closes the connection the loop gives up first past a limit (any, or
    // only those in the share of that address); false when none may go.
    bool evictOldestWaiting(const uint32_t* sharePeer = nullptr);
    // Takes in the connections given back (takeGivenBack); true when one of
    // them, closed, made room under the limit at hand: the share of
    // sharePeer, else the open limit.
    bool takeGivenBackMakesRoom(const uint32_t* sharePeer);
    // Under m_mutex: takes a head chosen to make room out of the ready
    // queue, unless a worker took it meanwhile (false); true as well for
    // one already out.
    bool takeOutOfQueue(XCHttpClientConnection* c);
    // Takes the connection into, or out of, its address's share.
    void enterShare(XCHttpClientConnection* c);
    void leaveShare(XCHttpClientConnection* c);
    // The connections without a login that address holds.
    int sharesHeldBy(uint32_t peer) const;
    void noteShares();
    void readHead(XCHttpClientConnection* c, uint64_t now);
    void refuseLongHead(XCHttpClientConnection* c);
    void refuseHead(XCHttpClientConnection* c, int status, const char* reason);
    // Refuses the long heads that have waited in the queue for its bound.
    void refuseOverdueHeads(uint64_t now);
    void startBody(XCHttpClientConnection* c, uint64_t now);
    // The bytes the connection's body may take now.
    size_t roomFor(const XCHttpClientConnection* c) const;
    void readBody(XCHttpClientConnection* c, uint64_t now);
    void forgetBodyRead(XCHttpClientConnection* c);
    void releaseBody(XCHttpClientConnection* c);
    void admitWaitingBodies(uint64_t now);
    bool watch(XCHttpClientConnection* c, bool first);
    // The rest of an answer: watched until the socket takes more, sent as it
    // does, and the connection kept or closed once it is all out.
    bool watchSend(XCHttpClientConnection* c);
    void sendRest(XCHttpClientConnection* c, uint64_t now);
    void sweepSending(uint64_t now);
    void queueForWorker(XCHttpClientConnection* c);
    // Whether the connection's head (whole, in bytes) takes a place of long
    // answers (it asks for a long answer, or forwards, and is no inner
    // request of a loop-back call), and the Digest user name it names
    // (empty: none).
    bool asksLongAnswer(const XCHttpClientConnection* c, const char* head, size_t length,
                        std::string& login) const;
    // The connection is one of a loop-back call of this process.
    static bool isLoopbackCall(const XCHttpClientConnection* c);
    // Under m_mutex: takes a head out of the queue.
    void eraseFromQueue(std::deque<XCHttpClientConnection*>::iterator at);
    // Under m_mutex: the logins that hold places of long answers or whose
    // heads wait for one, the login given (empty: none) among them.
    int longLoginsWith(const std::string& login) const;
    // Under m_mutex: the count of queued heads a free worker may take now
    // (m_queuedCount), and the lingering workers let go for those that the
    // free workers do not take.
    void noteTakeableHeads();
    void breakLingeringWorkers();
    // Under m_mutex: the place of a long answer given back; true when a
    // queued head may be taken now that was not before.
    bool leaveLongPlace(XCHttpClientConnection* c);
    // Under m_mutex: a long head may take a place now, its address and its
    // login holding that many places (named: the head names a login) while
    // that many logins hold or wait and that many places are free; the
    // connection's head, as its holders hold now; taking it.
    bool mayTakeLongPlace(int byPeer, int byLogin, bool named, int logins, int freePlaces) const;
    bool mayTakeLongPlace(const XCHttpClientConnection* c, int logins) const;
    void takeLongPlace(XCHttpClientConnection* c);
    void closeWatched(XCHttpClientConnection* c);
    void closeInLoop(XCHttpClientConnection* c);
    void takeGivenBack();
    void sweep(uint64_t now);
    // Sends the paused answers whose time has come; the milliseconds until
    // the next one is due (-1: none waits).
    int sendDueAnswers(uint64_t now);
    void freeDead();
    void shutDown();
    void noteOpenCount();
    void notePoolFreed(uint64_t now);

    const Settings m_settings;
    int m_epoll = -1;
    int m_wakeFd = -1;
    XCSocket* m_listening = nullptr;
    bool m_listenPaused = false;
    int m_sweepIntervalMs = 1000;
    char m_scratch[kHeadLimit];
    // The bytes of a waiting head looked at for a login past the open limit.
    static constexpr size_t kLoginPeekBytes = 2048;
    // Tags of the two descriptors that are not connections.
    char m_listenTag = 0;
    char m_wakeTag = 0;

    // Loop thread only.
    List m_waiting; // in the order they came to the loop: the first waited longest
    List m_working; // queued or with a worker
    List m_paused;  // holding a refusal until its pause is over
    List m_sending; // holding the rest of an answer, the one that took nothing longest first
    std::vector<XCHttpClientConnection*> m_dead;
    bool m_limitReached = false;
    // Loop thread only: the connections that may give way past the open
    // limit, in the order they do, and those in an address's share (and not
    // queued) by address; the count that orders each list; the connections
    // accepted in this pass; those whose events were taken while making
    // room.
    std::set<Place, ByRank> m_order;
    std::set<Place, ByPeerAndRank> m_shareOrder;
    uint64_t m_linkSeq = 0;
    std::vector<XCHttpClientConnection*> m_acceptedInPass;
    std::vector<XCHttpClientConnection*> m_eventsWaiting;
    // Connections without a login by peer address (those counted in the
    // share), and whether an address has been held to its share since the
    // last time none was.
    std::unordered_map<uint32_t, int> m_sharesHeld;
    bool m_shareReached = false;
    // Bytes of the body budget held by bodies without a login (0) and with
    // one (1), and of them by bodies that have come whole; the bodies still
    // being read of each kind, and those waiting for room, in the order
    // their heads came.
    size_t m_bodyBytesHeld[2] = {0, 0};
    size_t m_wholeBodyBytes[2] = {0, 0};
    std::atomic<size_t> m_bodyBytesHeldNow{0};
    std::deque<XCHttpClientConnection*> m_bodiesRead[2];
    std::deque<XCHttpClientConnection*> m_waitingForRoom;
    std::atomic<int> m_openCount{0};

    // Shared with the workers.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    // The inner requests of loop-back calls first (m_queuedCalls of them),
    // then the other heads in the order they came.
    std::deque<XCHttpClientConnection*> m_queue;
    int m_queuedCalls = 0;
    std::vector<XCHttpClientConnection*> m_givenBack;
    std::atomic<int> m_serving{0};
    // Lingering workers, without a lock (a worker lingers after most
    // requests): each place holds its worker's break descriptor while it
    // lingers, else -1.
    std::unique_ptr<std::atomic<int>[]> m_lingerPlaces;
    std::atomic<int> m_nextLingerPlace{0};
    std::atomic<int> m_lingering{0};
    // Queued heads a free worker may take now: the others ask for a long
    // answer while every place of such answers is taken.
    std::atomic<int> m_queuedCount{0};
    // Under m_mutex: the long heads in the queue, the exchanges holding a
    // place of a long answer, and the places.
    int m_queuedLong = 0;
    int m_servingLong = 0;
    int m_longPlaces = 0;
    int m_longShare = 0;
    std::unordered_map<uint32_t, int> m_longByPeer;
    std::unordered_map<std::string, int> m_longByLogin;
    std::atomic<int> m_lentWorkers{0};
    std::atomic<bool> m_poolFull{false};
    uint64_t m_poolCalmSinceMs = 0;
    int m_waitedForWorker = 0;
    bool m_ended = false;
    uint64_t m_wakeGeneration = 0;
};

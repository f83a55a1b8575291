#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/sys/XCAnswerMemory.h"
#include "http/wire/XCSocket.h"

class XCHttpConnectionLoop;
class XCHttpRequestHeader;
class XCHttpServerWorkerLoan;
struct XCHttpClientConnection;

// The client wait of one exchange of a connection worker: an answer whose
// sender has to wait for its client to take bytes (past what the socket
// may keep of them) is parked outside the worker pool.
//
// At its first wait the exchange gives back the place of a long answer it
// holds (XCHttpConnectionLoop::parkExchange) and the pool takes on a
// worker in its stead (an XCHttpServerWorkerLoan, ended with the exchange),
// so that the worker it runs on no longer counts among those serving the
// queue. The sender goes on from where it waits as soon as its client
// reads: its position is the thread's own. The client's limits stay: each
// wait lasts at most the socket's unsent wait, the exchange at most the
// loop's overdue time.
//
// The parked answers of the process are bounded (setLimit) and shared per
// address and per login as the places of long answers are
// (XCHttpConnectionLoop::heldByAddressOrLogin): past the bound a parked
// answer of the address or login that holds most of them ends, the one
// whose client has kept it waiting longest among those (its connection is
// shut down, as one whose client took nothing in time), so that threads
// stay bounded, one user who stalls many answers from many addresses cuts
// his own, and a client that reads goes before one that does not.
//
// What the exchange's answer holds in memory (its record sets, what its
// connection keeps unsent) counts in its XCAnswerMemory account, which it
// makes the thread's own while it runs; the answers in flight hold the
// process's budget of them together (XCAnswerMemory::budget). A long
// answer begins only while that budget has room for one more (roomOnceSignedIn:
// kAnswerBytes) and its address or login holds less than its share of it
// (budgetShareOf); otherwise it waits, and the answers of the holder
// holding most give way first: when that holder is another, its parked
// answer whose client has kept it waiting longest is cut. An answer that
// finds no room (its own holder holds most, or the answers that hold the
// budget are not parked) waits at most kBudgetWaitMs, then it is refused
// with words (budgetRefusal). A parked answer too gives way while the
// answers hold more than the budget, the one of the holder holding most
// bytes first, this one included.
//
// A sender that waits while the engine is busy (a reload holds it, or waits
// for the requests in progress) ends at once, and endClientWaits ends every
// wait going on: a reload never waits on a client. Nor on a long answer
// (XCHttpConnectionLoop::isLongAnswer) whose client reads: while the
// engine is busy such an answer is cut at its next send or its next slice
// of records (answerGoesOn, which the engine installs for the record
// streams), so that a reload is taken within a slice whatever users ask. The browser client's own
// files hold nothing a reload frees (readsNothingAReloadFrees): their waits
// go on through a reload. What the exchange holds
// while it waits is the request's own memory and its engine count: the
// producers read their records (a slice of them) and stored events (a
// batch) under the data files' locks before they send them, so no writer
// of those files waits on a reader's client.
class XCParkedAnswer : public XCSocket::ClientWait {
public:
    // The request's login counts once it has held (its answer taken as a
    // first use), else only the connection's address.
    XCParkedAnswer(XCHttpConnectionLoop& loop, XCHttpClientConnection& connection,
                   const XCHttpRequestHeader& request);
    ~XCParkedAnswer() override;
    XCParkedAnswer(const XCParkedAnswer&) = delete;
    XCParkedAnswer& operator=(const XCParkedAnswer&) = delete;

    // Called once the login of the calling thread's request has held
    // (XCProcessHttpRequest::requireRight): a long answer waits here for
    // its room, as the budget of answers in flight says (above), before it
    // holds anything; false: it is refused with budgetRefusal, or its client
    // has left (nothing of it is made). True at once for any other answer,
    // and for a long one from its second call on. A request whose login
    // does not hold is refused with its challenge, which holds nothing: it
    // never waits, whatever its user's answers hold. A long answer made
    // without this call waits for its room at its first claim, slice or
    // wait for its client, and is cut without it.
    static bool roomOnceSignedIn();
    // Room for what the calling thread's answer is about to hold (a graph's
    // points, a status tree), claimed before the answer reads or builds
    // it: judged as roomOnceSignedIn judges a long answer's room, with these bytes,
    // within the budget and the share of the answer's address or login,
    // waiting as it does (the holder holding most giving way) at most
    // kBudgetWaitMs; the claims are judged one after another, each seeing
    // those taken before it. A claim past what its holder or the budget
    // can have at all goes once they hold no more than a long answer's
    // bytes beside it. A claim that already counts bytes (the text of a
    // forwarded answer, counted while it was read) grows to these bytes:
    // what it counts is judged as part of them. Such growing claims wait
    // one after another for each address or login, before the new claims
    // of that holder, the first judged without the texts the others
    // waiting count: texts read never hold the room that each of them
    // needs for its parse. The room stands while the claim does. False: no room came, or the answer's client
    // has left, and the answer is not made (refused with budgetRefusal); the claim is left as it was. A
    // thread serving no exchange always has room.
    static bool claimRoom(XCAnswerMemory::Claim& claim, int64_t bytes);
    static const int64_t kAnswerBytes = 1024 * 1024;
    static const int kBudgetWaitMs = 10000;
    // The wait from now on (a value below 1 restores kBudgetWaitMs).
    static void setBudgetWaitMs(int ms);
    // The budget's share of one address or login while that many holders
    // (addresses without a login, and logins) hold any of it, the asker
    // counted: the budget over one more than the holders, so that a
    // newcomer finds room, and at most half of it (one address's share);
    // an answer's bytes at least.
    static int64_t budgetShareOf(int64_t budget, int holders);
    // The words of the refusal of an answer the budget has no room for.
    static std::string budgetRefusal();

    bool begins() override;
    void ends() override;
    // False, and the exchange cut, once the engine is busy for a long
    // answer; false from then on.
    bool goesOn() override;
    // The same for the exchange of the calling thread (true without one),
    // asked between the parts of an answer (its slices of records): a long
    // answer whose client has left is cut there too, as a send to it would
    // fail.
    static bool answerGoesOn();

    // The parked answers the process holds at once; a value below 1 restores
    // kDefaultLimit.
    static void setLimit(int limit);
    static const int kDefaultLimit = 64;
    // The bound of a pool of that many workers: four answers a worker (at
    // least kLeastLimit), so that the workers of the server (the pool, the
    // half of it lent to forwards, XCHttpConnectionLoop, and those of the
    // parked answers) stay within five and a half times the pool.
    static int limitFor(int workerCount) {
        return workerCount * 4 > kLeastLimit ? workerCount * 4 : kLeastLimit;
    }
    static const int kLeastLimit = 16;
    // Parked answers held now.
    static int parkedCount();
    // Every sender waiting for its client fails at once (its connection is
    // shut down); called once the engine's busy flag is taken.
    static void endClientWaits();

    // A loop-back call of this process to its own server
    // (XCWebToolsLoopback), listed while it lives by the local port of
    // each connection it makes (noteConnection, called before anything is
    // sent on it). The inner answer that serves it sees its client is the
    // call; when that answer gives way for the budget (cut while it waits
    // for the call to read), the call is told: it broke off for the
    // budget, and is refused in the budget's words as any answer the
    // budget has no room for, not taken for a failure of the server
    // behind it.
    //
    // The connection loop tells the call where the head of its latest
    // request stands (noteLoopbackHead): queued, taken by a worker (begun),
    // or taken out of the queue unanswered. While its head waits in the
    // queue (for a worker, or for a place of long answers that its user's
    // other answers hold) the call keeps waiting, however long that is,
    // within the queue's own bound (XCHttpConnectionLoop::queueRefusal) and
    // while the client of the exchange that makes the call (the calling
    // thread's, when it makes the call) is there; the read bound counts
    // from the head's beginning. The inner answer takes that client's
    // leaving for its own client's: an answer whose asker has left is not
    // made.
    class LoopbackCall {
    public:
        LoopbackCall();
        ~LoopbackCall();
        LoopbackCall(const LoopbackCall&) = delete;
        LoopbackCall& operator=(const LoopbackCall&) = delete;
        // A connection of the call, made from 127.0.0.1 and that port.
        void noteConnection(int localPort);
        // An inner answer of the call gave way for the budget.
        bool gaveWayForBudget() const { return m_gaveWay.load(); }
        // The head of the call's latest request was taken out of the
        // server's queue unanswered (it gave way past the open limit, or
        // the server stopped): the server was busy, not broken.
        bool leftTheQueueUnanswered() const;
        // The monotonic time until which the call waits for its answer head
        // once a wait of readMs has run out (XCHttpClient::
        // setHeadWaitRenewal): readMs from now while its head is queued, and
        // from the head's beginning once a worker took it; 0 once the client
        // of the exchange that makes the call has left, or when the server
        // has not told where the head stands.
        uint64_t headWaitUntil(uint64_t nowMs, int readMs) const;
        // A call living now made a connection from 127.0.0.1 and that port
        // (the connection loop serves its inner requests first).
        static bool isCallPort(uint16_t localPort);

    private:
        friend class XCParkedAnswer;
        enum class Head { Unseen, Queued, Begun, LeftQueue };
        std::vector<uint16_t> m_ports;
        std::atomic<bool> m_gaveWay{false};
        // The exchange the calling thread served when the call was made
        // (null: none); it outlives the call.
        XCParkedAnswer* const m_caller;
        // Under the calls' lock.
        Head m_head = Head::Unseen;
        uint64_t m_begunMs = 0;
    };
    // What the connection loop tells of a head from 127.0.0.1 and that
    // port: it was queued, a worker took it (begun), or it was taken out of
    // the queue unanswered. Nothing for a port no loop-back call holds.
    enum class HeadMove { Queued, Begun, LeftQueue };
    static void noteLoopbackHead(uint16_t peerPort, HeadMove move);
    // The loop-back calls whose head waits in the server's queue now.
    static int loopbackHeadsQueued();

private:
    // Why an exchange is cut: the budget of answers in flight (the holder
    // holding most gives way), the bound of the parked answers, a reload,
    // or its client has left.
    enum class Cut { ForBudget, ForParkedBound, ForReload, ClientLeft };
    // Under the registry's lock: shuts the exchange's connection down. A
    // cut for the budget of an inner answer of a loop-back call tells the
    // call (LoopbackCall).
    void cut(Cut why);
    // The client has ended its side of the connection: it takes no answer.
    // So has the client of a loop-back call's caller, for its inner answer.
    bool clientHasLeft() const;
    // The caller of the loop-back call holding that port has lost its
    // client.
    static bool loopbackCallerHasLeft(uint16_t peerPort);
    // Waits for room for bytes more of this answer's holder (above), taking
    // it into the claim when one is given; false without room in time, or
    // once the client has left.
    bool waitForRoom(int64_t bytes, XCAnswerMemory::Claim* claim);
    // The room of a long answer not yet taken by roomOnceSignedIn, taken
    // now; false: no room came, and the answer is cut.
    bool takeOwedRoom();

    XCHttpConnectionLoop& m_loop;
    XCHttpClientConnection& m_connection;
    const XCHttpRequestHeader& m_request;
    const bool m_long;
    // The exchange the thread served before this one began (a loop-back
    // call's inner request runs on its own worker, never inside another).
    XCParkedAnswer* m_outer;
    // Set at the first wait: the connection's address and the login that
    // held for the request (empty: none).
    uint32_t m_peer = 0;
    std::string m_login;
    std::unique_ptr<XCHttpServerWorkerLoan> m_loan;
    // What the answer holds, and the thread's account before this one.
    std::shared_ptr<XCAnswerMemory::Account> m_account;
    std::shared_ptr<XCAnswerMemory::Account> m_outerAccount;
    // The thread's own: a long answer whose room is not taken yet.
    bool m_roomOwed;
    // Under the registry's lock: listed, counted among the parked answers,
    // waiting now (since m_waitSinceMs), ended by a cut.
    bool m_listed = false;
    bool m_parked = false;
    bool m_waiting = false;
    // Set under the registry's lock, read without it by goesOn.
    std::atomic<bool> m_cut{false};
    uint64_t m_waitSinceMs = 0;
};

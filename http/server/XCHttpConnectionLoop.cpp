#include "http/server/XCHttpConnectionLoop.h"

#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCParkedAnswer.h"
#include "http/wire/XCHttpResponse.h"

#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/logMessage.h"
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "platform/XCClock.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_set>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connections accepted in one pass, so that a flood of new ones does not
// starve the heads already under way.
const int kAcceptBatch = 64;
const int kEventBatch = 128;
const uint32_t kConnectionEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
// A client that has ended its sending side may still read its answers, so
// the rest of an answer waits for room alone (a hang-up is always told).
const uint32_t kSendEvents = EPOLLOUT | EPOLLONESHOT;

// Time passed from then to now, on the monotonic tick. A time taken after
// now (a connection accepted or given back during this pass) has had no
// time at all, never an unsigned wrap-around.
uint64_t elapsedMs(uint64_t now, uint64_t then) {
    return now > then ? now - then : 0;
}

// Whether the first n bytes of a head hold a line that begins with
// "Authorization:" (any case): the head brings a login.
bool bringsLogin(const char* bytes, size_t n) {
    static const char kField[] = "authorization:";
    const size_t length = sizeof kField - 1;
    for (size_t line = 0; line < n;) {
        if (n - line >= length && ::strncasecmp(bytes + line, kField, length) == 0)
            return true;
        const void* end = std::memchr(bytes + line, '\n', n - line);
        if (end == nullptr)
            break;
        line = static_cast<size_t>(static_cast<const char*>(end) - bytes) + 1;
    }
    return false;
}

// The position just behind the first CR LF CR LF of the bytes that are the
// `old` bytes of head followed by the n bytes of fresh; 0 when there is
// none. The blank line may begin among the bytes read before.
size_t headEnd(const std::string& head, const char* fresh, size_t n) {
    const size_t old = head.size();
    const size_t total = old + n;
    auto at = [&](size_t i) { return i < old ? head[i] : fresh[i - old]; };
    for (size_t i = old >= 3 ? old - 3 : 0; i + 4 <= total; ++i) {
        if (at(i) == '\r' && at(i + 1) == '\n' && at(i + 2) == '\r' && at(i + 3) == '\n')
            return i + 4;
    }
    return 0;
}

// Pieces of a body read for one connection in one pass, so that a fast
// upload does not starve the other connections.
const int kBodyReadsPerPass = 32;

// The head names a Content-Length or a Transfer-Encoding line (any case);
// most heads do not, and need no parse in the loop.
bool namesBodyField(const std::string& head) {
    static const char* const kNames[] = {"content-length", "transfer-encoding"};
    for (const char* name : kNames) {
        const size_t n = std::strlen(name);
        for (size_t i = 0; i + n <= head.size(); ++i) {
            if ((head[i] | 0x20) != name[0])
                continue;
            size_t k = 1;
            while (k < n && (head[i + k] | 0x20) == name[k])
                ++k;
            if (k == n)
                return true;
        }
    }
    return false;
}

// Closes a connection that has no answer on its way: both directions are
// shut down first, so that the close does not wait for the peer.
void closeAtOnce(XCSocket& socket) {
    socket.shutdownBoth();
    socket.close();
}

// A head from a loop-back call of this process (XCParkedAnswer::
// LoopbackCall), which is told where it stands.
bool fromLoopback(const XCHttpClientConnection* c) {
    return c->peer == htonl(INADDR_LOOPBACK);
}

// Makes the close of a connection a reset: what its client has not taken
// is dropped at once, in the system's buffers too, and the client sees the
// end without reading up to it.
void resetOnClose(XCSocket& socket) {
    const struct linger now = {1, 0};
    ::setsockopt(socket.getHandle(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

XCHttpConnectionLoop::XCHttpConnectionLoop(const Settings& settings)
    : m_settings(settings),
      m_lingerPlaces(new std::atomic<int>[settings.workerCount > 0 ? settings.workerCount : 1]) {
    m_longPlaces = longAnswerPlacesOf(settings.workerCount);
    m_longShare = longAnswerShareOf(m_longPlaces);
    for (int i = 0; i < settings.workerCount; ++i)
        m_lingerPlaces[i].store(-1);
    int shortest = settings.readTimeoutMs < settings.overdueMs ? settings.readTimeoutMs : settings.overdueMs;
    if (settings.writeTimeoutMs > 0 && settings.writeTimeoutMs < shortest)
        shortest = settings.writeTimeoutMs;
    m_sweepIntervalMs = shortest / 4;
    if (m_sweepIntervalMs > 1000)
        m_sweepIntervalMs = 1000;
    if (m_sweepIntervalMs < 10)
        m_sweepIntervalMs = 10;
}

XCHttpConnectionLoop::~XCHttpConnectionLoop() {
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool XCHttpConnectionLoop::open(XCSocket& listening) {
    m_listening = &listening;
    const int listeningFd = listening.getHandle();
    const int flags = ::fcntl(listeningFd, F_GETFL);
    if (flags < 0 || ::fcntl(listeningFd, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wakeFd < 0)
        return false;
    struct epoll_event event;
    std::memset(&event, 0, sizeof event);
    event.events = EPOLLIN;
    event.data.ptr = &m_listenTag;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, listeningFd, &event) != 0)
        return false;
    event.data.ptr = &m_wakeTag;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &event) == 0;
}

void XCHttpConnectionLoop::wake() {
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        (void)written; // a full counter already wakes the loop
    }
}

void XCHttpConnectionLoop::link(XCHttpClientConnection* c, int listId) {
    List& list = listOf(listId);
    c->list = listId;
    c->listSeq = ++m_linkSeq;
    c->next = nullptr;
    c->prev = list.last;
    if (list.last)
        list.last->next = c;
    else
        list.first = c;
    list.last = c;
    ++list.count;
    placeInOrder(c);
}

void XCHttpConnectionLoop::unlink(XCHttpClientConnection* c) {
    if (c->list == NoList)
        return;
    List& list = listOf(c->list);
    if (c->prev)
        c->prev->next = c->next;
    else
        list.first = c->next;
    if (c->next)
        c->next->prev = c->prev;
    else
        list.last = c->prev;
    --list.count;
    c->prev = c->next = nullptr;
    c->list = NoList;
    c->queuedShort = false;
    placeInOrder(c);
}

int XCHttpConnectionLoop::rankOf(const XCHttpClientConnection* c) const {
    if (c->dead || c->list == NoList)
        return -1;
    // A queued head keeps the rank it was queued with: what it holds may be
    // its worker's by now.
    if (c->list == WorkingList)
        return c->queuedShort ? c->queuedRank : -1;
    if (c->loggedIn)
        return -1;
    int kind = Silent;
    bool again = false;
    if (c->list == PausedList) {
        kind = Paused;
        again = c->answers > 1;
    } else if (c->list == SendingList) {
        kind = Unread;
    } else if (c->reading == XCHttpClientConnection::ReadingBody) {
        kind = BodyComing;
    } else if (c->reading == XCHttpClientConnection::WaitingForRoom) {
        kind = BodyWaiting;
    } else if (!c->head.empty()) {
        kind = HeadComing;
    } else if (c->spoken) {
        // Bytes wait unread: a head its client has sent, whatever its age;
        // after one answer, a next head without a login asks again.
        kind = Spoken;
        again = c->answers > 1 || (c->answers == 1 && !c->spokenLogin);
    } else if (c->answers > 0) {
        // Between its requests: a client asking again goes with the first;
        // another one is silent since its last answer, in the order of
        // silence with those that have sent nothing since their accept.
        again = c->answers > 1;
        kind = again ? Idle : Silent;
    } else if (c->justAccepted) {
        kind = JustAccepted;
    }
    return (again ? 0 : static_cast<int>(KindCount)) + kind;
}

void XCHttpConnectionLoop::placeInOrder(XCHttpClientConnection* c) {
    const int rank = rankOf(c);
    const bool inShare = rank >= 0 && c->inShare && c->list != WorkingList;
    if (rank == c->orderRank && c->listSeq == c->orderSeq && inShare == c->inShareOrder)
        return;
    if (c->orderRank >= 0) {
        const Place was = {c->peer, c->orderRank, c->orderSeq, c};
        m_order.erase(was);
        if (c->inShareOrder)
            m_shareOrder.erase(was);
    }
    c->orderRank = rank;
    c->orderSeq = c->listSeq;
    c->inShareOrder = inShare;
    if (rank < 0)
        return;
    const Place now = {c->peer, rank, c->listSeq, c};
    m_order.insert(now);
    if (inShare)
        m_shareOrder.insert(now);
}

// The events are those the next wait would return: each connection is told
// once until it is watched again, so every socket is looked at once for
// what it has sent, however many connections are made room for meanwhile.
void XCHttpConnectionLoop::takeWaitingEvents() {
    struct epoll_event events[kEventBatch];
    for (;;) {
        const int n = ::epoll_wait(m_epoll, events, kEventBatch, 0);
        int connections = 0;
        for (int i = 0; i < n; ++i) {
            void* tag = events[i].data.ptr;
            if (tag == &m_listenTag || tag == &m_wakeTag)
                continue; // both stay readable for the next wait
            ++connections;
            XCHttpClientConnection* c = static_cast<XCHttpClientConnection*>(tag);
            if (c->dead || c->eventWaits)
                continue;
            c->eventWaits = true;
            m_eventsWaiting.push_back(c);
            if (c->list != WaitingList || c->reading != XCHttpClientConnection::ReadingHead ||
                !c->head.empty())
                continue;
            // After one answer the next head is looked at for a login: a
            // client signing in after its challenge is no client asking again.
            const bool once = c->answers == 1;
            const ssize_t got =
                ::recv(c->socket.getHandle(), m_scratch, once ? kLoginPeekBytes : 1, MSG_PEEK | MSG_DONTWAIT);
            if (got > 0) {
                c->spoken = true;
                c->spokenLogin = once && bringsLogin(m_scratch, static_cast<size_t>(got));
                placeInOrder(c);
            }
        }
        if (n < kEventBatch || connections == 0)
            return;
    }
}

// Given-back connections are taken in first, as at the start of a pass: an
// event may be one of a connection its worker has just given back.
void XCHttpConnectionLoop::handleWaitingEvents(uint64_t now) {
    if (m_eventsWaiting.empty())
        return;
    takeGivenBack();
    std::vector<XCHttpClientConnection*> waiting;
    waiting.swap(m_eventsWaiting);
    for (XCHttpClientConnection* c : waiting) {
        c->eventWaits = false;
        if (c->dead)
            continue;
        if (c->spoken) {
            c->spoken = false;
            c->spokenLogin = false;
            placeInOrder(c);
        }
        handleEvent(c, now);
    }
}

void XCHttpConnectionLoop::handleEvent(XCHttpClientConnection* c, uint64_t now) {
    if (c->list == SendingList)
        sendRest(c, now);
    else if (c->reading == XCHttpClientConnection::ReadingBody)
        readBody(c, now);
    else if (c->reading == XCHttpClientConnection::ReadingHead)
        readHead(c, now);
}

void XCHttpConnectionLoop::endPass() {
    for (XCHttpClientConnection* c : m_acceptedInPass) {
        if (c->dead)
            continue;
        c->justAccepted = false;
        placeInOrder(c);
    }
    m_acceptedInPass.clear();
}

void XCHttpConnectionLoop::run(const std::atomic<int>& state, int stopValue) {
    struct epoll_event events[kEventBatch];
    uint64_t lastSweep = XCClock::monotonicMs();
    bool waitFailed = false;
    while (state.load() != stopValue) {
        // The sweep has work only while a connection is open, the listening
        // socket is paused or the pool is marked full; without any of them
        // the loop sleeps until an event (a connection, a wake) comes.
        const bool sweepHasWork = m_waiting.count > 0 || m_working.count > 0 || m_sending.count > 0 ||
                                  m_listenPaused || m_poolFull.load();
        int waitMs = sweepHasWork ? m_sweepIntervalMs : -1;
        const int dueMs = sendDueAnswers(XCClock::monotonicMs());
        if (dueMs >= 0 && (waitMs < 0 || dueMs < waitMs))
            waitMs = dueMs;
        const int n = ::epoll_wait(m_epoll, events, kEventBatch, waitMs);
        if (n < 0 && errno != EINTR) {
            if (!waitFailed)
                logMessage(LogErr, L"HTTP server: waiting for connections failed: %hs", std::strerror(errno));
            waitFailed = true;
            XCClock::sleepMs(100);
            continue;
        }
        waitFailed = false;
        // Connections given back are taken in first: a kept one may already
        // have an event in this pass.
        takeGivenBack();
        const uint64_t now = XCClock::monotonicMs();
        // New connections are taken after the heads of this pass are read:
        // one that has sent its head is never taken for a silent one.
        bool accepting = false;
        for (int i = 0; i < n; ++i) {
            void* tag = events[i].data.ptr;
            if (tag == &m_listenTag) {
                accepting = true;
            } else if (tag == &m_wakeTag) {
                uint64_t count;
                const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
                (void)got;
            } else {
                XCHttpClientConnection* c = static_cast<XCHttpClientConnection*>(tag);
                if (!c->dead)
                    handleEvent(c, now);
            }
        }
        if (accepting)
            acceptAll();
        // Events taken while making room for new connections.
        handleWaitingEvents(now);
        if (elapsedMs(now, lastSweep) >= static_cast<uint64_t>(m_sweepIntervalMs)) {
            lastSweep = now;
            sweep(now);
        }
        endPass();
        freeDead();
        admitWaitingBodies(now);
    }
    shutDown();
}

void XCHttpConnectionLoop::acceptAll() {
    for (int i = 0; i < kAcceptBatch; ++i) {
        XCSocket client;
        if (!client.accept(*m_listening, 0)) {
            if (errno != EMFILE && errno != ENFILE)
                return;
            // Out of descriptors: the connection that has waited longest for
            // its head makes room. Without one, new connections wait in the
            // backlog until the next sweep.
            if (evictOldestWaiting())
                continue;
            struct epoll_event event;
            std::memset(&event, 0, sizeof event);
            event.data.ptr = &m_listenTag;
            if (::epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listening->getHandle(), &event) == 0)
                m_listenPaused = true;
            return;
        }
        addConnection(std::move(client), XCClock::monotonicMs());
    }
}

int XCHttpConnectionLoop::addressShareOf(int openLimit) {
    const int quarter = openLimit / 4;
    return quarter > kLeastAddressShare ? quarter : kLeastAddressShare;
}

bool XCHttpConnectionLoop::addConnection(XCSocket&& socket, uint64_t now) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const uint32_t peer = ::getpeername(socket.getHandle(), reinterpret_cast<sockaddr*>(&address), &size) == 0
                              ? address.sin_addr.s_addr
                              : 0;
    // Connections the workers have given back since this pass began are
    // taken in before a limit is judged: one a worker has closed makes room
    // without another being cut, so that clients reconnecting as fast as
    // their connections are closed do not count twice.
    const bool shareReached = m_settings.addressShare > 0 && sharesHeldBy(peer) >= m_settings.addressShare;
    if (shareReached || m_openCount.load() >= m_settings.openLimit)
        takeGivenBack();
    if (m_settings.addressShare > 0) {
        if (sharesHeldBy(peer) >= m_settings.addressShare) {
            if (!m_shareReached) {
                m_shareReached = true;
                char text[INET_ADDRSTRLEN] = "";
                ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
                logMessage(LogWarning,
                           L"HTTP server: %hs holds %d connections without a login, its share: its new "
                           L"connections take the place of its oldest waiting ones",
                           text, m_settings.addressShare);
            }
            // The address's own connection makes room, else the new one goes.
            if (!evictOldestWaiting(&peer)) {
                closeAtOnce(socket);
                return false;
            }
        }
    }
    if (m_openCount.load() >= m_settings.openLimit && !evictOldestWaiting()) {
        closeAtOnce(socket);
        return false;
    }
    XCHttpClientConnection* c = new XCHttpClientConnection;
    c->socket = std::move(socket);
    c->socket.allowDeferredSends(true);
    c->socket.setNoDelay();
    c->socket.setSendTimeout(m_settings.readTimeoutMs);
    c->socket.holdUnsent(m_settings.unsentLimit, m_settings.writeTimeoutMs, m_settings.unsentFileLimit);
    c->lastByteMs = now;
    c->justAccepted = true;
    c->peer = peer;
    c->peerPort = peer != 0 ? ntohs(address.sin_port) : 0;
    if (!watch(c, true)) {
        closeAtOnce(c->socket);
        delete c;
        return false;
    }
    m_acceptedInPass.push_back(c);
    link(c, WaitingList);
    enterShare(c);
    ++m_openCount;
    return true;
}

void XCHttpConnectionLoop::enterShare(XCHttpClientConnection* c) {
    if (m_settings.addressShare <= 0 || c->inShare || c->loggedIn)
        return;
    c->inShare = true;
    ++m_sharesHeld[c->peer];
    placeInOrder(c);
}

void XCHttpConnectionLoop::leaveShare(XCHttpClientConnection* c) {
    if (!c->inShare)
        return;
    c->inShare = false;
    const auto held = m_sharesHeld.find(c->peer);
    if (held != m_sharesHeld.end() && --held->second <= 0)
        m_sharesHeld.erase(held);
    placeInOrder(c);
}

int XCHttpConnectionLoop::sharesHeldBy(uint32_t peer) const {
    const auto held = m_sharesHeld.find(peer);
    return held != m_sharesHeld.end() ? held->second : 0;
}

// An address held to its share is noted once, until no address is.
void XCHttpConnectionLoop::noteShares() {
    if (!m_shareReached)
        return;
    for (const auto& held : m_sharesHeld) {
        if (held.second >= m_settings.addressShare)
            return;
    }
    m_shareReached = false;
}

// The connection that makes room past a limit: of the connections the loop
// holds on which no login has held, first one that has been answered more
// than once and holds a paused refusal, or is between its requests, its
// next head not yet begun, or queued, or come and unread, or one answered
// once whose next head, queued or come, brings no login (a client that
// asks again and again without a login, as a flood does: paused, idle,
// queued, unread, each the oldest first), then
// the first of the first kind there is of all of them, the kinds in this
// order (each list holds its connections in the order they came to it:
// accepted, or given back after an answer). A kind is what the connection
// has done, never how long ago: bytes waiting unread in its socket are a
// head its client has sent, whatever its age.
//   1. one holding a refusal for its pause (a refusal lost costs its client
//      nothing it could use), the one paused longest first;
//   2. a connection that has sent no byte since its accept or since its
//      last answer (a Digest client between its challenge and its login,
//      or idle between its requests: it gives way after the refusals), the
//      one silent longest first, however young, whatever its address;
//   3. (between its requests, a client asking again: of the first tier);
//   4. one whose client has taken nothing of its answer for longest;
//   5. one whose head has been coming longest (a client that dribbles its
//      head keeps no one out);
//   6. a body waiting for room, 7. a body being gathered, the oldest first;
//   8. a head (not a long one) waiting in the ready queue, the one queued
//      longest first;
//   9. one accepted since the loop last waited for its sockets, that has
//      sent nothing yet (connections that came together, an office's
//      twenty behind one router, whose heads are on their way), the one
//      accepted first first;
//  10. one whose head has come and waits unread, the one that came to the
//      loop first first.
// A connection with a worker never goes, nor one on which a login held:
// a newcomer's login is not known at its accept, so no connection a
// signed-in client keeps gives way to it. Without a sharePeer any of them
// may go; with one, only the connections of that address in its share
// (its queued heads stay: its new connection goes instead).
// The kinds are ranks kept as connections change (placeInOrder): the first
// of the order goes, so that making room takes the same few steps however
// many connections are open.
bool XCHttpConnectionLoop::evictOldestWaiting(const uint32_t* sharePeer) {
    // The connections the workers have given back are taken in first (a
    // busy loop may find hundreds given back since it last looked, each
    // out of the order while a worker held it): one a worker closed makes
    // room without a cut, the others take their places as what they have
    // done says. Then what the system holds unread for the connections is
    // looked at: a connection whose client has spoken meanwhile has its
    // place by it.
    if (m_settings.beforeMakingRoom != nullptr)
        m_settings.beforeMakingRoom();
    if (takeGivenBackMakesRoom(sharePeer))
        return true;
    takeWaitingEvents();
    XCHttpClientConnection* oldest = nullptr;
    while (oldest == nullptr) {
        XCHttpClientConnection* c = nullptr;
        if (sharePeer != nullptr) {
            const auto at = m_shareOrder.lower_bound(Place{*sharePeer, -1, 0, nullptr});
            if (at != m_shareOrder.end() && at->peer == *sharePeer)
                c = at->connection;
        } else if (!m_order.empty()) {
            c = m_order.begin()->connection;
        }
        if (c == nullptr)
            return false;
        if (c->list == WorkingList) {
            // A queued head is taken out of the queue under its lock, before
            // a worker takes it; one a worker took meanwhile leaves the order
            // until it is given back, and one given back meanwhile is taken
            // in with the others given back.
            bool taken = true;
            bool givenBack = false;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (!takeOutOfQueue(c)) {
                    taken = false;
                    givenBack = c->where == XCHttpClientConnection::GivenBack;
                    c->queuedShort = false;
                    placeInOrder(c);
                }
            }
            if (!taken) {
                if (givenBack && takeGivenBackMakesRoom(sharePeer))
                    return true;
                continue;
            }
        }
        oldest = c;
    }
    if (sharePeer == nullptr && !m_limitReached) {
        m_limitReached = true;
        warnW(L"HTTP SERVER: OPEN CONNECTIONS LIMIT REACHED (%d): the connection silent longest is closed "
              L"for a new one, never one with a login\r\n",
              m_settings.openLimit);
    }
    if (oldest->list == SendingList)
        resetOnClose(oldest->socket);
    closeInLoop(oldest);
    return true;
}

int XCHttpConnectionLoop::givenBackWaiting() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_givenBack.size());
}

int XCHttpConnectionLoop::queuedHeads() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_queue.size());
}

// A connection a worker closed frees its place: no other has to go for the
// new one.
bool XCHttpConnectionLoop::takeGivenBackMakesRoom(const uint32_t* sharePeer) {
    const int open = m_openCount.load();
    const int held = sharePeer != nullptr ? sharesHeldBy(*sharePeer) : 0;
    takeGivenBack();
    return sharePeer != nullptr ? sharesHeldBy(*sharePeer) < held : m_openCount.load() < open;
}

void XCHttpConnectionLoop::eraseFromQueue(std::deque<XCHttpClientConnection*>::iterator at) {
    if ((*at)->loopbackCall)
        --m_queuedCalls;
    m_queue.erase(at);
}

bool XCHttpConnectionLoop::takeOutOfQueue(XCHttpClientConnection* c) {
    if (c->where == XCHttpClientConnection::InLoop)
        return true;
    if (c->where != XCHttpClientConnection::Queued)
        return false;
    const auto queued = std::find(m_queue.begin(), m_queue.end(), c);
    if (queued == m_queue.end())
        return false;
    eraseFromQueue(queued);
    c->where = XCHttpClientConnection::InLoop;
    noteTakeableHeads();
    if (fromLoopback(c))
        XCParkedAnswer::noteLoopbackHead(c->peerPort, XCParkedAnswer::HeadMove::LeftQueue);
    return true;
}

void XCHttpConnectionLoop::noteOpenCount() {
    if (m_limitReached && m_openCount.load() < m_settings.openLimit - m_settings.openLimit / 4) {
        m_limitReached = false;
        warnW(L"HTTP SERVER: OPEN CONNECTIONS BELOW THE LIMIT AGAIN (%d of %d)\r\n", m_openCount.load(),
              m_settings.openLimit);
    }
}

bool XCHttpConnectionLoop::watchSend(XCHttpClientConnection* c) {
    struct epoll_event event;
    std::memset(&event, 0, sizeof event);
    event.events = kSendEvents;
    event.data.ptr = c;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, c->socket.getHandle(), &event) == 0;
}

// Sends what the socket takes of the rest of the answer. Once it is all
// out, a kept connection is watched for its next head (which may be there
// already), another one closed as the worker would have: its sending side
// first, so that the end of the answer reaches the client.
void XCHttpConnectionLoop::sendRest(XCHttpClientConnection* c, uint64_t now) {
    const int sent = c->socket.sendUnsent();
    if (sent < 0) {
        closeInLoop(c); // the client has gone
        return;
    }
    if (sent > 0) {
        // Kept in the order of the last byte taken: the first took nothing
        // for longest.
        c->lastByteMs = now;
        unlink(c);
        link(c, SendingList);
    }
    if (c->socket.getUnsentCount() > 0) {
        if (!watchSend(c))
            closeInLoop(c);
        return;
    }
    c->sendStartMs = 0;
    unlink(c);
    if (c->sendKeep) {
        link(c, WaitingList);
        if (!watch(c, false))
            closeInLoop(c);
        return;
    }
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->socket.getHandle(), nullptr);
    c->socket.close();
    closeInLoop(c);
}

// A client that has taken nothing of its answer for the write time-out, or
// not all of it within the overdue time, loses its connection, however many
// requests it has sent behind it.
void XCHttpConnectionLoop::sweepSending(uint64_t now) {
    int cut = 0;
    for (XCHttpClientConnection* c = m_sending.first; c;) {
        XCHttpClientConnection* next = c->next;
        if (elapsedMs(now, c->lastByteMs) >= static_cast<uint64_t>(m_settings.writeTimeoutMs) ||
            elapsedMs(now, c->sendStartMs) >= static_cast<uint64_t>(m_settings.overdueMs)) {
            ++cut;
            resetOnClose(c->socket);
            closeInLoop(c);
        }
        c = next;
    }
    if (cut > 0)
        logMessage(LogWarning,
                   L"HTTP server: %d clients took nothing of their answers for %d ms, or not all of them in "
                   L"time: their connections closed",
                   cut, m_settings.writeTimeoutMs);
}

bool XCHttpConnectionLoop::watch(XCHttpClientConnection* c, bool first) {
    struct epoll_event event;
    std::memset(&event, 0, sizeof event);
    event.events = kConnectionEvents;
    event.data.ptr = c;
    return ::epoll_ctl(m_epoll, first ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c->socket.getHandle(), &event) == 0;
}

// Takes what has come of the head, never a byte beyond its blank line: the
// waiting bytes are looked at first and only those up to the blank line are
// read, so that a body (or a further request) stays in the socket.
void XCHttpConnectionLoop::readHead(XCHttpClientConnection* c, uint64_t now) {
    const int fd = c->socket.getHandle();
    const size_t room = kHeadLimit - c->head.size();
    ssize_t n;
    do {
        n = ::recv(fd, m_scratch, room, MSG_PEEK | MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!watch(c, false))
            closeInLoop(c);
        return;
    }
    if (n <= 0) {
        // The peer has gone, or ended its side, before a whole head.
        closeInLoop(c);
        return;
    }
    const size_t end = headEnd(c->head, m_scratch, static_cast<size_t>(n));
    const size_t take = end > 0 ? end - c->head.size() : static_cast<size_t>(n);
    size_t got = 0;
    while (got < take) {
        const ssize_t r = ::recv(fd, m_scratch + got, take - got, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            closeInLoop(c);
            return;
        }
        got += static_cast<size_t>(r);
    }
    c->head.append(m_scratch, take);
    c->lastByteMs = now;
    placeInOrder(c);
    if (end > 0)
        startBody(c, now);
    else if (c->head.size() >= static_cast<size_t>(kHeadLimit))
        refuseLongHead(c);
    else if (!watch(c, false))
        closeInLoop(c);
}

// A head without its blank line within the limit is answered 414 when not
// even its request line is whole, else 431, and the connection closed.
void XCHttpConnectionLoop::refuseLongHead(XCHttpClientConnection* c) {
    const bool lineWhole = c->head.find('\n') != std::string::npos;
    refuseHead(c, lineWhole ? 431 : 414,
               lineWhole ? "The request head is longer than 8192 bytes"
                         : "The request line is longer than 8192 bytes");
}

// Answers a head the loop refuses by itself and closes the connection.
// What has already come after it is read and dropped first, so that the
// close does not reset the connection before the client has read the
// answer. The answer is a few hundred bytes, which an empty send buffer
// takes at once.
void XCHttpConnectionLoop::refuseHead(XCHttpClientConnection* c, int status, const char* reason) {
    const int fd = c->socket.getHandle();
    for (int piece = 0; piece < kBodyReadsPerPass; ++piece) {
        const ssize_t r = ::recv(fd, m_scratch, sizeof m_scratch, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r <= 0 && !(r < 0 && errno == EINTR))
            break;
    }
    c->socket.setClientFraming(XCSocket::ClientHttp11Close);
    XCHttpResponse response(c->socket);
    response.writeErrorAnswer(status, XCString(reason));
    response.finish();
    closeInLoop(c);
}

// A complete head: its body is gathered when it has one the loop takes,
// else the head goes to a worker as it is (see the class comment).
void XCHttpConnectionLoop::startBody(XCHttpClientConnection* c, uint64_t now) {
    if (!namesBodyField(c->head)) {
        queueForWorker(c);
        return;
    }
    XCHttpRequestHeader request;
    if (!request.parse(c->head.data(), static_cast<int32_t>(c->head.size())) ||
        request.getMethod() == XCHttpRequestHeader::MethodOther || request.hasInvalidBodyLength()) {
        queueForWorker(c);
        return;
    }
    if (request.isBodyLengthUnknown()) {
        // A chunked body is never run as a request without one.
        refuseHead(c, 411, "A request body is taken with a Content-Length only");
        return;
    }
    const size_t length = request.getContentLength();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const XCHttpServiceHooks::BodyAdmission admission =
        length == 0 || length > m_settings.bodyLimit || hooks == nullptr
            ? XCHttpServiceHooks::BodyWithoutLogin
            : hooks->admissionOfBody(request, c->socket);
    if (length == 0 || length > m_settings.bodyLimit || admission == XCHttpServiceHooks::BodyRefused) {
        queueForWorker(c);
        return;
    }
    c->bodyLength = length;
    c->bodyStartMs = now;
    c->signedIn = admission == XCHttpServiceHooks::BodyWithLogin;
    c->reading = XCHttpClientConnection::ReadingBody;
    m_bodiesRead[c->signedIn ? 1 : 0].push_back(c);
    placeInOrder(c);
    if (request.expectsContinue() && !request.isHttp10()) {
        // The client waits for this before it sends the body; an empty send
        // buffer takes it whole, a client that cannot take it is lost.
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        ssize_t sent;
        do {
            sent =
                ::send(c->socket.getHandle(), kContinue, sizeof kContinue - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent != static_cast<ssize_t>(sizeof kContinue - 1)) {
            closeInLoop(c);
            return;
        }
    }
    readBody(c, now);
}

// Bodies without a login take at most half of the budget together; bodies
// with one take what the budget leaves beside that half and what the
// bodies without a login do not use of it. The first body still being read
// of each kind is not held back while no whole body of its kind holds room
// (one that does gives it back as its request ends), so that one of each
// kind always completes; a whole body would otherwise let the next one go
// on, and a burst of bodies would all be held at once. A loop-back call's
// inner body is never held back: its outer request, which holds room of
// its own, waits for it.
size_t XCHttpConnectionLoop::roomFor(const XCHttpClientConnection* c) const {
    const int kind = c->signedIn ? 1 : 0;
    if (isLoopbackCall(c) ||
        (m_wholeBodyBytes[kind] == 0 && !m_bodiesRead[kind].empty() && m_bodiesRead[kind].front() == c))
        return static_cast<size_t>(-1);
    const size_t budget = m_settings.bodyBudget;
    const size_t share = budget / 2;
    const size_t withoutLogin = m_bodyBytesHeld[0];
    if (!c->signedIn)
        return withoutLogin + m_bodyBytesHeld[1] >= budget || withoutLogin >= share
                   ? 0
                   : std::min(share - withoutLogin, budget - withoutLogin - m_bodyBytesHeld[1]);
    const size_t taken = std::min(withoutLogin, share) + m_bodyBytesHeld[1];
    return taken >= budget ? 0 : budget - taken;
}

// Takes what has come of the body, never a byte beyond it, and no more
// than the room its kind has left; once it is whole it goes with the
// socket, and the request to a worker. A body without room waits,
// unwatched, until admitWaitingBodies finds it some.
void XCHttpConnectionLoop::readBody(XCHttpClientConnection* c, uint64_t now) {
    const int fd = c->socket.getHandle();
    for (int piece = 0; piece < kBodyReadsPerPass && c->body.size() < c->bodyLength; ++piece) {
        const size_t room = roomFor(c);
        if (room == 0) {
            c->reading = XCHttpClientConnection::WaitingForRoom;
            m_waitingForRoom.push_back(c);
            placeInOrder(c);
            return;
        }
        const size_t want = std::min(std::min(c->bodyLength - c->body.size(), sizeof m_scratch), room);
        const ssize_t r = ::recv(fd, m_scratch, want, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (r <= 0) {
            // The peer has gone, or ended its side, before the whole body.
            closeInLoop(c);
            return;
        }
        // The body grows as it comes, never past its announced length.
        if (c->body.capacity() < c->body.size() + static_cast<size_t>(r))
            c->body.reserve(std::min(c->bodyLength, std::max<size_t>(2 * c->body.size(), 65536)));
        c->body.append(m_scratch, static_cast<size_t>(r));
        c->reservedBytes += static_cast<size_t>(r);
        m_bodyBytesHeld[c->signedIn ? 1 : 0] += static_cast<size_t>(r);
        m_bodyBytesHeldNow.store(m_bodyBytesHeld[0] + m_bodyBytesHeld[1]);
        c->lastByteMs = now;
    }
    if (c->body.size() < c->bodyLength) {
        if (!watch(c, false))
            closeInLoop(c);
        return;
    }
    forgetBodyRead(c);
    c->bodyWhole = true;
    m_wholeBodyBytes[c->signedIn ? 1 : 0] += c->reservedBytes;
    c->socket.holdReceived(std::move(c->body));
    c->body.clear();
    c->reading = XCHttpClientConnection::ReadingHead;
    queueForWorker(c);
}

// Takes the connection off the list of bodies being read of its kind.
void XCHttpConnectionLoop::forgetBodyRead(XCHttpClientConnection* c) {
    std::deque<XCHttpClientConnection*>& read = m_bodiesRead[c->signedIn ? 1 : 0];
    const auto at = std::find(read.begin(), read.end(), c);
    if (at != read.end())
        read.erase(at);
}

// Gives back the budget a connection holds and forgets its waiting body.
void XCHttpConnectionLoop::releaseBody(XCHttpClientConnection* c) {
    if (c->reading == XCHttpClientConnection::WaitingForRoom) {
        auto at = std::find(m_waitingForRoom.begin(), m_waitingForRoom.end(), c);
        if (at != m_waitingForRoom.end())
            m_waitingForRoom.erase(at);
    }
    if (c->reading != XCHttpClientConnection::ReadingHead)
        forgetBodyRead(c);
    m_bodyBytesHeld[c->signedIn ? 1 : 0] -= c->reservedBytes;
    m_bodyBytesHeldNow.store(m_bodyBytesHeld[0] + m_bodyBytesHeld[1]);
    if (c->bodyWhole)
        m_wholeBodyBytes[c->signedIn ? 1 : 0] -= c->reservedBytes;
    c->bodyWhole = false;
    c->reservedBytes = 0;
    c->signedIn = false;
    c->reading = XCHttpClientConnection::ReadingHead;
    std::string().swap(c->body);
    placeInOrder(c);
}

// Bodies that waited for room are watched again, in the order they began
// to wait, as far as their kind has room now. The wait for room does not
// count as the client's silence once it is over.
void XCHttpConnectionLoop::admitWaitingBodies(uint64_t now) {
    for (auto it = m_waitingForRoom.begin(); it != m_waitingForRoom.end();) {
        XCHttpClientConnection* c = *it;
        if (roomFor(c) == 0) {
            ++it;
            continue;
        }
        it = m_waitingForRoom.erase(it);
        c->reading = XCHttpClientConnection::ReadingBody;
        c->lastByteMs = now;
        placeInOrder(c);
        if (!watch(c, false))
            closeInLoop(c);
    }
}

bool XCHttpConnectionLoop::isLoopbackCall(const XCHttpClientConnection* c) {
    return c->peer == htonl(INADDR_LOOPBACK) && XCParkedAnswer::LoopbackCall::isCallPort(c->peerPort);
}

bool XCHttpConnectionLoop::asksLongAnswer(const XCHttpClientConnection* c, const char* head, size_t length,
                                          std::string& login) const {
    login.clear();
    if ((m_settings.longAnswerTest == nullptr && m_settings.forwardTest == nullptr) || isLoopbackCall(c))
        return false;
    XCHttpRequestHeader request;
    if (!request.parse(head, static_cast<int32_t>(length)) ||
        !((m_settings.longAnswerTest != nullptr && m_settings.longAnswerTest(request)) ||
          (m_settings.forwardTest != nullptr && m_settings.forwardTest(request))))
        return false;
    // The user the head names: a long answer is made only once that login
    // has held, and a head whose login fails gives its place back at once
    // (its refusal waits in the loop), so the name a place counts for is
    // the name of the user whose answer holds it.
    const XCString& name = request.getAuthorization().getUsername();
    if (request.getAuthorization().getScheme() == XCHttpAuthorization::SchemeDigest && name.data() != nullptr)
        login.assign(name.data(), static_cast<size_t>(name.length()));
    return true;
}

int XCHttpConnectionLoop::heldByAddressOrLogin(const std::unordered_map<uint32_t, int>& byPeer,
                                               const std::unordered_map<std::string, int>& byLogin,
                                               uint32_t peer, const std::string& login) {
    const auto ofPeer = byPeer.find(peer);
    const int held = ofPeer == byPeer.end() ? 0 : ofPeer->second;
    if (login.empty())
        return held;
    const auto ofLogin = byLogin.find(login);
    const int heldByLogin = ofLogin == byLogin.end() ? 0 : ofLogin->second;
    return held > heldByLogin ? held : heldByLogin;
}

int XCHttpConnectionLoop::longLoginsWith(const std::string& login) const {
    std::unordered_set<std::string> waiting;
    if (m_queuedLong > 0)
        for (const XCHttpClientConnection* c : m_queue)
            if (c->longAnswer && !c->longLogin.empty() && m_longByLogin.count(c->longLogin) == 0)
                waiting.insert(c->longLogin);
    if (!login.empty() && m_longByLogin.count(login) == 0)
        waiting.insert(login);
    return static_cast<int>(m_longByLogin.size() + waiting.size());
}

// One rule for every long head: a place is free; its address holds less
// than its share; its login less than the share of the logins holding or
// waiting for places; and a head whose login (its address without one)
// holds a place already leaves the last free place to one that holds none.
bool XCHttpConnectionLoop::mayTakeLongPlace(int byPeer, int byLogin, bool named, int logins,
                                            int freePlaces) const {
    const int held = named ? byLogin : byPeer;
    return freePlaces > 0 && byPeer < m_longShare && byLogin < longAnswerShareOf(m_longPlaces, logins) &&
           (held == 0 || freePlaces > 1);
}

bool XCHttpConnectionLoop::mayTakeLongPlace(const XCHttpClientConnection* c, int logins) const {
    const auto byPeer = m_longByPeer.find(c->peer);
    const auto byLogin = c->longLogin.empty() ? m_longByLogin.end() : m_longByLogin.find(c->longLogin);
    return mayTakeLongPlace(byPeer == m_longByPeer.end() ? 0 : byPeer->second,
                            byLogin == m_longByLogin.end() ? 0 : byLogin->second, !c->longLogin.empty(),
                            logins, m_longPlaces - m_servingLong);
}

// The long heads that free workers would take now, in the order they came:
// each as mayTakeLongPlace says, counting the heads taken before it.
void XCHttpConnectionLoop::noteTakeableHeads() {
    const int others = static_cast<int>(m_queue.size()) - m_queuedLong;
    int takeable = 0;
    if (m_servingLong < m_longPlaces && m_queuedLong > 0) {
        const int logins = longLoginsWith(std::string());
        std::unordered_map<uint32_t, int> takenByPeer;
        std::unordered_map<std::string, int> takenByLogin;
        for (const XCHttpClientConnection* c : m_queue) {
            if (m_servingLong + takeable >= m_longPlaces)
                break;
            if (!c->longAnswer)
                continue;
            const auto byPeer = m_longByPeer.find(c->peer);
            int& morePeer = takenByPeer[c->peer];
            const auto byLogin =
                c->longLogin.empty() ? m_longByLogin.end() : m_longByLogin.find(c->longLogin);
            int unnamed = 0;
            int& moreLogin = c->longLogin.empty() ? unnamed : takenByLogin[c->longLogin];
            if (!mayTakeLongPlace((byPeer == m_longByPeer.end() ? 0 : byPeer->second) + morePeer,
                                  (byLogin == m_longByLogin.end() ? 0 : byLogin->second) + moreLogin,
                                  !c->longLogin.empty(), logins, m_longPlaces - m_servingLong - takeable))
                continue;
            ++moreLogin;
            ++morePeer;
            ++takeable;
        }
    }
    m_queuedCount.store(others + takeable);
}

void XCHttpConnectionLoop::takeLongPlace(XCHttpClientConnection* c) {
    ++m_servingLong;
    ++m_longByPeer[c->peer];
    if (!c->longLogin.empty())
        ++m_longByLogin[c->longLogin];
    c->placeLogin = c->longLogin;
    c->holdsLongPlace = true;
    c->longAnswer = true;
}

// Heads beyond the workers that are free (waiting, or between two
// connections): lingering workers let go, one for each.
void XCHttpConnectionLoop::breakLingeringWorkers() {
    const int workers = m_settings.workerCount + m_lentWorkers.load();
    int missing = m_serving.load() + m_lingering.load() + m_queuedCount.load() - workers;
    for (int place = 0; missing > 0 && place < m_settings.workerCount; ++place) {
        const int breakFd = m_lingerPlaces[place].exchange(-1);
        if (breakFd < 0)
            continue;
        --m_lingering;
        const uint64_t one = 1;
        const ssize_t written = ::write(breakFd, &one, sizeof one);
        (void)written; // a full counter is readable all the same
        --missing;
    }
}

bool XCHttpConnectionLoop::leaveLongPlace(XCHttpClientConnection* c) {
    if (!c->holdsLongPlace)
        return false;
    c->holdsLongPlace = false;
    c->longAnswer = false;
    --m_servingLong;
    const auto held = m_longByPeer.find(c->peer);
    if (held != m_longByPeer.end() && --held->second <= 0)
        m_longByPeer.erase(held);
    if (!c->placeLogin.empty()) {
        const auto byLogin = m_longByLogin.find(c->placeLogin);
        if (byLogin != m_longByLogin.end() && --byLogin->second <= 0)
            m_longByLogin.erase(byLogin);
        c->placeLogin.clear();
    }
    const int before = m_queuedCount.load();
    noteTakeableHeads();
    if (m_queuedCount.load() <= before)
        return false;
    breakLingeringWorkers();
    return true;
}

void XCHttpConnectionLoop::queueForWorker(XCHttpClientConnection* c) {
    unlink(c);
    std::string login;
    const bool longAnswer = asksLongAnswer(c, c->head.data(), c->head.size(), login);
    // The inner request of a loop-back call of this process: its caller
    // holds a worker while it waits for it.
    const bool call = isLoopbackCall(c);
    // Its place past the open limit, judged while the loop still owns it: a
    // head after more than one answer, or after one without a login, asks
    // again. An inner request never gives way.
    c->queuedShort = !longAnswer && !c->loggedIn && !call;
    c->queuedRank = (c->answers > 1 || (c->answers == 1 && !bringsLogin(c->head.data(), c->head.size()))
                         ? 0
                         : static_cast<int>(KindCount)) +
                    Queued;
    link(c, WorkingList);
    c->queuedSinceMs = XCClock::monotonicMs();
    // Told before a worker can take it, so that its beginning comes after.
    if (fromLoopback(c))
        XCParkedAnswer::noteLoopbackHead(c->peerPort, XCParkedAnswer::HeadMove::Queued);
    bool filled = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        c->where = XCHttpClientConnection::Queued;
        c->longAnswer = longAnswer;
        c->longLogin.swap(login);
        // Inner requests go before every other head, in the order they
        // came: each one ends a forward that holds a worker.
        c->loopbackCall = call;
        if (call)
            m_queue.insert(m_queue.begin() + m_queuedCalls++, c);
        else
            m_queue.push_back(c);
        if (longAnswer)
            ++m_queuedLong;
        noteTakeableHeads();
        // The workers lent to loop-back calls serve heads of this queue too:
        // the inner request of such a call is no head that waits. A long
        // head waiting for its place is no head that waits for a worker.
        const int workers = m_settings.workerCount + m_lentWorkers.load();
        if (m_serving + m_queuedCount.load() > workers) {
            // This head has to wait for a worker.
            ++m_waitedForWorker;
            m_poolCalmSinceMs = 0;
            if (!m_poolFull.load()) {
                m_poolFull.store(true);
                m_waitedForWorker = 1;
                filled = true;
            }
        }
        breakLingeringWorkers();
    }
    m_ready.notify_one();
    if (filled)
        warnW(L"HTTP SERVER: MAX CONNECTIONS REACHED (%d)\r\n", m_settings.workerCount);
}

uint64_t XCHttpConnectionLoop::wakeGeneration() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_wakeGeneration;
}

XCHttpClientConnection* XCHttpConnectionLoop::take(uint32_t waitMs, uint64_t generation) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Once the loop has ended only wakeWorkers (a stop) or the time-out
    // ends the wait, so an idle worker does not spin until it is stopped.
    m_ready.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
        return m_wakeGeneration != generation || (!m_ended && m_queuedCount.load() > 0);
    });
    if (m_ended || m_queuedCount.load() == 0)
        return nullptr;
    // The first head in the order they came, past the long ones that may
    // take no place now.
    auto it = m_queue.begin();
    const int logins = m_queuedLong > 0 ? longLoginsWith(std::string()) : 0;
    while (it != m_queue.end() && (*it)->longAnswer && !mayTakeLongPlace(*it, logins))
        ++it;
    if (it == m_queue.end())
        return nullptr;
    XCHttpClientConnection* c = *it;
    eraseFromQueue(it);
    if (c->longAnswer) {
        --m_queuedLong;
        takeLongPlace(c);
    }
    noteTakeableHeads();
    c->where = XCHttpClientConnection::WithWorker;
    c->aborted.store(false);
    c->exchangeStartMs.store(XCClock::monotonicMs());
    ++m_serving;
    lock.unlock();
    if (fromLoopback(c))
        XCParkedAnswer::noteLoopbackHead(c->peerPort, XCParkedAnswer::HeadMove::Begun);
    return c;
}

void XCHttpConnectionLoop::wakeWorkers() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_wakeGeneration;
    }
    m_ready.notify_all();
}

int XCHttpConnectionLoop::takeLingerPlace() {
    const int place = m_nextLingerPlace++;
    return place < m_settings.workerCount ? place : -1;
}

bool XCHttpConnectionLoop::beginLinger(int place, int breakFd) {
    --m_serving;
    ++m_lingering;
    m_lingerPlaces[place].store(breakFd);
    // Looked at after the place is taken: a head queued meanwhile either is
    // seen here or finds the place when it is queued.
    if (m_queuedCount.load() > 0) {
        endLinger(place);
        return false;
    }
    return true;
}

void XCHttpConnectionLoop::endLinger(int place) {
    if (m_lingerPlaces[place].exchange(-1) >= 0)
        --m_lingering;
    ++m_serving;
}

bool XCHttpConnectionLoop::mayAnswerInPlace(XCHttpClientConnection* c, const char* head, size_t length) {
    std::string login;
    const bool longAnswer = asksLongAnswer(c, head, length, login);
    bool freed = false;
    bool inPlace = true;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // A short answer gives the place back; so does another user's long
        // answer on the same connection, which counts for that user.
        if (!longAnswer || login != c->placeLogin)
            freed = leaveLongPlace(c);
        if (longAnswer && m_queuedLong > 0) {
            // Long heads wait for a place: this one queues behind them (its
            // place, if it holds one, is given back with the connection).
            inPlace = false;
        } else if (longAnswer && !c->holdsLongPlace) {
            c->longLogin.swap(login);
            inPlace = mayTakeLongPlace(c, longLoginsWith(c->longLogin));
            if (inPlace) {
                takeLongPlace(c);
                noteTakeableHeads();
            }
        }
    }
    if (freed)
        m_ready.notify_one();
    return inPlace;
}

void XCHttpConnectionLoop::parkExchange(XCHttpClientConnection* c) {
    bool freed = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        freed = leaveLongPlace(c);
    }
    if (freed)
        m_ready.notify_one();
}

void XCHttpConnectionLoop::giveBack(XCHttpClientConnection* c, bool keep) {
    bool freed = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        --m_serving;
        freed = leaveLongPlace(c);
        c->exchangeStartMs.store(0);
        ++c->answers;
        if (m_ended) {
            // The loop is gone: the connection ends here.
            lock.unlock();
            c->socket.close();
            delete c;
            --m_openCount;
            return;
        }
        // Watched again before the loop can see it back, and both under the
        // lock: the loop takes given-back connections in before it handles
        // the events of a pass, so an event of this connection always finds
        // it back in the loop.
        c->lastByteMs = XCClock::monotonicMs();
        // A connection holding a paused answer is watched again once the
        // answer is out; one whose answer is not all sent is watched for
        // room to send the rest.
        if (keep && c->pausedUntilMs == 0 && c->socket.getUnsentCount() > 0)
            c->keep = watchSend(c);
        else
            c->keep = keep && (c->pausedUntilMs != 0 || watch(c, false));
        c->where = XCHttpClientConnection::GivenBack;
        m_givenBack.push_back(c);
        // The loop's wait has to count with the paused answer's time, and
        // the room a body gives back may let a waiting body go on now.
        if ((c->keep && c->pausedUntilMs != 0) || c->reservedBytes > 0)
            wake();
        if (m_poolFull.load() && m_poolCalmSinceMs == 0 && m_queuedCount.load() == 0 &&
            m_serving.load() <= m_settings.workerCount / 2)
            m_poolCalmSinceMs = c->lastByteMs;
    }
    if (freed)
        m_ready.notify_one();
}

// A full pool counts as free again once no head has had to wait for a
// worker for kPoolCalmMs and at most half of the workers are busy, so that a
// pool on the edge of its load is reported once, not at every request.
void XCHttpConnectionLoop::notePoolFreed(uint64_t now) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_poolFull.load() || m_poolCalmSinceMs == 0 || elapsedMs(now, m_poolCalmSinceMs) < kPoolCalmMs ||
        m_queuedCount.load() > 0)
        return;
    warnW(L"HTTP SERVER: CONNECTIONS AVAILABLE AGAIN (%d), requests that waited for a worker: %d\r\n",
          m_settings.workerCount, m_waitedForWorker);
    m_poolFull.store(false);
    m_poolCalmSinceMs = 0;
}

void XCHttpConnectionLoop::takeGivenBack() {
    std::vector<XCHttpClientConnection*> back;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_givenBack.empty())
            return;
        back.swap(m_givenBack);
        for (XCHttpClientConnection* c : back)
            c->where = XCHttpClientConnection::InLoop;
    }
    for (XCHttpClientConnection* c : back) {
        unlink(c);
        releaseBody(c);
        // A login that held on it takes the connection out of its
        // address's share.
        if (c->loggedIn || !c->keep)
            leaveShare(c);
        if (c->keep && c->pausedUntilMs != 0) {
            link(c, PausedList);
        } else if (c->keep && c->socket.getUnsentCount() > 0) {
            c->sendStartMs = c->lastByteMs;
            link(c, SendingList);
        } else if (c->keep) {
            link(c, WaitingList);
        } else {
            // Nothing left to do when the worker closed it; freed at the end
            // of the pass, as an event taken for it may still name it.
            closeWatched(c);
            c->dead = true;
            m_dead.push_back(c);
            --m_openCount;
        }
    }
}

// Closes a connection the loop holds. Its registration is taken out of the
// epoll set first: a close alone leaves it there while the socket is still
// open elsewhere (a child between its fork and its exec holds every
// descriptor), and the shutdown's hang-up would then name a freed
// connection in a later pass.
void XCHttpConnectionLoop::closeWatched(XCHttpClientConnection* c) {
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->socket.getHandle(), nullptr);
    closeAtOnce(c->socket);
}

void XCHttpConnectionLoop::closeInLoop(XCHttpClientConnection* c) {
    // A connection has one owner, who frees it: a head queued for a worker
    // belongs to the queue until it is taken out of it, one a worker took
    // to that worker. The loop closes only what it holds, so that no
    // worker takes or gives back a connection the loop freed.
    if (c->list == WorkingList) {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!takeOutOfQueue(c))
            return;
    }
    unlink(c);
    releaseBody(c);
    leaveShare(c);
    c->dead = true;
    closeWatched(c);
    m_dead.push_back(c);
    --m_openCount;
}

void XCHttpConnectionLoop::freeDead() {
    for (XCHttpClientConnection* c : m_dead)
        delete c;
    m_dead.clear();
    noteOpenCount();
    noteShares();
}

void XCHttpConnectionLoop::sweep(uint64_t now) {
    notePoolFreed(now);
    if (m_listenPaused) {
        struct epoll_event event;
        std::memset(&event, 0, sizeof event);
        event.events = EPOLLIN;
        event.data.ptr = &m_listenTag;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listening->getHandle(), &event) == 0)
            m_listenPaused = false;
    }
    int stalled = 0;
    size_t stalledGot = 0;
    size_t stalledLength = 0;
    for (XCHttpClientConnection* c = m_waiting.first; c;) {
        XCHttpClientConnection* next = c->next;
        // A body waiting for room counts its silence from the last byte the
        // loop took of it (or its admission): it is not exempt, since its
        // client may be sending nothing while it holds its place.
        const bool silent = elapsedMs(now, c->lastByteMs) >= static_cast<uint64_t>(m_settings.readTimeoutMs);
        const bool bodyOverdue =
            c->reading != XCHttpClientConnection::ReadingHead &&
            elapsedMs(now, c->bodyStartMs) >= static_cast<uint64_t>(m_settings.overdueMs);
        if (silent || bodyOverdue) {
            if (c->reading != XCHttpClientConnection::ReadingHead) {
                ++stalled;
                stalledGot = c->body.size();
                stalledLength = c->bodyLength;
            }
            closeInLoop(c); // silent for the read time-out: closed without an answer
        }
        c = next;
    }
    sweepSending(now);
    if (stalled > 0)
        logMessage(LogWarning,
                   L"HTTP server: %d request bodies stalled or overdue, their connections closed (the last "
                   L"had %zu of %zu bytes)",
                   stalled, stalledGot, stalledLength);
    for (XCHttpClientConnection* c = m_working.first; c; c = c->next) {
        const uint64_t start = c->exchangeStartMs.load();
        if (start != 0 && elapsedMs(now, start) >= static_cast<uint64_t>(m_settings.overdueMs) &&
            !c->aborted.exchange(true)) {
            // The overdue exchange ends: its reads and sends fail at once and
            // its worker gives the connection back.
            std::lock_guard<std::mutex> guard(c->socketMutex);
            c->socket.shutdownBoth();
        }
    }
    refuseOverdueHeads(now);
}

const char* XCHttpConnectionLoop::queueRefusal() {
    return "The server is busy with the requests asked before this one, and this one has waited its turn "
           "as long as a request may: ask again in a moment";
}

// The long heads that have waited in the queue for its bound are taken out
// of it and refused in words. The queue holds its heads in the order they
// came: the walk ends at the first that has not waited so long. Other heads
// wait for a worker alone, which an overdue exchange gives back.
void XCHttpConnectionLoop::refuseOverdueHeads(uint64_t now) {
    const uint64_t bound = static_cast<uint64_t>(queueBoundOf(m_settings.overdueMs));
    std::vector<XCHttpClientConnection*> overdue;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The inner requests of loop-back calls stand first, whenever they
        // came; they take no place and wait for none.
        for (auto it = m_queue.begin() + m_queuedCalls;
             m_queuedLong > 0 && it != m_queue.end() && elapsedMs(now, (*it)->queuedSinceMs) >= bound;) {
            XCHttpClientConnection* c = *it;
            if (!c->longAnswer) {
                ++it;
                continue;
            }
            it = m_queue.erase(it);
            --m_queuedLong;
            c->longAnswer = false;
            c->longLogin.clear();
            c->where = XCHttpClientConnection::InLoop;
            if (fromLoopback(c))
                XCParkedAnswer::noteLoopbackHead(c->peerPort, XCParkedAnswer::HeadMove::LeftQueue);
            overdue.push_back(c);
        }
        if (overdue.empty())
            return;
        noteTakeableHeads();
    }
    for (XCHttpClientConnection* c : overdue)
        refuseHead(c, 503, queueRefusal());
    logMessage(LogWarning,
               L"HTTP server: %zu long answers' requests waited %d s for their place: refused 503",
               overdue.size(), static_cast<int>(bound / 1000));
}

int XCHttpConnectionLoop::sendDueAnswers(uint64_t now) {
    uint64_t next = 0;
    for (XCHttpClientConnection* c = m_paused.first; c;) {
        XCHttpClientConnection* following = c->next;
        if (c->pausedUntilMs > now) {
            if (next == 0 || c->pausedUntilMs < next)
                next = c->pausedUntilMs;
            c = following;
            continue;
        }
        // A refusal is short: it goes whole into the socket's buffer, or the
        // client is not reading and the connection ends.
        const std::string& answer = c->pausedAnswer;
        ssize_t sent;
        do {
            sent = ::send(c->socket.getHandle(), answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        const bool whole = sent == static_cast<ssize_t>(answer.size());
        const bool keep = whole && c->pausedKeep;
        std::string().swap(c->pausedAnswer);
        c->pausedUntilMs = 0;
        c->pausedKeep = false;
        if (keep) {
            unlink(c);
            c->lastByteMs = now;
            link(c, WaitingList);
            if (!watch(c, false))
                closeInLoop(c);
        } else {
            closeInLoop(c);
        }
        c = following;
    }
    if (next == 0)
        return -1;
    return static_cast<int>(next - now);
}

void XCHttpConnectionLoop::shutDown() {
    std::deque<XCHttpClientConnection*> queued;
    std::vector<XCHttpClientConnection*> back;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_ended = true;
        queued.swap(m_queue);
        m_queuedCalls = 0;
        m_queuedCount.store(0);
        m_queuedLong = 0;
        m_longByPeer.clear();
        m_longByLogin.clear();
        back.swap(m_givenBack);
        // The working list is let go of before a worker can see the end: a
        // connection still with its worker is freed by that worker from now
        // on, and the loop must not reach it through a neighbour's links.
        for (XCHttpClientConnection* c = m_working.first; c;) {
            XCHttpClientConnection* next = c->next;
            c->prev = c->next = nullptr;
            c->list = NoList;
            c = next;
        }
        m_working = List();
    }
    m_ready.notify_all();
    // The orders name connections freed below or by their workers.
    m_order.clear();
    m_shareOrder.clear();
    m_eventsWaiting.clear();
    m_acceptedInPass.clear();
    for (XCHttpClientConnection* c : back) {
        unlink(c);
        releaseBody(c);
        closeWatched(c);
        delete c;
        --m_openCount;
    }
    for (XCHttpClientConnection* c : queued) {
        if (fromLoopback(c))
            XCParkedAnswer::noteLoopbackHead(c->peerPort, XCParkedAnswer::HeadMove::LeftQueue);
        unlink(c);
        closeWatched(c);
        delete c;
        --m_openCount;
    }
    while (m_waiting.first)
        closeInLoop(m_waiting.first);
    while (m_paused.first)
        closeInLoop(m_paused.first);
    while (m_sending.first)
        closeInLoop(m_sending.first);
    for (XCHttpClientConnection* c : m_dead)
        delete c;
    m_dead.clear();
    m_sharesHeld.clear();
    // What is left belongs to the workers, which close and free it when they
    // give it back.
}

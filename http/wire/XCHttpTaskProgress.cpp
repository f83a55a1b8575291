/*
 * Turns progress values into XML fragments and streams them from a background thread until the
 * caller stops it. The text setters convert their input through makeInnerXml and swap it in under
 * m_mutex; run takes the same mutex, lets writePart join the fragments, then sleeps. m_state
 * carries the handshake: start sets STARTING, run moves it to RUNNING, stop asks for
 * STOP_REQUESTED and stores STOPPED after the join. finish stops first, because m_mutex does not
 * cover its own writes to the response.
 */
#include "http/wire/XCHttpTaskProgress.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlEscape.h"
#include "http/wire/XCHttpResponse.h"
#include "platform/XCClock.h"

namespace {

const char kTaskBlockDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The returned std::string is built while buffer is still alive, so callers never hold a pointer
// into it.
std::string progressTextIdUtf8(int id) {
    char buffer[16];
    return formatStringIdA(id, buffer);
}

std::string progressWideToUtf8(const wchar_t* text) {
    XCString out;
    wideToUtf8(out, XCWString(text ? text : L""));
    return out.data();
}

} // namespace

void XCHttpTaskProgress::makeInnerXml(std::string& out, const char* utf8) {
    const char* text = utf8 ? utf8 : "";
    // Only these five characters are compared, so both "<textId>" and "<textStr>" input passes
    // through unescaped. Null input became "" above and ends as an empty textStr element.
    if (std::strncmp(text, "<text", 5) == 0) {
        out = text;
        return;
    }
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(text));
    // The content decides, not the setter used: "IDS_7" gives <textId>IDS_7</textId> even when it
    // arrives as plain text, while "Ready" gives <textStr>Ready</textStr>.
    const bool id = std::strncmp(text, "IDS_", 4) == 0;
    out = id ? "<textId>" : "<textStr>";
    out += escaped.data();
    out += id ? "</textId>" : "</textStr>";
}

XCHttpTaskProgress::XCHttpTaskProgress(XCHttpResponse* response, const wchar_t* rootName)
    : m_response(response), m_percent(0), m_alternationMs(1000), m_state(STOPPED), m_clientGone(false),
      m_parts(0) {
    resultDocument.createRoot(rootName && *rootName ? rootName : L"result");
}

// Destroying a joinable std::thread would terminate the process, and run uses the members, so the
// thread has to end first.
XCHttpTaskProgress::~XCHttpTaskProgress() {
    stop();
}

int XCHttpTaskProgress::start() {
    // RUNNING also remains after run has ended itself on a failed part, so start does nothing then
    // until stop has been called.
    if (m_state.load() == RUNNING || !m_response)
        return 0;
    // Assigning to a std::thread that is still joinable would call std::terminate.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread exists, because run gives up at once unless it finds STARTING.
    m_state.store(STARTING);
    try {
        m_thread = std::thread(&XCHttpTaskProgress::run, this);
    } catch (const std::system_error& e) {
        m_state.store(STOPPED);
        logMessage(LogErr, L"Progress publisher: the thread could not be created");
        // An error value of 0 would read as success, so it is replaced by -1.
        return e.code().value() != 0 ? e.code().value() : -1;
    }
    // The thread has taken over once it leaves the starting state, so the
    // first part is on its way before the service's first setter.
    const uint64_t begin = XCClock::monotonicMs();
    while (m_state.load() == STARTING && XCClock::monotonicMs() - begin < kStartWaitMs)
        std::this_thread::yield();
    return 0;
}

void XCHttpTaskProgress::stop() {
    int expected = RUNNING;
    m_state.compare_exchange_strong(expected, STOP_REQUESTED);
    expected = STARTING;
    m_state.compare_exchange_strong(expected, STOP_REQUESTED);
    if (m_thread.joinable())
        m_thread.join();
    // Stored after the join, when run can no longer look at the state; this also clears a RUNNING
    // left by a thread that ended itself.
    m_state.store(STOPPED);
}

bool XCHttpTaskProgress::finish() {
    stop();
    if (!m_response || !m_response->beginMultipartPart(0))
        return false;
    m_response->writeXmlDocument(&resultDocument, false);
    return m_response->endMultipart();
}

// The caller must hold m_mutex, since the texts are read here without locking. They are inserted
// as they are: makeInnerXml has already escaped them, and doing it again would corrupt the
// entities. The response is not tested for null because start creates no thread without one.
bool XCHttpTaskProgress::writePart(bool showA) {
    std::string part(kTaskBlockDeclaration);
    part += "<taskBlock><percentDone>";
    part += m_percentText;
    part += "</percentDone><estimatedTimeToFinish>";
    part += m_estimateText;
    part += "</estimatedTimeToFinish><title><text>";
    part += m_title;
    part += "</text></title><description><text>";
    part += showA ? m_descriptionA : m_descriptionB;
    part += "</text></description></taskBlock>";
    return m_response->beginMultipartPart(0) && m_response->write(part.data(), static_cast<int>(part.size()));
}

void XCHttpTaskProgress::run() {
    try {
        int expected = STARTING;
        // Fails when a stop came before the thread got going; it then leaves without writing a
        // part.
        if (!m_state.compare_exchange_strong(expected, RUNNING))
            return;
        uint64_t t0 = XCClock::monotonicMs();
        bool showA = true;
        while (m_state.load() != STOP_REQUESTED) {
            // The bounded wait lets the loop look at the state again even while a setter holds the
            // mutex. Once taken, the lock is held through the write, so setters wait for as long
            // as the response takes the part.
            std::unique_lock<TimedMutex> lock(m_mutex, std::chrono::milliseconds(kLockWaitMs));
            if (!lock.owns_lock())
                continue;
            if (!writePart(showA)) {
                m_clientGone.store(true);
                break;
            }
            m_parts.fetch_add(1);
            const uint64_t now = XCClock::monotonicMs();
            // With the default 1000 ms and a part about every 50 ms, roughly 20 parts show one
            // description before the other takes over. A period shorter than the part interval
            // switches after each part.
            if (now - t0 >= static_cast<uint64_t>(m_alternationMs)) {
                t0 = now;
                showA = !showA;
            }
            // Released before the sleep so that setters can get in between parts.
            lock.unlock();
            // Waits the interval, or less when a stop is asked.
            for (int waited = 0; waited < kPartIntervalMs && m_state.load() != STOP_REQUESTED; waited += 5)
                XCClock::sleepMs(5);
        }
    } catch (...) {
        // An exception leaving the thread function would terminate the process. The flag is set
        // here too, so clientGone covers any failure that ended the parts.
        m_clientGone.store(true);
        logMessage(LogErr, L"Progress publisher: unexpected exception; no more parts are written");
    }
}

// The number is kept for getPercentDone and the text for the parts, 12.5 becoming "12.50". Before
// the first call the getter gives 0 while the parts carry an empty percentDone.
void XCHttpTaskProgress::setPercentDone(double percent) {
    std::lock_guard<TimedMutex> guard(m_mutex);
    m_percent = percent;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", percent);
    m_percentText = text;
}

double XCHttpTaskProgress::getPercentDone() const {
    std::lock_guard<TimedMutex> guard(m_mutex);
    return m_percent;
}

std::string XCHttpTaskProgress::getDescriptionXml() const {
    std::lock_guard<TimedMutex> guard(m_mutex);
    return m_descriptionA;
}

void XCHttpTaskProgress::setEstimatedTimeToFinish(int value) {
    std::lock_guard<TimedMutex> guard(m_mutex);
    m_estimateText = std::to_string(value);
}

void XCHttpTaskProgress::setTitle(const char* utf8) {
    std::string inner;
    makeInnerXml(inner, utf8);
    // The conversion is done before locking, so the mutex covers just the swap; the old text is
    // freed after the guard has released it.
    std::lock_guard<TimedMutex> guard(m_mutex);
    m_title.swap(inner);
}

void XCHttpTaskProgress::setTitle(const wchar_t* text) {
    setTitle(progressWideToUtf8(text).c_str());
}

// Both texts change under one lock. The alternation lives in run and is not restarted, so a new
// pair may begin with b.
void XCHttpTaskProgress::setDescriptions(const char* a, const char* b) {
    std::string innerA, innerB;
    makeInnerXml(innerA, a);
    makeInnerXml(innerB, b);
    std::lock_guard<TimedMutex> guard(m_mutex);
    m_descriptionA.swap(innerA);
    m_descriptionB.swap(innerB);
}

void XCHttpTaskProgress::setDescription(const wchar_t* text) {
    const std::string utf8 = progressWideToUtf8(text);
    // The same text on both sides makes the alternation invisible.
    setDescriptions(utf8.c_str(), utf8.c_str());
}

void XCHttpTaskProgress::setDescriptions(const wchar_t* a, const wchar_t* b) {
    setDescriptions(progressWideToUtf8(a).c_str(), progressWideToUtf8(b).c_str());
}

void XCHttpTaskProgress::setAlternationPeriod(int ms) {
    std::lock_guard<TimedMutex> guard(m_mutex);
    // Zero or a negative period keeps the former one. run casts the value to unsigned, where a
    // negative number would become a huge period.
    if (ms > 0)
        m_alternationMs = ms;
}

void XCHttpTaskProgress::setTitle(int textId) {
    setTitle(progressTextIdUtf8(textId).c_str());
}

void XCHttpTaskProgress::setDescription(int textId) {
    const std::string id = progressTextIdUtf8(textId);
    setDescriptions(id.c_str(), id.c_str());
}

// Texts and period are set under separate locks, so a part written between them can still follow
// the old period.
void XCHttpTaskProgress::setDescriptions(int firstTextId, int secondTextId, int periodMs) {
    setDescriptions(progressTextIdUtf8(firstTextId).c_str(), progressTextIdUtf8(secondTextId).c_str());
    setAlternationPeriod(periodMs);
}

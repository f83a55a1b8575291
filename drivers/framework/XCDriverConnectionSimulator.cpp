#include "drivers/framework/XCDriverConnectionSimulator.h"

#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "http/wire/XCHttpTaskProgress.h"

int XCDriverConnectionSimulator::simulatorTitleId(int type) {
    // The simulator knows the older request set: the types added for the
    // converter lines later are not offered.
    switch (type) {
    case 55:
    case 56:
    case 60:
    case 62:
        return -1;
    default:
        return requestTitleId(type);
    }
}

int XCDriverConnectionSimulator::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                             XmlDocument* document) {
    CSyncLock request(&m_requestMutex);
    if (!request.lock(1000))
        return REQUEST_LOCK_TIMEOUT;
    const int title = simulatorTitleId(type);
    if (title < 0)
        return REQUEST_UNSUPPORTED;
    if (progress != nullptr) {
        if (title > 0)
            progress->setTitle(title);
        progress->setDescriptions(24561, 35028, 2000);
    }
    CSyncLock turn(&m_turnMutex);
    if (!turn.lock(30000))
        return REQUEST_LOCK_TIMEOUT;
    if (progress != nullptr) {
        progress->setTitle(35032);
        progress->setDescription(type == 1 ? 35033 : type == 2 ? 35034 : 24561);
        progress->setPercentDone(0);
    }
    if (target == nullptr)
        return REQUEST_NO_ANSWER;
    return target->simulatedRequest(this, type, progress, document);
}

int XCDriverConnectionSimulator::deviceRequest(XCDriverConnection*, int type, XCHttpTaskProgress*,
                                               XmlDocument*) {
    return type == 29 ? REQUEST_DONE : REQUEST_UNSUPPORTED;
}

void XCDriverConnectionSimulator::simulatedTurn(XCDriver* child, size_t& writeCursor) {
    for (XCDriver* other : m_children)
        if (other->needsPrepareCycle())
            other->simulatedPrepareCycle(this);
    while (m_lineState.load() != STOP_REQUESTED) {
        if (child->simulatedPollStep(this) != 1)
            break;
        if (writeCursor >= m_children.size())
            writeCursor = 0;
        XCDriver* writer = m_children[writeCursor];
        if (writer->isWritePending())
            writer->simulatedWritePendingValues(this);
        ++writeCursor;
        sleepMs(0);
    }
    noteDriverStatus(child->getStatus());
}

void XCDriverConnectionSimulator::pollCycle() {
    uint32_t startTick;
    size_t current = 0;
    size_t writeCursor = 0;
    {
        CSyncLock cycle(&m_cycleMutex);
        cycle.lock(static_cast<uint32_t>(-1));
        startTick = getTickCountMs();
    }
    if (m_children.empty()) {
        sleepMs(10);
        writeBackCycle(startTick);
        return;
    }
    while (m_lineState.load() != STOP_REQUESTED) {
        CSyncLock cycle(&m_cycleMutex);
        if (!cycle.lock(40))
            break;
        if (current >= m_children.size())
            break;
        {
            // Reopened within the turn: a request holding the line may
            // close and reopen it itself.
            CSyncLock turn(&m_turnMutex);
            turn.lock(static_cast<uint32_t>(-1));
            reopenIfIdle(false);
            setStatus(STATUS_OK);
            XCDriver* child = m_children[current];
            if (child->isCommEnabled())
                simulatedTurn(child, writeCursor);
            else
                child->setStatus(STATUS_COMM_DISABLED);
            sleepMs(10);
        }
        if (m_lineState.load() != STOP_REQUESTED) {
            ++current;
            if (isStoreFlagUp()) {
                runStoreTick();
                lowerStoreFlag();
            }
        }
    }
    writeBackCycle(startTick);
}

/*
 * Turns the records of the event readers into rows: an activation creates one, and any other kind
 * is passed to complete, which looks up the row by instance. The downcasts rely on rows being
 * created here as EventLoggerDataRecord.
 */
#include "datafiles/recordsets/EventLoggerDataRecordList.h"

EventLoggerDataRecord* EventLoggerDataRecordList::addRecord(const XCGuid& event, const XCGuid& instance,
                                                            const XCDateTime& date, int kind,
                                                            const XCString& text, uint8_t acknowledgeable) {
    if (kind == kActivation) {
        std::unique_ptr<EventLoggerDataRecord> row(new EventLoggerDataRecord());
        row->eventId = event;
        row->instanceId = instance;
        row->activationDate = date;
        row->annotation = text;
        row->acknowledgeable = acknowledgeable;
        return static_cast<EventLoggerDataRecord*>(insertActivation(std::move(row)));
    }
    // The false lets a deactivation complete a row whose activation date is invalid.
    return static_cast<EventLoggerDataRecord*>(complete(instance, date, kind, text, false));
}

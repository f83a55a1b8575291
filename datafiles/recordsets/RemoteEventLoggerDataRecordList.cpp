#include "datafiles/recordsets/RemoteEventLoggerDataRecordList.h"

RemoteEventLoggerDataRecord* RemoteEventLoggerDataRecordList::addRecord(const XCWString& reference,
                                                                        const XCGuid& instance,
                                                                        const XCDateTime& date, int kind,
                                                                        const XCString& text,
                                                                        uint8_t acknowledgeable) {
    if (kind == kActivation) {
        std::unique_ptr<RemoteEventLoggerDataRecord> row(new RemoteEventLoggerDataRecord());
        row->reference = reference;
        row->instanceId = instance;
        row->activationDate = date;
        row->annotation = text;
        row->acknowledgeable = acknowledgeable;
        return static_cast<RemoteEventLoggerDataRecord*>(insertActivation(std::move(row)));
    }
    return static_cast<RemoteEventLoggerDataRecord*>(complete(instance, date, kind, text, true));
}

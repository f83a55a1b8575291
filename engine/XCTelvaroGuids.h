#pragma once

#include <mutex>

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XmlDocument;

// One change stamp (a GUID) per kind of application resource. Whoever changes
// a kind of resource gives it a new stamp; clients that cache resources
// compare stamps to know what to read again.
//
// The stamps live in "default.xgid" of the configuration folder: root "guids"
// with one child per available kind, named by the kind, holding the GUID
// text. Kind 12 ("parking") is available only in the parking variant; kinds
// of 23 or more never are.
//
// The stamps and the file are guarded by one mutex, so writers from HTTP
// workers, drivers and the main thread never interleave their updates of the
// file; the file itself is replaced atomically.
class XCTelvaroGuids : public XCInstancePointer<XCTelvaroGuids> {
public:
    enum Kind {
        Application = 0,
        Authoritation = 1,
        CalculatedVariables = 2,
        CommSystem = 3,
        Devices = 4,
        DevicesTree = 5,
        DevicesUnits = 6,
        DevicesViews = 7,
        Discriminators = 8,
        Events = 9,
        EventsCalendars = 10,
        Images = 11,
        Parking = 12,
        Preferences = 13,
        Reports = 14,
        Scadas = 15,
        Styles = 16,
        ReportsTree = 17,
        ScadasTree = 18,
        ImagesTree = 19,
        UsersDataBase = 20,
        Zones = 21,
        QRXCalendars = 22,
        KindCount = 23
    };

    XCTelvaroGuids();
    virtual ~XCTelvaroGuids();

    // Whether the kind exists in this variant; a kind of 23 or more is
    // logged.
    bool isAvailable(int kind) const;
    // The kind's stamp; the null GUID for a kind that is not available.
    XCGuid getGuid(int kind) const;
    // The kind's element name; empty when it is not available.
    XCWString getKindName(int kind) const;
    // Stores the stamp of an available kind and, with save, writes it.
    void setGuid(int kind, const XCGuid& guid, bool save);
    // Gives an available kind a new random stamp and, with save, writes it;
    // a kind below 23 that is not available gets the null GUID.
    void renewGuid(int kind, bool save);
    // Writes the kind's stamp into the file, keeping the other children as
    // they are there; false for a kind that is not available or when the
    // file could not be saved.
    bool saveGuid(int kind);
    // Writes every available kind's stamp; false when the file could not be
    // saved.
    bool saveAll();
    // Reads the file. A missing or malformed stamp of any kind but
    // "application" is replaced by a new random one; when anything was
    // replaced, the file is rewritten with the stamps now in force, so that
    // the next load finds the same ones.
    bool load();

private:
    XCWString filePath() const;
    void openFile(XmlDocument& document) const;
    void writeKind(XmlDocument& document, int kind) const;
    // Writes every available kind's stamp and saves the document; false,
    // logged, when the save failed.
    bool writeAvailable(XmlDocument& document) const;

    mutable std::mutex m_mutex;
    XCGuid m_guids[KindCount];
};

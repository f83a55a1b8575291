/*
 * Builds, once, the constant tables that describe the locked write requests, one table of rows for
 * each service. Small builder functions start from baseRow and fill in what their procedure needs;
 * the LockedTables constructor uses them to fill one vector per service and then registers each
 * vector in the services list. The two public functions expose that list as a pointer and a count.
 * The service entries point into the row vectors, so the rows must be complete before they are
 * registered and must not change afterwards.
 */
#include "http/edit/LockedWriteTables.h"

#include <vector>

namespace {

// Change-stamp kinds (the engine's resource kinds, by index).
enum LockedStampKind {
    // The values are spelled out because they are indexes shared with the engine: 11 has no name
    // here, and a new entry must not shift the others.
    StampAuthoritation = 1,
    StampCalculatedVariables = 2,
    StampCommSystem = 3,
    StampDevices = 4,
    StampDevicesTree = 5,
    StampDevicesUnits = 6,
    StampDevicesViews = 7,
    StampDiscriminators = 8,
    StampEvents = 9,
    StampEventsCalendars = 10,
    StampParking = 12,
    StampPreferences = 13,
    StampReports = 14,
    StampScadas = 15,
    StampStyles = 16,
    StampReportsTree = 17,
    StampScadasTree = 18,
    StampImagesTree = 19,
    StampUsersDataBase = 20,
    StampZones = 21,
    StampQRXCalendars = 22
};

// Gives a row its neutral values: no stamps (-1), the "id" child, no optional texts, an accepted
// empty body and the TempCfg folder. The initialiser goes by position, so it must follow the field
// order of LockedRequestRow; a field inserted there needs its value at the same place here.
LockedRequestRow baseRow(const char* request, LockedProcedure procedure, const wchar_t* answerRoot,
                         const wchar_t* errorRoot) {
    return LockedRequestRow{request,
                            procedure,
                            -1,
                            -1,
                            L"id",
                            nullptr,
                            answerRoot,
                            errorRoot,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            LockedItemNaming::IdAndName,
                            nullptr,
                            LockedConversion::None,
                            0,
                            LockedEmptyBody::Accepted,
                            LockedFolder::TempCfg};
}

// A section document whose body is its own instruction document.
LockedRequestRow sectionB(const char* request, int kind, const wchar_t* sectionName,
                          const wchar_t* answerRoot) {
    // The answer root serves as error root too. instructionRoot stays null, and that is what tells
    // this form from the one sectionA builds.
    LockedRequestRow row = baseRow(request, LockedProcedure::Section, answerRoot, answerRoot);
    row.kind = kind;
    row.sectionName = sectionName;
    return row;
}

// A section document staged with an instruction document of its own.
LockedRequestRow sectionA(const char* request, int kind, const wchar_t* instructionRoot,
                          const wchar_t* sectionName, const wchar_t* bodyFile, const wchar_t* answerRoot,
                          const wchar_t* errorRoot) {
    // Answer and error root are separate parameters because some requests use different ones:
    // setVariablesGroups.xml answers with "variablesGroups" but reports errors under
    // "setCommSystem".
    LockedRequestRow row = baseRow(request, LockedProcedure::Section, answerRoot, errorRoot);
    row.kind = kind;
    row.instructionRoot = instructionRoot;
    row.sectionName = sectionName;
    row.bodyFile = bodyFile;
    return row;
}

// kind stays -1, so a single item carries no change stamp in its row; requiredRoot names the one
// body root it takes.
LockedRequestRow singleItem(const char* request, const wchar_t* requiredRoot, const wchar_t* extension,
                            LockedItemNaming naming, const wchar_t* answerRoot) {
    LockedRequestRow row = baseRow(request, LockedProcedure::SingleItem, answerRoot, answerRoot);
    row.requiredRoot = requiredRoot;
    row.extension = extension;
    row.naming = naming;
    return row;
}

// The folder is a parameter because the images tree goes to TempImages while the reports and
// scadas trees go to TempCfg.
LockedRequestRow treeLayout(const char* request, int kind, const wchar_t* bodyFile, const wchar_t* answerRoot,
                            LockedFolder folder) {
    LockedRequestRow row = baseRow(request, LockedProcedure::TreeLayout, answerRoot, answerRoot);
    row.kind = kind;
    row.bodyFile = bodyFile;
    row.folder = folder;
    return row;
}

// The pattern is joined with the extension to find stored files: "*" with ".xqrxc" gives
// "*.xqrxc", and "*.*" with ".xrpt" gives "*.*.xrpt", which asks for a further dot as in an id and
// name pair.
LockedRequestRow revisionCheck(const char* request, int kind, const wchar_t* answerRoot,
                               const wchar_t* instructionRoot, const wchar_t* sectionName,
                               const wchar_t* itemName, const wchar_t* extension, const wchar_t* pattern,
                               LockedItemNaming naming) {
    LockedRequestRow row = baseRow(request, LockedProcedure::RevisionCheck, answerRoot, answerRoot);
    row.kind = kind;
    row.instructionRoot = instructionRoot;
    row.sectionName = sectionName;
    row.itemName = itemName;
    row.extension = extension;
    row.pattern = pattern;
    row.naming = naming;
    return row;
}

// Here kind is the conversion to apply, not a change stamp; the row's own kind field stays -1.
LockedRequestRow conversion(const char* request, LockedConversion kind, const wchar_t* itemName,
                            const wchar_t* extension, int stepTextId, const wchar_t* answerRoot,
                            const wchar_t* errorRoot) {
    LockedRequestRow row = baseRow(request, LockedProcedure::ItemConversion, answerRoot, errorRoot);
    row.conversion = kind;
    row.itemName = itemName;
    row.extension = extension;
    row.stepTextId = stepTextId;
    return row;
}

// Holds the rows and the service entries that point at them. A copy would have entries still
// pointing into the source's vectors, so the single instance is handed out by reference.
struct LockedTables {
    std::vector<LockedRequestRow> commsystem, devices, calculated, events, parking, discriminators, styles,
        reports, scadas, images, system;
    std::vector<LockedServiceTable> services;

    LockedTables() {
        LockedRequestRow set = sectionB("set.xml", StampCommSystem, L"commSystem", L"setCommSystem");
        // This section covers two resources, so it has two stamps, each read from its own child of
        // the body root instead of the usual "id".
        set.secondKind = StampDevices;
        set.idChild = L"idcommSystem";
        set.secondIdChild = L"idDevices";
        set.emptyBody = LockedEmptyBody::RefusedAfterAccess;
        commsystem = {set};

        // The calendar upload and its revision check must agree on the ".xqrxc" extension and on
        // Calendar naming, since the check has to find files by the names the upload gives them.
        devices = {
            sectionB("setGroups.xml", StampDevicesTree, L"deviceGroups", L"setDeviceGroups"),
            sectionB("setUnits.xml", StampDevicesUnits, L"deviceUnits", L"setDeviceUnits"),
            sectionB("setViews.xml", StampDevicesViews, L"deviceViews", L"setDeviceViews"),
            sectionB("setZones.xml", StampZones, L"zones", L"setDeviceZones"),
            singleItem("setQRXCalendars.xml", L"calendar", L".xqrxc", LockedItemNaming::Calendar,
                       L"setQRXCalendars"),
            revisionCheck("checkRevisionQRXCal.xml", StampQRXCalendars, L"qRXCalRevision",
                          L"qRXCalSynchronize", L"calendars", L"calendar", L".xqrxc", L"*",
                          LockedItemNaming::Calendar),
        };

        calculated = {sectionA("setVariablesGroups.xml", StampCalculatedVariables, L"calculatedSynchronize",
                               L"calculated", L"default.xcal", L"variablesGroups", L"setCommSystem")};
        // Request names repeat between services ("set.xml" occurs in several), so a row is
        // identified by service and request together; within one service each name occurs once.
        events = {
            sectionA("setCalendars.xml", StampEventsCalendars, L"eventsCalendarsSynchronize",
                     L"eventsCalendars", L"default.xtmt", L"eventsCalendars", L"eventsCalendars"),
            sectionA("set.xml", StampEvents, L"eventsSynchronize", L"events", L"default.xeve",
                     L"systemEvents", L"systemEvents"),
        };
        LockedRequestRow parkingSet = sectionA("set.xml", StampParking, L"parkingSynchronize", L"parking",
                                               L"default.xpark", L"setParking", L"setCommSystem");
        // Set on the finished row because sectionA has no parameter for it; the default would
        // accept an empty body.
        parkingSet.emptyBody = LockedEmptyBody::RefusedAfterAccess;
        parking = {parkingSet};

        // Element name and extension appear in both the conversion row and the check row, and have
        // to be changed together. The same holds for the styles below.
        discriminators = {
            conversion("set.xml", LockedConversion::Discriminator, L"discriminator", L".xdct", 34946,
                       L"discriminators", L"discriminators"),
            revisionCheck("checkRevision.xml", StampDiscriminators, L"discriminatorsRevision",
                          L"discriminatorSynchronize", L"discriminators", L"discriminator", L".xdct", L"*",
                          LockedItemNaming::IdAndName),
        };
        styles = {
            conversion("set.xml", LockedConversion::Style, L"style", L".xsty", 34938, L"styles",
                       L"setCommSystem"),
            revisionCheck("checkRevision.xml", StampStyles, L"stylesRevision", L"styleSynchronize", L"styles",
                          L"style", L".xsty", L"*.*", LockedItemNaming::IdAndName),
        };
        // Three rows cover the reports: storing one layout, comparing the stored ones and saving
        // the tree. The scadas repeat this scheme with their own roots, stamps and extension.
        reports = {
            singleItem("setReportLayout.xml", L"reportLayout", L".xrpt", LockedItemNaming::IdAndName,
                       L"reportLayout"),
            revisionCheck("checkRevision.xml", StampReports, L"reportsRevision", L"reportsSynchronize",
                          L"reports", L"report", L".xrpt", L"*.*", LockedItemNaming::IdAndName),
            treeLayout("setReportsTreeLayout.xml", StampReportsTree, L"reports.xcfg", L"reportsTreeLayout",
                       LockedFolder::TempCfg),
        };
        scadas = {
            singleItem("setScadaLayout.xml", L"scadaLayout", L".xscn", LockedItemNaming::IdAndName,
                       L"scadaLayout"),
            revisionCheck("checkRevision.xml", StampScadas, L"scadasRevision", L"scadasSynchronize",
                          L"scadas", L"scada", L".xscn", L"*.*", LockedItemNaming::IdAndName),
            treeLayout("setScadasTreeLayout.xml", StampScadasTree, L"scadas.xcfg", L"scadasTreeLayout",
                       LockedFolder::TempCfg),
        };

        // Item name and extension are null, unlike in the other conversions; the row names a
        // required root and the images folder instead.
        LockedRequestRow imageSet = conversion("set.xml", LockedConversion::Image, nullptr, nullptr, 34942,
                                               L"imagesGroups", L"images");
        imageSet.requiredRoot = L"imagesGroups";
        imageSet.folder = LockedFolder::TempImages;
        LockedRequestRow imageData = baseRow("setImage.xml", LockedProcedure::ImageData, L"image", L"image");
        imageData.requiredRoot = L"image";
        imageData.folder = LockedFolder::TempImages;
        // Built from baseRow directly, so kind stays -1 and pattern null: this check, unlike those
        // from revisionCheck, has no change stamp in its row.
        LockedRequestRow imageCheck = baseRow("checkRevision.xml", LockedProcedure::ImageRevisionCheck,
                                              L"imagesRevision", L"imagesRevision");
        imageCheck.instructionRoot = L"imagesSynchronize";
        imageCheck.sectionName = L"images";
        imageCheck.itemName = L"image";
        imageCheck.extension = L".ximg";
        imageCheck.folder = LockedFolder::TempImages;
        images = {imageSet, imageData, imageCheck,
                  treeLayout("setImagesTreeLayout.xml", StampImagesTree, L"images.xcfg", L"imagesTreeLayout",
                             LockedFolder::TempImages)};

        // The preferences body is its own instruction document, while the other two sections are
        // staged as separate .xcfg files beside one.
        system = {
            sectionB("setPreferences.xml", StampPreferences, L"preferences", L"preferences"),
            sectionA("setAuthoritation.xml", StampAuthoritation, L"securitySynchronize", L"security",
                     L"security.xcfg", L"authoritation", L"authoritation"),
            sectionA("setUsersDataBase.xml", StampUsersDataBase, L"usersDBSynchronize", L"users",
                     L"users.xcfg", L"usersDB", L"usersDB"),
        };

        // Registration comes last: assigning to a row vector after its add call could move its
        // storage and leave the service entry dangling. The order here is the order callers see.
        add("commsystem", commsystem);
        add("devices", devices);
        add("calculated", calculated);
        add("events", events);
        add("parking", parking);
        add("discriminators", discriminators);
        add("styles", styles);
        add("reports", reports);
        add("scadas", scadas);
        add("images", images);
        add("system", system);
    }

    // Stores pointers only, so name must outlive the table (string literals do) and rows must be a
    // member vector, not a temporary. Growth of services is harmless, as it moves the entries and
    // not the rows.
    void add(const char* name, const std::vector<LockedRequestRow>& rows) {
        services.push_back(LockedServiceTable{name, rows.data(), static_cast<int>(rows.size())});
    }
};

// The tables are built on the first call, and the language makes that initialisation happen once
// even when threads race for it. Both public functions go through here, so pointer and count
// describe the same list.
const LockedTables& lockedTables() {
    static const LockedTables tables;
    return tables;
}

} // namespace

// Points to the first of lockedServiceCount() entries, with no end marker after the last. The
// table keeps ownership; callers must not free it.
const LockedServiceTable* lockedServiceTables() {
    return lockedTables().services.data();
}

int lockedServiceCount() {
    return static_cast<int>(lockedTables().services.size());
}

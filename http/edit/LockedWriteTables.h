#pragma once

// The constants of the editor's locked write requests: each request of a
// locked service is one row, naming the procedure that serves it and what
// that procedure needs (change stamps, roots, file names, folders). The
// procedures themselves live in XCProcessHttpRequestPutLocked.

enum class LockedProcedure {
    // A whole section document, staged when its change stamp differs: with
    // an instruction root, a new instruction document and the body under
    // bodyFile; without one, the body is the instruction document.
    Section,
    // One item document, required root, staged under a name built from it.
    SingleItem,
    // A tree document staged as bodyFile; its stamp travels inside it.
    TreeLayout,
    // The children of the body converted item by item (discriminators,
    // styles, images).
    ItemConversion,
    // Which items the server lacks, and which stored ones to delete.
    RevisionCheck,
    // One image's data (setImage.xml).
    ImageData,
    // The images' variant of the revision check, over the images folder.
    ImageRevisionCheck
};

// How an item's files are named.
enum class LockedItemNaming {
    // id, ".", name and the extension.
    IdAndName,
    // The lamp-manager prefix (driver display name and " Calendar\"),
    // the name and the extension.
    Calendar
};

// How an item of an ItemConversion request becomes its staged file.
enum class LockedConversion { None, Discriminator, Style, Image };

// When an empty body is refused with 400 (no body, header flags 0).
enum class LockedEmptyBody { Accepted, RefusedBeforeAccess, RefusedAfterAccess };

// The staging folder of a request.
enum class LockedFolder { TempCfg, TempImages };

struct LockedRequestRow {
    const char* request;
    LockedProcedure procedure;
    // The change stamp compared (Section, RevisionCheck) or carried by the
    // tree (TreeLayout); -1 for none. secondKind is a further stamp of a
    // Section (any differing stamp stages the body), -1 for none.
    int kind;
    int secondKind;
    // The body root's children holding the editor's stamps ("id" unless a
    // section carries two).
    const wchar_t* idChild;
    const wchar_t* secondIdChild;
    const wchar_t* answerRoot;
    const wchar_t* errorRoot;
    // The body root the request requires; null for any.
    const wchar_t* requiredRoot;
    // Section and revision checks: the root of the instruction document
    // (null: the body itself is it) and its file's name without ".xsyn".
    const wchar_t* instructionRoot;
    const wchar_t* sectionName;
    // The body's staged file (Section form with an instruction root,
    // TreeLayout).
    const wchar_t* bodyFile;
    // Items: their element name, file extension, naming and the file
    // pattern of the stored ones (before the extension).
    const wchar_t* itemName;
    const wchar_t* extension;
    LockedItemNaming naming;
    const wchar_t* pattern;
    LockedConversion conversion;
    // The text id of a conversion step's description.
    int stepTextId;
    LockedEmptyBody emptyBody;
    LockedFolder folder;
};

struct LockedServiceTable {
    // The path step after the lock id ("commsystem", ...).
    const char* service;
    const LockedRequestRow* rows;
    int rowCount;
};

// The locked services in a fixed order; count of them.
const LockedServiceTable* lockedServiceTables();
int lockedServiceCount();

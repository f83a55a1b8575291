#pragma once

#include <string>

#include "foundation/sys/XCInstancePointer.h"

#include <cstdint>
#include <memory>

#include "drivers/framework/XCTelvaroDriver.h"
#include "foundation/text/XCStringT.h"

class XCTelvaroDriverLoader;

// The device catalogue: one XCTelvaroDriver record per driver-type code 0
// to 250, filled at start-up by the catalogue loader, and the queries on
// driver types by code and by type name.
//
// Queries of a single field answer only for an available type and give
// their defaults otherwise (an empty token, family "OTHERS", the
// "SYSTEM-null" icons, false flags, no children, no connections). Never
// available are "GUGEK", "MOZEX", "VEVITCP" and "JELES" (codes 6, 12, 194,
// 244); "DAFAR" (164) is not available in the parking variant, "R$PKC"
// (245) only there. The whole entry, the display name and the model number
// answer for every code from 0 to 250.
//
// The setup object owns the one table of the process. Every write happens
// in the main thread at start-up; afterwards the records are only read.
class XCDriverTypeTable : public XCInstancePointer<XCDriverTypeTable> {
public:
    enum : int32_t { CodeCount = 251 };

    // The records with their defaults; the table becomes the process-wide
    // instance.
    XCDriverTypeTable();
    ~XCDriverTypeTable();
    XCDriverTypeTable(const XCDriverTypeTable&) = delete;
    XCDriverTypeTable& operator=(const XCDriverTypeTable&) = delete;

    // The table of the process, null while none exists.
    using XCInstancePointer<XCDriverTypeTable>::getInstance;

    // Fills the catalogue: creates the loader, reads the gateway children
    // from "driverJson/GatewaysAllowedSons.json" of the shared-data folder
    // into the gateway children list, then runs the registration of every
    // code. Throws Domain::CoreExceptionNS::CoreException code 3
    // "File '<path>' is missing or has incorrect format!" when that file
    // cannot be read or parsed, the index's exception for a name in its
    // "allowedDrivers" list that no driver type has, and the description
    // reader's exceptions for the description of a described type. Any of them ends
    // the start-up. The list is cleared again when the table goes.
    void load();
    // Why the gateway children file that load reads does not read now
    // ("<file>: <reason>"), empty when it does: a reload is refused on it as
    // a start is.
    static std::string unreadableGatewayChildrenFile();

    // The variant of the program code; the icons of "COM_UDP" follow it
    // (the registration runs again on its entry once the table is loaded).
    void setParkingVariant(bool parking);
    bool isParkingVariant() const { return m_parking; }

    // Whether the catalogue offers the code: a code from 0 to 250 whose
    // registration's availability allows it in this variant (a code
    // without a registration is available).
    bool isAvailable(int32_t code) const;

    // The record of a code from 0 to 250, available or not; null outside.
    XCTelvaroDriver* getEntry(int32_t code);
    const XCTelvaroDriver* getEntry(int32_t code) const;

    // The code of a type name; a name the index does not hold logs
    // "Driver '<name>' not found! Not supported in this code release!" at
    // level ERR and gives -1. It reads only the driver-type index, so it
    // answers with or without a table.
    static int32_t findDriverTypeIndex(const XCWString& name);
    // The record of the name's code, available or not; null for a name the
    // index does not hold.
    const XCTelvaroDriver* getDriverTableEntry(const XCWString& name) const;
    bool isDriverTypeAvailable(const XCWString& name) const;
    // Size 0, 1, 2: the 16, 50 and 100 pixel icon, each with its default
    // for a type that is not available; any other size gives null.
    const wchar_t* getDriverImageBySize(const XCWString& name, int32_t size) const;

    // The icon file name of a type name by size (0: 16, 1: 50, 2: 100
    // pixels); the "SYSTEM-null" icon of the size for a type that is not
    // available, empty for another size.
    XCWString getDriverIcon(const XCWString& name, int32_t size) const;
    // Whether an available type of that name has an HTML5 monitor view.
    bool hasHtml5MonitorView(const XCWString& name) const;

    // Queries by code, with their defaults.
    XCWString getDriverTypeText(int32_t code) const;
    // The name a type is shown by: the name set for the code (the program
    // file's, or its registration's default) when it is words, the text of
    // the box's language table when it is a text id ("IDS_64758"; the id
    // itself when the table lacks it); empty for a code without a name.
    XCWString getDriverDisplayName(int32_t code) const;
    // The name set for the code as it is written, a text id untranslated:
    // the same in every language, for what is named after a type (files).
    XCWString getDriverNameAsWritten(int32_t code) const;
    XCWString getDriverFamily(int32_t code) const;
    XCWString getDriverImageLittle(int32_t code) const;
    XCWString getDriverImageMedium(int32_t code) const;
    XCWString getDriverImageLarge(int32_t code) const;
    // The 100-pixel icon when large, else the 16-pixel one.
    XCWString getDriverImage(int32_t code, bool large) const;
    bool hasAnalogView(int32_t code) const;
    bool hasTextView(int32_t code) const;
    bool hasAdvancedView(int32_t code) const;
    // Only for the available codes 0 to 244.
    bool hasHTML5MonitorView(int32_t code) const;
    // Null for a type that is not available.
    const XCTelvaroDriver::ConnectionList* getDriverConnections(int32_t code) const;
    XCTelvaroDriver::AllowedDriverMap getDriverAllowedChildren(int32_t code) const;
    // The model number, -1 outside 0 to 250.
    int32_t getDriverTableEntryField(int32_t code) const;

private:
    // The record of an available code, else null.
    const XCTelvaroDriver* available(int32_t code) const;

    std::unique_ptr<XCTelvaroDriver[]> m_entries;
    std::unique_ptr<XCTelvaroDriverLoader> m_loader;
    bool m_parking;
    bool m_filledGatewayChildren;
};

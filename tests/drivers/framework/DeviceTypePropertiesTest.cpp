/*
 * Checks what the driver framework answers about a device type given by name: its channel types,
 * its station number range, whether it is a catalogue or a supported type, and which parents it
 * may sit under. The channel and parent tests call loadTable first, because those answers draw on
 * the catalogue; the station number and type membership tests make no such call. Two tests walk
 * the driver type index and pin totals, so a change to the type tables shows up here as a changed
 * count. Missing station bounds are recognised by the text the lookup logs, since the returned 0
 * can also be a real bound.
 */
#include "drivers/framework/CatalogueFixture.h"
#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/DriverTypeIndex.h"

#include <set>
#include <vector>

namespace {

// Narrows character by character, which keeps plain ASCII names intact but would not convert other
// text. Order and duplicates survive, so a comparison with the result checks both.
std::vector<std::string> names(const std::vector<XCWString>& list) {
    std::vector<std::string> out;
    for (const XCWString& s : list)
        out.emplace_back(s.data(), s.data() + s.length());
    return out;
}

// The answer and the list are checked separately because they are independent: GOJOS gives true
// with no channels, while IPCAM gives false. Names are case sensitive, so BABATCP is found and
// babatcp is not.
TEST_F(CatalogueFixture, ChannelTypesOfTypes) {
    loadTable();
    typedef std::vector<std::string> L;
    const struct {
        const wchar_t* type;
        bool answer;
        L channels;
    } cases[] = {
        {L"COM_RS", true, {"RS"}},
        {L"VONODBOXTRI", true, {"ModbusTCP"}},
        {L"FIJUKTCP", true, {"UDP", "ModbusTCP"}},
        {L"COM_NOTU", true, {"UDP", "TCP", "ModbusTCP"}},
        {L"DAFARPLUS", true, {"UDP", "TCP", "ModbusTCP"}},
        {L"COM_UDP", true, {"UDP"}},
        {L"GEPEDEOLICO", true, {"TCP"}},
        {L"GOJOSEMBEDDED_3G", true, {"RS"}},
        {L"COM_BRIDGE_SETUL", true, {"GMBTCP"}},
        {L"COM_GSM", true, {"GSM"}},
        {L"COM_GTCP", true, {"GTCP"}},
        {L"COM_GUDP", true, {"GUDP"}},
        {L"COM_TCP_GEPED", true, {"TCPGEPED"}},
        {L"GUSERS", true, {"VIRTUAL"}},
        {L"GOJOS", true, {}},
        {L"REMOTECHARGEPOINT", true, {}},
        {L"IPCAM", false, {}},
        {L"OPCCLIENT", false, {}},
        {L"KENED", false, {}},
        {L"NEHOK", false, {}},
        {L"MAMON", false, {}},
        {L"NOSUCHTYPE", false, {}},
        {L"baba", false, {}},
        {L"BABATCP", true, {"UDP", "ModbusTCP"}},
        {L"babatcp", false, {}},
        // The RS-485 line gateway: the channels of its catalogue entry.
        {L"LINENOTU", true, {"UDP", "TCP", "ModbusTCP"}},
    };
    for (const auto& c : cases) {
        // Needs to be new for each case, as the channels of the previous type would otherwise stay
        // in front.
        std::vector<XCWString> out;
        EXPECT_EQ(getAllowedChannelTypes(c.type, out), c.answer) << str(c.type);
        EXPECT_EQ(names(out), c.channels) << str(c.type);
    }
    // The list is appended to, never cleared.
    std::vector<XCWString> out;
    getAllowedChannelTypes(L"COM_RS", out);
    getAllowedChannelTypes(L"COM_RS", out);
    EXPECT_EQ(names(out), (L{"RS", "RS"}));
}

// Here loadTable is not called. The answer stays true but the list is empty, whereas the same type
// gives three channels once the catalogue is loaded.
TEST_F(CatalogueFixture, LineGatewayWithoutCatalogueHasNoChannels) {
    std::vector<XCWString> out;
    EXPECT_TRUE(getAllowedChannelTypes(L"LINENOTU", out));
    EXPECT_TRUE(out.empty());
}

TEST_F(CatalogueFixture, StationNumberBounds) {
    const struct {
        const wchar_t* type;
        // The highest comes first: 127, 16 means stations 16 to 127. Equal values, as in 99, 99,
        // leave a single number.
        int highest, lowest;
    } cases[] = {
        {L"MAMON", 255, 1},       {L"VULIN", 127, 16},
        {L"DETI", 127, 16},       {L"RSLINEGIMAN", 9, 2},
        {L"RSLINETEZUX", 9, 2},   {L"MOZEX", 99, 99},
        {L"MOZEXRS", 99, 99},     {L"GIEC", 0, 0},
        {L"GUSERS", 0, 0},        {L"RIFUK", 0, 1},
        {L"DK", 65535, 1},        {L"KF", 65535, 1},
        {L"RALON", 99, 1},        {L"LIJIS", 99, 1},
        {L"BARCODEREADER", 1, 1}, {L"SOSUALARM", 1, 1},
        {L"KODAX", 247, 1},       {L"FOLEN", 247, 1},
        {L"FUZA", 120, 1},        {L"HURUD", 254, 1},
        {L"SAKAS", 254, 1},       {L"GOJOSLINEEMBEDDED", 255, 255},
        {L"LINENOTU", 255, 255},  {L"CHADEMO", 15, 1},
        {L"ZMS", 255, 1},         {L"JANON", 255, 1},
        {L"GATEWAYFOGOR", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getMaxStationNumber(c.type), c.highest) << str(c.type);
        EXPECT_EQ(getMinStationNumber(c.type), c.lowest) << str(c.type);
    }
    // GIEC has a row whose bounds are 0, the same value a type without a row gets, so the log is
    // what tells them apart. The check comes before the loop below, which provokes these messages.
    EXPECT_TRUE(logText().find("no maxStNum") == std::string::npos);
    // Types without a row, names in the wrong case included.
    for (const wchar_t* type : {L"COM_RS", L"baba", L"CHADEMODBL", L"R$CAL"}) {
        EXPECT_EQ(getMaxStationNumber(type), 0);
        EXPECT_EQ(getMinStationNumber(type), 0);
        // Read after both lookups, as both messages are searched for in this one text.
        const std::string log = logText();
        EXPECT_NE(log.find("Driver '" + str(type) + "' with no maxStNum set! Returning 0..."),
                  std::string::npos);
        EXPECT_NE(log.find("Driver '" + str(type) + "' with no minStNum set! Returning 0..."),
                  std::string::npos);
    }
}

TEST_F(CatalogueFixture, StationRowsCoverTheirTypes) {
    // 196 types have bounds; 130 of them the usual 1 to 255.
    int rows = 0, usual = 0;
    for (const auto& entry : getDriverTypeIndexMap()) {
        const XCWString type(entry.first.data());
        const int highest = getMaxStationNumber(type);
        const int lowest = getMinStationNumber(type);
        // The closing quote belongs to the search text: without it, a message about
        // GOJOSLINEEMBEDDED would also match GOJOS.
        const bool logged = logText().find("Driver '" + std::string(entry.first.data()) +
                                           "' with no maxStNum") != std::string::npos;
        if (!logged) {
            ++rows;
            // Adds 1 or 0: a type with 16 to 127 counts in rows but not here.
            usual += highest == 255 && lowest == 1;
        }
    }
    EXPECT_EQ(rows, 196);
    EXPECT_EQ(usual, 130);
}

TEST_F(CatalogueFixture, CatalogueAndSupportedTypes) {
    int catalogue = 0, supported = 0;
    std::set<std::string> onlyCatalogue, onlySupported;
    for (const auto& entry : getDriverTypeIndexMap()) {
        const XCWString type(entry.first.data());
        const bool c = isCatalogueDriverType(type);
        const bool s = isSupportedDriverType(type);
        catalogue += c;
        supported += s;
        if (c && !s)
            onlyCatalogue.insert(entry.first.data());
        if (s && !c)
            onlySupported.insert(entry.first.data());
        // No line and no virtual type is a catalogue type.
        const std::string name(entry.first.data());
        // Searching backwards from position 0 can match only at the start, so a name with the
        // prefix further in is not caught.
        if (name.rfind("COM_", 0) == 0 || name.rfind("R$", 0) == 0) {
            EXPECT_FALSE(c) << name;
        }
    }
    EXPECT_EQ(catalogue, 202);
    EXPECT_EQ(supported, 201);
    // The totals and the two sets agree: 202 less these 5 and 201 less the 4 below both leave 197
    // types that are catalogue and supported at once. The sets also catch a swap of types that
    // leaves the totals unchanged.
    EXPECT_EQ(onlyCatalogue, (std::set<std::string>{"ZELLAMP", "FILESTD", "FILEPOF", "FILEEVE", "FILEEVA"}));
    EXPECT_EQ(onlySupported, (std::set<std::string>{"ZUJUS+", "JELES", "LINENOTU", "MOBILETV"}));
    EXPECT_TRUE(isCatalogueDriverType(L"FILESTD"));
    EXPECT_FALSE(isCatalogueDriverType(L"COM_RS"));
    EXPECT_FALSE(isSupportedDriverType(L"FILESTD"));
    EXPECT_TRUE(isSupportedDriverType(L"LINENOTU"));
    EXPECT_FALSE(isCatalogueDriverType(L"baba"));
    EXPECT_FALSE(isSupportedDriverType(L"mamon"));
}

TEST_F(CatalogueFixture, ChildTypesAllowedUnderParents) {
    XCDriverTypeTable& table = loadTable();
    // Permission belongs to the pair: DK is refused under COM_PARKING but accepted under
    // COM_HUDUR. A parent need not be a line, as LINENOTU accepts MAMON. An unknown name on either
    // side gives false.
    const struct {
        const wchar_t* child;
        const wchar_t* parent;
        bool allowed;
    } cases[] = {
        {L"KF", L"COM_PARKING", true},
        {L"DK", L"COM_PARKING", false},
        {L"DK", L"COM_HUDUR", true},
        {L"MAMON", L"COM_RS", true},
        {L"MAMON", L"LINENOTU", true},
        {L"MAMON", L"COM_TCP", false},
        {L"ZMS", L"MEKES", true},
        {L"MAMON", L"MEKES", false},
        {L"mamon", L"COM_RS", false},
        {L"MAMON", L"NOSUCHPARENT", false},
        {L"NOSUCHCHILD", L"COM_RS", false},
        {L"COM_RS", L"COM_RS", false},
        {L"JUBEX", L"JUBEXMINIEMBEDDED", true},
        {L"JOFOR", L"GOJOSLINEEMBEDDED", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAllowedChildType(c.child, c.parent), c.allowed)
            << str(c.child) << " under " << str(c.parent);
    // The maximum count plays no part, not even 0.
    table.getEntry(driverTypeIndex("COM_TCP"))->setAllowedDriver(driverTypeIndex("TITO"), 0);
    EXPECT_TRUE(isAllowedChildType(L"TITO", L"COM_TCP"));
    // Without a catalogue no parent has an entry.
    m_table.reset();
    // The first case above allowed this same pair, so the refusal comes from the missing table.
    // This has to stay last, since the checks before it need the catalogue.
    EXPECT_FALSE(isAllowedChildType(L"KF", L"COM_PARKING"));
}

} // namespace

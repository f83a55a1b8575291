/*
 * Fills the setup object from the XML program file, then passes the user limit on to the system
 * users. The document must load and its base element must be found before the first value is set.
 * Missing optional values get defaults, whereas a failed load, a missing base element or a failed
 * drivers step ends in an exception.
 */
#include "engine/loadProgramCfg.h"

#include <cmath>

#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

[[noreturn]] void fail(const char* message) {
    throw Domain::CoreExceptionNS::CoreException(0, message);
}

XCWString programChildText(const XmlNode& node, const wchar_t* path, const wchar_t* defaultValue) {
    XCWString out;
    node.getChildText(out, path, defaultValue);
    return out;
}

// With no splash element the defaults stand as a set. With one, each missing child gets its own
// default, so a file may override the width alone.
XCTelvaroSetup::Splash readSplash(const XmlNode* splash) {
    XCTelvaroSetup::Splash out;
    out.image = L"Telvaro.png";
    out.width = 410;
    out.height = 375;
    out.versionX = 14;
    out.versionY = 69;
    if (splash == nullptr) {
        out.versionColour = 0x4A4236;
        return out;
    }
    out.image = programChildText(*splash, L"image", L"Telvaro.png");
    out.width = splash->getChildInt(L"cx", 410);
    out.height = splash->getChildInt(L"cy", 375);
    out.versionX = splash->getChildInt(L"version/x", 14);
    out.versionY = splash->getChildInt(L"version/y", 69);
    out.versionColour = splash->getChildHex(L"version/color", 0x36424A);
    return out;
}

} // namespace

// Works from the left like reading hexadecimal: "4A" gives 4, then 4 * 16 + 10 = 74. An empty text
// gives 0, and beyond eight characters the earliest digits are shifted out of the 32 bits.
uint32_t parseProgramCode(const XCWString& text) {
    uint32_t code = 0;
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.at(static_cast<uint32_t>(i));
        const uint32_t digit = c < L'A' ? static_cast<uint32_t>(c - L'0') : static_cast<uint32_t>(c - 55);
        code = (code << 4) + digit;
    }
    return code;
}

void loadProgramCfg() {
    XCTelvaroSetup& setup = *XCTelvaroSetup::getInstance();
    XmlDocument doc;
    const XCWString path = concat(getShareDirectory(), L"program.xcfg");
    if (!doc.load(path.data()) || !doc.hasRoot())
        fail("Unable to open/locate the program.xcfg file!");
    const XmlNode& root = *doc.getRoot();
    const XmlNode* base = root.findNode(L"base");
    if (base == nullptr)
        fail("Incorrect contents in the program.xcfg file!");

    setup.setProgramName(programChildText(*base, L"name", L""));
    setup.setCompanyName(programChildText(*base, L"company", L""));
    setup.setProgramCode(parseProgramCode(programChildText(*base, L"code", L"00000000")));

    // The name, company and code set above stay in the setup object when this step throws.
    if (!setup.loadProgramDrivers(root))
        fail("Can't read drivers' setup from program.xcfg file!");

    setup.setSplash(readSplash(base->findNode(L"splash")));
    setup.setClientIcon(programChildText(*base, L"clientIco", L"ClientIco.png"));
    setup.setOnlineHelpUrl(programChildText(*base, L"onlineHelpUrl", L""));
    setup.setCompanyUrl(programChildText(*base, L"companyUrl", L""));
    setup.setUpdateServiceUrl(programChildText(*base, L"updateServiceUrl", L""));

    const double maxUsers = base->getChildDouble(L"maxSystemUsers", -1.0);
    if (XCSystemUsersSupport* users = XCSystemUsersSupport::getInstance()) {
        // NaN compares false with every number, so it needs its own test to take the -1 branch,
        // which a missing element takes as well.
        if (maxUsers < 0 || std::isnan(maxUsers))
            users->setMaxSystemUsers(-1);
        else
            users->setMaxSystemUsers(maxUsers >= 2147483647.0 ? XCSystemUsersSupport::kNoLimit
                                                              : static_cast<int>(maxUsers));
    }
}

#include "drivers/remote_engines/XCDriverVirtualFUHUS.h"

namespace {

struct FuhusFamily {
    const wchar_t* type;
    const wchar_t* devices[2];
};

const FuhusFamily kFuhusFamilies[] = {
    {L"FUHUS2P", {L"jubex", nullptr}},      {L"FUHUSCM", {L"mekess", L"mekessbsm"}},
    {L"FUHUSQP", {L"cha", nullptr}},        {L"FUHUSQPC", {L"cha", nullptr}},
    {L"FUHUSWB", {L"jubex", L"jubexmini"}}, {L"HOHAK22", {L"hohak", nullptr}},
    {L"HOHAK50", {L"hohak", nullptr}},      {L"LAPAD", {L"hohak", L"jubexmini"}},
};

const int kFuhusFamilyCount = static_cast<int>(sizeof kFuhusFamilies / sizeof kFuhusFamilies[0]);

} // namespace

XCDriverVirtualFUHUS::XCDriverVirtualFUHUS(int familyIndex)
    : XCDriverVirtualTVS(0), family(familyIndex >= 0 && familyIndex < kFuhusFamilyCount ? familyIndex : -1) {}

XCDriverVirtualFUHUS::~XCDriverVirtualFUHUS() = default;

const wchar_t* XCDriverVirtualFUHUS::getType() const {
    return family < 0 ? L"" : kFuhusFamilies[family].type;
}

bool XCDriverVirtualFUHUS::acceptsRemoteDevice(const XCWString& device) const {
    if (family < 0)
        return false;
    for (const wchar_t* name : kFuhusFamilies[family].devices)
        if (name != nullptr && device.equals(name))
            return true;
    return false;
}

int XCDriverVirtualFUHUS::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                        XmlDocument* document) {
    (void)line;
    if (type == RequestReadSetup)
        return readSetup(progress, document);
    return XCDriverVirtualEngine::deviceRequest(line, type, progress, document);
}

bool XCDriverVirtualFUHUS::readRemoteVersion() {
    return fetchRemoteVersion(user, password);
}

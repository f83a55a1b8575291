#include "formulas/virtual/XCDriverVirtualZone.h"

#include <cwchar>
#include <cwctype>
#include <exception>
#include <memory>
#include <vector>

#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "formulas/virtual/ZoneStandardVariables.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsVirtualZone.h"
#include "model/tables/createDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableNames.h"

namespace {

XCWString zoneText(const XmlNode& element, const wchar_t* name) {
    XCWString text;
    element.getChildText(text, name, L"");
    return text;
}

XCWString decimalText(long value) {
    wchar_t buffer[32];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%ld", value);
    return XCWString(buffer);
}

void addChildText(XmlNode& parent, const wchar_t* name, const XCWString& text) {
    XmlNode* child = parent.addChild(name);
    if (child != nullptr)
        child->setText(text);
}

// One member of the zone while it loads: the id text (also the device part
// of the formula references), whether it names a device, and a fresh
// variable table of the type its element names (no table when the type has
// none or it cannot be filled); how many zone variables it adds to.
struct ZoneMember {
    XCWString id;
    bool found = false;
    XCWString type;
    std::unique_ptr<XCDriverVars> table;
    int contributions = 0;
};

std::unique_ptr<XCDriverVars> filledTable(const XCWString& type) {
    try {
        return std::unique_ptr<XCDriverVars>(createFilledDriverVars(type.data()));
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logMessage(LogErr, L"Zone member type '%ls' has no variable table: %s", type.data(),
                   e.getMessage() != nullptr ? e.getMessage() : "");
    } catch (const std::exception& e) {
        logMessage(LogErr, L"Zone member type '%ls' has no variable table: %s", type.data(), e.what());
    }
    return nullptr;
}

std::vector<ZoneMember> readMembers(const XmlNode& devices) {
    std::vector<ZoneMember> members;
    for (auto it = devices.childrenBegin(); it != devices.childrenEnd(); ++it) {
        const XmlNode& device = **it;
        if (!(device.getName() == XCWString(L"device")))
            continue;
        ZoneMember member;
        member.id = zoneText(device, L"id");
        member.type = zoneText(device, L"driver");
        XCDriver* driver = findDriver(member.id);
        member.found = driver != nullptr;
        if (member.found) {
            releaseDriver(driver);
            member.table = filledTable(member.type);
        }
        members.push_back(std::move(member));
    }
    return members;
}

// One line for each member that adds no variable to the zone, naming it and
// why: a zone is built from its members' model tables, so a member whose id
// names no device, whose model has no table or whose table holds none of
// the zone's standard variables (a Generic Modbus device's variables are
// its own configuration, not its model's) would leave the zone without a
// word otherwise.
void reportIdleMembers(const XmlNode& zone, const std::vector<ZoneMember>& members) {
    const XCWString zoneName = zoneText(zone, L"name");
    for (const ZoneMember& member : members) {
        if (member.contributions > 0)
            continue;
        if (!member.found)
            logMessage(LogWarning,
                       L"Zone '%ls': member '%ls' adds no variable: no device has that id or name",
                       zoneName.data(), member.id.data());
        else if (!member.table)
            logMessage(
                LogWarning,
                L"Zone '%ls': member '%ls' adds no variable: its model '%ls' (the member's <driver>) has "
                L"no variable table",
                zoneName.data(), member.id.data(), member.type.data());
        else
            logMessage(
                LogWarning,
                L"Zone '%ls': member '%ls' adds no variable: its model '%ls' has none of the zone's "
                L"standard variables (AE, VI1, API, ...); a zone takes only what a model defines, not "
                L"the variables a device's configuration adds (a Generic Modbus device's): total those "
                L"in a calculated variables group (default.xcal)",
                zoneName.data(), member.id.data(), member.type.data());
    }
}

// The name under which the table holds the entry's quantity: the code
// itself, else (where the entry allows it) the code qualified by one of the
// qualifying type names, in their order; empty when none.
XCWString matchCandidate(XCDriverVars& table, const ZoneStandardVariable& entry,
                         const std::vector<XCWString>& qualifiers) {
    const XCWString code(entry.code);
    if (table.hasVariableName(code.data()))
        return code;
    if (!entry.qualified)
        return XCWString();
    for (const XCWString& qualifier : qualifiers) {
        XCWString name(qualifier);
        name.append(L".");
        name.append(code);
        if (table.hasVariableName(name.data()))
            return name;
    }
    return XCWString();
}

// The "variable" element of the code in the auxiliary "variables"; null
// when the code never received one.
XmlNode* findCodedVariable(XmlNode& variables, const XCWString& code) {
    for (auto it = variables.childrenBegin(); it != variables.childrenEnd(); ++it) {
        if (!((*it)->getName() == XCWString(L"variable")))
            continue;
        if (zoneText(**it, L"name") == code)
            return *it;
    }
    return nullptr;
}

// What the zone variable takes over from the first contributing member's
// variable.
struct SourceVariable {
    XCWString title;
    int32_t unit = 0;
    int32_t aggregation = 0;
    int32_t unitsFactor = 0;
    int32_t decimals = 0;
};

bool describeSource(XCDriverVars& table, const XCWString& name, SourceVariable& out) {
    XCVSVariable* variable = table.findVariableByName(name.data());
    VariableInfo info;
    if (variable == nullptr || !table.getVariableInfo(variable->getCode(), info))
        return false;
    resolveTextXml(info.description, out.title);
    out.unit = info.unit;
    out.aggregation = info.aggregation;
    out.unitsFactor = info.unitsFactor;
    out.decimals = info.displayDecimals;
    return true;
}

void fillVariable(XmlNode& element, const XCWString& code, const SourceVariable& source,
                  const XCWString& formula) {
    addChildText(element, L"name", code);
    addChildText(element, L"title", source.title);
    addChildText(element, L"description", XCWString());
    XCWString units;
    unitTokenFromCode(units, source.unit);
    addChildText(element, L"units", units);
    addChildText(element, L"unitsFactor", decimalText(source.unitsFactor));
    XCWString mode;
    aggregationNameFromCode(mode, source.aggregation);
    XCWString upper;
    for (int32_t i = 0; i < mode.length(); ++i)
        upper.appendChar(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(mode.charAt(i)))));
    addChildText(element, L"sampleMode", upper);
    addChildText(element, L"userDecimals", decimalText(source.decimals));
    addChildText(element, L"value", formula);
    addChildText(element, L"isForced", XCWString(L"F"));
    addChildText(element, L"rememberLastValue", XCWString(L"F"));
    addChildText(element, L"isIncremental", XCWString(L"F"));
}

} // namespace

XCDriverVirtualZone::XCDriverVirtualZone()
    : XCDriverVirtualCalculatedVariables(new XCDriverVarsVirtualZone(), true) {
    setId(L"R$ZONE");
    setName(L"R$ZONE");
}

// The group's thread calls the driver's virtual functions: it ends before
// the zone's part of the object goes, not only in the group's destructor.
XCDriverVirtualZone::~XCDriverVirtualZone() {
    stop();
}

bool XCDriverVirtualZone::matchesDeviceName(const wchar_t* name) const {
    return nameIsOwn(L"R$ZONE", name);
}

XCWString XCDriverVirtualZone::auxiliaryPath(const XCWString& id) {
    DriverSettings* setup = DriverSettings::getInstance();
    XCWString path = setup != nullptr ? setup->getCfgPath() : XCWString();
    path.append(id);
    path.append(XCWString(L".xaux"));
    return path;
}

bool XCDriverVirtualZone::buildGroupDocument(const XmlNode& zone, XmlDocument& group) {
    const XmlNode* devices = zone.findNode(L"devices");
    if (devices == nullptr)
        return false;
    std::vector<ZoneMember> members = readMembers(*devices);

    const XCWString id = zoneText(zone, L"id");
    XmlDocument codes;
    const XCWString path = auxiliaryPath(id);
    if (!codes.load(path.data()) || codes.getRoot() == nullptr) {
        codes.clear();
        codes.setPath(path.data());
        codes.createRoot(L"main");
    }
    XmlNode* codesRoot = codes.getRoot();
    if (codesRoot == nullptr)
        return false;
    XCWString lastText;
    codesRoot->getChildText(lastText, L"lastStdCode", L"0");
    const long firstFree = std::wcstol(lastText.data(), nullptr, 10);
    long nextCode = firstFree;
    XmlNode* coded = codesRoot->findNode(L"variables");
    if (coded == nullptr)
        coded = codesRoot->addChild(L"variables");
    if (coded == nullptr)
        return false;

    XmlNode* root = group.createRoot(L"variablesGroup");
    if (root == nullptr)
        return false;
    addChildText(*root, L"id", id);
    addChildText(*root, L"name", zoneText(zone, L"name"));
    addChildText(*root, L"description", zoneText(zone, L"description"));
    addChildText(*root, L"save", XCWString(L"F"));
    XmlNode* variables = root->addChild(L"variables");
    if (variables == nullptr)
        return false;

    const std::vector<XCWString> qualifiers = typeNamesWith(&DriverTypeRegistration::isZoneQualifier);
    for (const ZoneStandardVariable& entry : zoneStandardVariables) {
        XCWString formula;
        int contributors = 0;
        SourceVariable source;
        for (ZoneMember& member : members) {
            if (!member.table)
                continue;
            const XCWString name = matchCandidate(*member.table, entry, qualifiers);
            if (name.isEmpty())
                continue;
            if (formula.isEmpty() && !describeSource(*member.table, name, source))
                continue;
            formula.append(XCWString(formula.isEmpty() ? L"(" : L"+"));
            if (!entry.average)
                formula.append(XCWString(L"normalize("));
            formula.append(XCWString(L"["));
            formula.append(member.id);
            formula.append(XCWString(L"."));
            formula.append(name);
            formula.append(XCWString(L"]"));
            if (!entry.average)
                formula.append(XCWString(L",0)"));
            ++contributors;
            ++member.contributions;
        }
        if (formula.isEmpty())
            continue;
        formula.append(XCWString(L")"));
        if (entry.average && contributors > 1) {
            formula.append(XCWString(L"/"));
            formula.append(decimalText(contributors));
        }

        XmlNode* element = variables->addChild(L"variable");
        if (element == nullptr)
            continue;
        const XCWString code(entry.code);
        fillVariable(*element, code, source, formula);
        XmlNode* known = findCodedVariable(*coded, code);
        if (known != nullptr) {
            addChildText(*element, L"stdCode", zoneText(*known, L"stdCode"));
            continue;
        }
        XmlNode* fresh = coded->addChild(L"variable");
        if (fresh == nullptr)
            continue;
        const XCWString stdCode = decimalText(nextCode);
        addChildText(*fresh, L"name", code);
        addChildText(*fresh, L"stdCode", stdCode);
        addChildText(*element, L"stdCode", stdCode);
        ++nextCode;
    }

    reportIdleMembers(zone, members);

    // Only a code handed out changes the file; it is replaced atomically.
    if (nextCode != firstFree) {
        codesRoot->setChildText(L"lastStdCode", decimalText(nextCode));
        if (!codes.save())
            logMessage(LogErr, L"Couldn't save '%ls'!", path.data());
    }
    return true;
}

int XCDriverVirtualZone::LoadCfg(const XmlNode* zone) {
    if (zone == nullptr || zone->findNode(L"devices") == nullptr)
        return 0;
    const XCWString id = zoneText(*zone, L"id");
    const XCWString name = zoneText(*zone, L"name");
    // The id names the auxiliary file in the configuration folder.
    if ((!id.isEmpty() && !isFolderBoundName(id)) || (!name.isEmpty() && !isFolderBoundName(name))) {
        logMessage(LogErr,
                   L"Zone '%ls' refused: its id or name may not hold '/', '\\', '..' or control characters!",
                   name.data());
        return 0;
    }
    XmlDocument group;
    if (!buildGroupDocument(*zone, group))
        return 0;
    if (!XCDriverVirtualCalculatedVariables::LoadCfg(group.getRoot()))
        return 0;
    XCWString driverName(L"R$ZONE_");
    driverName.append(name);
    setName(driverName.data());
    setDescription(L"");
    // Its formulas are named with the file the zone came from.
    const XmlDocument* source = zone->getDocument();
    setSourceFile(source != nullptr && source->getPath() != nullptr ? XCWString(source->getPath())
                                                                    : XCWString());
    return 1;
}

#pragma once

#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "foundation/text/XCStringT.h"

class XmlDocument;
class XmlNode;

// A zone "R$ZONE_<name>", one "zone" element of "zones.xcfg": a group of
// member devices. For every entry of the zone table (ZoneStandardVariables.h)
// that at least one member's model offers, the zone publishes a variable of
// the entry's code whose value is the sum of the members' values (a member
// without a value counts 0) or, for the averaged quantities, their mean.
//
// The zone evaluates nothing itself: at load it writes the definition of a
// calculated-variables group (one "variable" per zone variable, the formula
// as its "value") and hands it to the inherited loader; from then on it runs
// as that group. The standard code of every zone variable is kept in
// "<id>.xaux" of the configuration folder, so that it stays the same from
// one load to the next.
class XCDriverVirtualZone : public XCDriverVirtualCalculatedVariables {
public:
    XCDriverVirtualZone();
    ~XCDriverVirtualZone() override;

    // Loads the zone element: 1 when the zone is loaded; 0 (nothing kept)
    // without "devices", with an id or a name that could lead out of its
    // folder (logged), or when the auxiliary or the generated document
    // cannot be built.
    int LoadCfg(const XmlNode* zone);
    int loadConfig(const XmlNode* element) override { return LoadCfg(element); }
    // A zone's definition is edited by the configuration services only.
    int saveConfig(XmlNode* element) const override { return 0; }
    const wchar_t* getType() const override { return L"R$ZONE"; }
    bool matchesDeviceName(const wchar_t* name) const override;

    // Writes the group definition of the zone element into group (root
    // "variablesGroup") and gives every zone variable its standard code from
    // the auxiliary file, which is saved only when a code was handed out.
    // False when the zone has no "devices" or a document cannot be built.
    // The caller has checked the id.
    static bool buildGroupDocument(const XmlNode& zone, XmlDocument& group);
    // The auxiliary file of a zone id: configuration folder, id, ".xaux".
    static XCWString auxiliaryPath(const XCWString& id);
};

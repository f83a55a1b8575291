#pragma once

#include <map>

#include "engine/XCSecurityResource.h"
#include "foundation/text/XCStringT.h"

// A named set of resources that grants a user access to them. The profiles
// of "security.xcfg" and the built-in editing and system profiles are
// profiles of this kind.
class XCSecurityProfile {
public:
    explicit XCSecurityProfile(const XCWString& name) : m_name(name) {}

    const XCWString& getName() const { return m_name; }

    // Adds a copy; a resource of the same kind and id already held stays.
    void addResource(const XCSecurityResource& resource);
    bool contains(const XCSecurityResource& resource) const;

    typedef std::map<XCWString, XCSecurityResource> ResourceMap;
    const ResourceMap& getResources() const { return m_resources; }

private:
    XCWString m_name;
    ResourceMap m_resources;
};

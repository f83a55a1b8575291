#include "engine/XCSecurityProfile.h"

void XCSecurityProfile::addResource(const XCSecurityResource& resource) {
    m_resources.emplace(resource.getKey(), resource);
}

bool XCSecurityProfile::contains(const XCSecurityResource& resource) const {
    return m_resources.find(resource.getKey()) != m_resources.end();
}

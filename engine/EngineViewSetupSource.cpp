/*
 * Finds a part of the application document, either a view set-up by driver id or a child of a
 * device by name, and copies it into a document of the caller's. The copy is made under the tree's
 * shared lock, so the caller can use it after the lock is gone.
 */
#include "engine/EngineViewSetupSource.h"

#include <shared_mutex>

#include "engine/DefaultXCFG.h"
#include "foundation/xml/XmlNode.h"

EngineViewSetupSource::EngineViewSetupSource(const DefaultXCFG& applicationIn) : application(applicationIn) {}

bool EngineViewSetupSource::copyViewSetup(const XCWString& driverId, XmlDocument& out) const {
    // Cleared before the first check, so that a false return leaves nothing of an earlier copy in
    // out.
    out.clear();
    if (driverId.isEmpty())
        return false;
    // Held until the return, because root, setups and the iterated nodes all point into the live
    // tree.
    std::shared_lock<std::shared_mutex> lock(application.treeMutex());
    const XmlNode* root = application.getRoot();
    const XmlNode* setups = root ? root->findNode(L"viewSetups") : nullptr;
    if (!setups)
        return false;
    // The id is compared as a whole text, never put into a lookup path.
    for (auto it = setups->childrenBegin(); it != setups->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"viewSetup"))
            continue;
        XCWString id;
        (*it)->getChildText(id, L"driverId", L"");
        if (!id.equals(driverId.data()))
            continue;
        out.createRoot(L"viewSetup")->copyFrom(**it);
        // The first match ends the search; a later viewSetup with the same driverId is not looked
        // at.
        return true;
    }
    return false;
}

bool EngineViewSetupSource::copyDeviceChannels(const XCWString& deviceName, XmlDocument& out) const {
    return copyDeviceChild(deviceName, L"channels", out);
}

bool EngineViewSetupSource::copyDeviceChild(const XCWString& deviceName, const wchar_t* child,
                                            XmlDocument& out) const {
    out.clear();
    if (deviceName.isEmpty() || child == nullptr)
        return false;
    std::shared_lock<std::shared_mutex> lock(application.treeMutex());
    const XmlNode* device = application.findDeviceNode(deviceName);
    // The child's name comes from the view code, never from a request.
    const XmlNode* found = device ? device->findNode(child) : nullptr;
    if (!found)
        return false;
    XmlNode* copy = out.createRoot(child);
    copy->copyFrom(*found);
    // Needs both the source node and its finished copy, so it follows copyFrom and still runs
    // under the lock.
    application.restorePackedLists(*found, *copy);
    return true;
}

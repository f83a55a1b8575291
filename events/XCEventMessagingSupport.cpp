/*
 * Collects the recipients of a mail or SMS action from its XML element, using whatever application
 * support is installed. The installed object is held as a bare atomic pointer, so install and
 * installed may run on different threads, but nothing here owns or deletes it. The walk follows
 * document order and hands over duplicates as they come.
 */
#include "events/XCEventMessagingSupport.h"

#include <atomic>
#include <cwchar>

#include "foundation/xml/XmlNode.h"

namespace {
std::atomic<XCEventMessagingSupport*> installedMessagingSupport{nullptr};
}

void XCEventMessagingSupport::install(XCEventMessagingSupport* support) {
    installedMessagingSupport.store(support);
}

XCEventMessagingSupport* XCEventMessagingSupport::installed() {
    return installedMessagingSupport.load();
}

namespace {

bool isMessagingElement(const XmlNode* node, const wchar_t* name) {
    return node != nullptr && node->getName() == XCWString(name);
}

} // namespace

void collectEventActionRecipients(const XmlNode* action, const EventActionRecipientSource& source,
                                  const std::function<void(const XCWString& value, bool fromUsers)>& add) {
    // Read once, so the whole walk uses the same support even if another is installed meanwhile.
    // Without one, the action's own direct elements are still collected.
    const XCEventMessagingSupport* support = XCEventMessagingSupport::installed();
    for (auto it = action->childrenBegin(); it != action->childrenEnd(); ++it) {
        const XmlNode* child = *it;
        if (isMessagingElement(child, source.direct)) {
            add(child->getText(), false);
        } else if (isMessagingElement(child, L"users")) {
            for (auto u = child->childrenBegin(); u != child->childrenEnd(); ++u) {
                if (!isMessagingElement(*u, L"user") || support == nullptr)
                    continue;
                XCWString id, item, value;
                (*u)->getChildText(id, L"id", L"");
                (*u)->getChildText(item, source.userItem, L"-1");
                if (id.isEmpty())
                    continue;
                // The item number is parsed as a decimal and cut to an integer: "2.7" asks for
                // item 2, and text that starts with no number asks for item 0.
                const int n = static_cast<int>(std::wcstod(item.data(), nullptr));
                if (support->userParam(id, source.userParam, n, value))
                    add(value, true);
            }
        } else if (isMessagingElement(child, source.listsElement)) {
            for (auto l = child->childrenBegin(); l != child->childrenEnd(); ++l) {
                std::vector<XCWString> entries;
                // The null test must stay ahead of the call through the member pointer, which
                // dereferences support.
                if (!isMessagingElement(*l, source.listElement) || support == nullptr ||
                    (*l)->getText().isEmpty() || !(support->*source.list)((*l)->getText(), entries))
                    continue;
                for (const XCWString& entry : entries)
                    add(entry, true);
            }
        }
    }
}

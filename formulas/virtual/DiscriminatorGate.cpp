/*
 * Turns a variable's discriminator setting into the gate that the rest of the code reads.
 * fromSetting splits the text, checks the file part before it enters a file search, loads the
 * definition found and has gateInDefinition match the id. Each failure returns a none gate with a
 * reason in why, while an empty setting leaves why empty, which is how an ungated variable differs
 * from an unusable setting. The gate is built from the names in the definition, not from the ids
 * in the setting.
 */
#include "formulas/virtual/DiscriminatorGate.h"

#include <cwchar>

#include "foundation/sys/XCFileFind.h"
#include "foundation/text/FileLookup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "formulas/virtual/CalculatedGroupText.h"

namespace {

// The definition "<file>.<name>.xdct" of the configuration folder; empty
// when there is none.
XCWString definitionPath(const XCWString& file) {
    // The id is appended straight to the folder path, so that path has to end with its separator.
    // The id "7" searches for "7.*.xdct".
    XCWString pattern = cfgFolder();
    pattern.append(file);
    pattern.append(L".*.xdct");
    XCWString path;
    XCFileFind find;
    if (find.findFile(pattern)) {
        bool more;
        do {
            // The entry is examined after the call that moves to it, so the last match is still
            // looked at when more turns false. The first plain file wins.
            more = find.findNextFile();
            if (!find.isDots() && !find.isDirectory()) {
                path = find.getFilePath();
                break;
            }
        } while (more);
    }
    return path;
}

// The gate on the hour type or condition of the id in a loaded definition;
// none, with why, when the definition has no such item.
DiscriminatorGate gateInDefinition(const XmlNode& root, const XCWString& file, const XCWString& id,
                                   XCWString& why) {
    const XCWString type = calText(root, L"type", L"SLOTS");
    // A missing type takes the fallback and an empty one is treated alike: both mean hour types.
    const bool conditions = !type.isEmpty() && !(type == XCWString(L"SLOTS"));
    const XmlNode* list = root.findNode(conditions ? L"conditions" : L"hourTypes");
    if (list != nullptr) {
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            if (!((*it)->getName() == XCWString(conditions ? L"condition" : L"hour")) ||
                !(calText(**it, L"id") == id))
                continue;
            return DiscriminatorGate(conditions ? DiscriminatorGate::Kind::Condition
                                                : DiscriminatorGate::Kind::HourType,
                                     calText(root, L"name"), calText(**it, L"name"));
        }
    }
    // A definition without the list ends here too, with the same reason as an unknown id.
    why = XCWString(L"the discriminator '");
    why.append(file);
    why.append(conditions ? L"' has no condition with the id '" : L"' has no hour type with the id '");
    why.append(id);
    why.append(L"'");
    return DiscriminatorGate();
}

} // namespace

DiscriminatorGate::DiscriminatorGate(Kind kind, const XCWString& discriminator, const XCWString& item)
    : m_kind(kind), m_driverName(L"R$DISC_") {
    // These prefixes must match the names the discriminator driver gives itself and its variables,
    // or the reference finds nothing. Discriminator "Tariff" with hour type "Peak" gives
    // "R$DISC_Tariff.HOUR.Peak.STATE".
    m_driverName.append(discriminator);
    m_item = XCWString(kind == Kind::Condition ? L"COND." : L"HOUR.");
    m_item.append(item);
}

XCWString DiscriminatorGate::stateReference() const {
    if (isNone())
        return XCWString();
    XCWString reference(m_driverName);
    reference.append(L".");
    reference.append(m_item);
    reference.append(L".STATE");
    return reference;
}

DiscriminatorGate DiscriminatorGate::fromSetting(const XCWString& setting, XCWString& why) {
    // Cleared first, so a string reused by the caller does not keep the reason of an earlier
    // setting.
    why = XCWString();
    if (setting.isEmpty())
        return DiscriminatorGate();
    const wchar_t* colon = std::wcschr(setting.data(), L':');
    // Both sides must hold text: "5", ":2" and "5:" are refused. Only the first colon splits, so
    // "5:a:b" asks for the id "a:b".
    if (colon == nullptr || colon == setting.data() || colon[1] == L'\0') {
        why = XCWString(L"it is not written as '<discriminator id>:<hour type or condition id>'");
        return DiscriminatorGate();
    }
    XCWString file;
    file.assignChars(setting.data(), static_cast<int32_t>(colon - setting.data()));
    const XCWString id(colon + 1);
    if (!isPlainLookupName(file) || !isFolderBoundName(file)) {
        why = XCWString(
            L"its discriminator id may not hold '/', '\\', '..', a wildcard or a control character");
        return DiscriminatorGate();
    }
    const XCWString path = definitionPath(file);
    if (path.isEmpty()) {
        why = XCWString(L"no discriminator has the id '");
        why.append(file);
        why.append(L"' (no file '");
        why.append(file);
        why.append(L".<name>.xdct' in the configuration folder)");
        return DiscriminatorGate();
    }
    XmlDocument document;
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        // The file, where and why it breaks, is named once by the load of
        // the discriminators; each gate over it says only which it is.
        why = XCWString(L"the discriminator '");
        why.append(file);
        why.append(L"' is not loaded: its file does not read");
        return DiscriminatorGate();
    }
    return gateInDefinition(*document.getRoot(), file, id, why);
}

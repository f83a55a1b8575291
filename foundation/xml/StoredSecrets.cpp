#include "foundation/xml/StoredSecrets.h"

#include <map>
#include <vector>

#include "foundation/xml/XmlNode.h"

const wchar_t* const kSecretIsSet = L"********";

namespace {

const char* const kSecretNames[] = {"password", "readPassword", "writePassword", "ftpPassword", "pin"};

typedef std::map<std::wstring, XCWString> SecretPlaces;

std::wstring wideOf(const XCWString& text) {
    return std::wstring(text.data() != nullptr ? text.data() : L"", static_cast<size_t>(text.length()));
}

// The id of an element that has a non-empty "id" child; empty otherwise.
XCWString anchorId(const XmlNode& node) {
    XCWString id;
    node.getChildText(id, L"id", L"");
    return id;
}

// The place a document's root starts its secrets at.
std::wstring rootPlace(const XmlNode& root) {
    const XCWString id = anchorId(root);
    return id.isEmpty() ? std::wstring() : wideOf(root.getName()) + L"#" + wideOf(id);
}

// Calls found(place, node) for every secret element below the node; place
// is the anchor ("name#id" of the nearest element with an id, "" without)
// and the path of names from there.
template <typename Found> void walkSecrets(XmlNode& node, const std::wstring& place, Found&& found) {
    for (auto it = node.childrenBegin(); it != node.childrenEnd(); ++it) {
        XmlNode& child = **it;
        const std::wstring name = wideOf(child.getName());
        if (isSecretElementName(child.getName())) {
            found(place + L"/" + name, child);
            continue;
        }
        const XCWString id = anchorId(child);
        walkSecrets(child, id.isEmpty() ? place + L"/" + name : name + L"#" + wideOf(id), found);
    }
}

// An unanchored place of the stored documents whose path ends with the
// written one or is its end (a section stored inside a larger file, or
// written inside a larger body), when exactly one does.
const XCWString* findByPathEnd(const SecretPlaces& stored, const std::wstring& place) {
    if (place.empty() || place[0] != L'/')
        return nullptr;
    const XCWString* match = nullptr;
    for (const auto& entry : stored) {
        const std::wstring& key = entry.first;
        if (key.empty() || key[0] != L'/')
            continue;
        const bool ends =
            (key.size() > place.size() && key.compare(key.size() - place.size(), place.size(), place) == 0) ||
            (place.size() > key.size() && place.compare(place.size() - key.size(), key.size(), key) == 0);
        if (!ends)
            continue;
        if (match != nullptr)
            return nullptr;
        match = &entry.second;
    }
    return match;
}

} // namespace

bool isSecretElementName(const XCWString& name) {
    for (const char* secret : kSecretNames) {
        int i = 0;
        while (secret[i] != 0 && i < name.length() && name.data()[i] == static_cast<wchar_t>(secret[i]))
            ++i;
        if (secret[i] == 0 && i == name.length())
            return true;
    }
    return false;
}

void maskSecrets(XmlNode* node) {
    if (node == nullptr)
        return;
    if (isSecretElementName(node->getName())) {
        if (!node->getText().isEmpty())
            node->setText(kSecretIsSet);
        return;
    }
    walkSecrets(*node, std::wstring(), [](const std::wstring&, XmlNode& secret) {
        if (!secret.getText().isEmpty())
            secret.setText(kSecretIsSet);
    });
}

std::string maskSecretsInXmlText(const std::string& text) {
    std::string mask;
    for (const wchar_t* c = kSecretIsSet; *c != 0; ++c)
        mask += static_cast<char>(*c);
    std::string out = text;
    for (const char* name : kSecretNames) {
        const std::string open = std::string("<") + name + ">";
        const std::string close = std::string("</") + name + ">";
        size_t at = 0;
        while ((at = out.find(open, at)) != std::string::npos) {
            const size_t begin = at + open.size();
            const size_t end = out.find(close, begin);
            if (end == std::string::npos)
                break;
            if (end > begin)
                out.replace(begin, end - begin, mask);
            at = begin + (end > begin ? mask.size() : 0) + close.size();
        }
    }
    return out;
}

void keepStoredSecrets(XmlNode* written, const XmlNode* const* stored, int storedCount) {
    if (written == nullptr)
        return;
    SecretPlaces places;
    for (int i = 0; i < storedCount; ++i) {
        if (stored[i] == nullptr)
            continue;
        // The walk only reads the stored document.
        walkSecrets(const_cast<XmlNode&>(*stored[i]), rootPlace(*stored[i]),
                    [&places](const std::wstring& place, XmlNode& secret) {
                        places.emplace(place, secret.getText());
                    });
    }
    walkSecrets(*written, rootPlace(*written), [&places](const std::wstring& place, XmlNode& secret) {
        if (!(secret.getText() == XCWString(kSecretIsSet)))
            return;
        const auto found = places.find(place);
        const XCWString* kept = found != places.end() ? &found->second : findByPathEnd(places, place);
        // The placeholder is never stored as a secret: a place nothing is
        // stored at gets none.
        secret.setText(kept != nullptr ? *kept : XCWString(L""));
    });
}

#include "foundation/xml/StoredSecrets.h"

#include <cstring>
#include <map>
#include <vector>

#include "foundation/xml/XmlNode.h"

const wchar_t* const kSecretIsSet = L"********";

namespace {

// A secret's element name, and the name its parent must have (null: any).
struct SecretName {
    const char* name;
    const char* parent;
};

// "access" is a billing meter's access code only in its device element:
// elsewhere (a command's link parameters) it is the client's own value.
const SecretName kSecretNames[] = {
    {"password", nullptr}, {"readPassword", nullptr}, {"writePassword", nullptr}, {"ftpPassword", nullptr},
    {"pin", nullptr},      {"access", "device"},      {"access", "childDevice"}};

bool sameName(const char* ascii, const wchar_t* name, int32_t length) {
    int32_t i = 0;
    while (ascii[i] != 0 && i < length && name[i] == static_cast<wchar_t>(ascii[i]))
        ++i;
    return ascii[i] == 0 && i == length;
}

bool isSecretName(const XCWString& name, const XCWString* parent) {
    for (const SecretName& secret : kSecretNames) {
        if (!sameName(secret.name, name.data(), name.length()))
            continue;
        if (secret.parent == nullptr ||
            (parent != nullptr && sameName(secret.parent, parent->data(), parent->length())))
            return true;
    }
    return false;
}

bool isSecretName(const std::string& name, const std::string& parent) {
    for (const SecretName& secret : kSecretNames)
        if (name == secret.name && (secret.parent == nullptr || parent == secret.parent))
            return true;
    return false;
}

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
        if (isSecretName(child.getName(), &node.getName())) {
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
    return isSecretName(name, nullptr);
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
    std::string out;
    out.reserve(text.size());
    // The names of the open elements, for the parent a secret may need.
    std::vector<std::string> open;
    size_t at = 0;
    // Copies through the end marker that follows from; false (the rest
    // copied) when there is none.
    auto copyThrough = [&](size_t from, const char* end) {
        const size_t stop = text.find(end, from);
        if (stop == std::string::npos) {
            out.append(text, from, std::string::npos);
            at = text.size();
            return false;
        }
        at = stop + std::strlen(end);
        out.append(text, from, at - from);
        return true;
    };
    while (at < text.size()) {
        const size_t lt = text.find('<', at);
        if (lt == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, lt - at);
        if (text.compare(lt, 4, "<!--") == 0) {
            copyThrough(lt, "-->");
            continue;
        }
        if (text.compare(lt, 9, "<![CDATA[") == 0) {
            copyThrough(lt, "]]>");
            continue;
        }
        if (lt + 1 < text.size() && (text[lt + 1] == '?' || text[lt + 1] == '!' || text[lt + 1] == '/')) {
            const bool closing = text[lt + 1] == '/';
            if (copyThrough(lt, ">") && closing && !open.empty())
                open.pop_back();
            continue;
        }
        // An opening tag: its name, and its end outside quoted values.
        size_t nameEnd = lt + 1;
        while (nameEnd < text.size() && std::strchr(" \t\r\n/>", text[nameEnd]) == nullptr)
            ++nameEnd;
        size_t gt = nameEnd;
        char quote = 0;
        for (; gt < text.size(); ++gt) {
            const char c = text[gt];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }
        if (gt >= text.size()) {
            out.append(text, lt, std::string::npos);
            break;
        }
        out.append(text, lt, gt + 1 - lt);
        at = gt + 1;
        if (text[gt - 1] == '/')
            continue;
        const std::string name = text.substr(lt + 1, nameEnd - lt - 1);
        const size_t close = isSecretName(name, open.empty() ? std::string() : open.back())
                                 ? text.find("</" + name + ">", at)
                                 : std::string::npos;
        // A secret's text that is not empty (and holds no elements) is
        // replaced; one never closed is left as it is.
        open.push_back(name);
        if (close == std::string::npos || text.find('<', at) != close)
            continue;
        out += close > at ? mask : std::string();
        at = close;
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

/*
 * Converts the host's settings text to an XML tree and back. Parsing skips lines it cannot split,
 * while building gives up at the first setting that isValidSystemConfSetting refuses. Only ASCII
 * letters change case on either way, so the bytes of other UTF-8 characters stay intact.
 */
#include "foundation/xml/KeyValueText.h"

#include "foundation/sys/HostSystemConf.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include <string>

namespace {

XCWString decodeUtf8(const std::string& bytes) {
    XCWString out;
    utf8ToWideN(out, bytes.data(), static_cast<int32_t>(bytes.size()));
    return out;
}

// Adds the child when none has the name, so for a repeated key the last value replaces the earlier
// ones.
XmlNode* childNamed(XmlNode* parent, const XCWString& name) {
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it)
        if ((*it)->getName() == name)
            return *it;
    return parent->addChild(name.data());
}

} // namespace

int parseKeyValueText(XmlDocument& doc, const XCString& text) {
    XmlNode* root = doc.createRoot(L"system");
    const std::string bytes(text.data(), static_cast<size_t>(text.length()));
    size_t start = 0;
    while (start < bytes.size()) {
        // A carriage return followed by a line feed yields an empty line between them, which the
        // test for "=" then skips.
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // Later equals signs belong to the value: A=b=c gives key "a" and value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        std::string key = line.substr(0, eq);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        std::string value = line.substr(eq + 1);
        // A lone quote is both front and back; the size test turns it into an empty value and
        // keeps size - 2 from wrapping. A quote on one side only is kept.
        if (!value.empty() && value.front() == '"' && value.back() == '"')
            value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
        childNamed(root, decodeUtf8(key))->setText(decodeUtf8(value));
    }
    return 1;
}

int buildKeyValueText(XCString& out, const XmlDocument* doc) {
    out = XCString();
    if (!doc || !doc->getRoot())
        return 0;
    std::string text;
    const XmlNode* root = doc->getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        XCString name;
        wideToUtf8(name, (*it)->getName());
        std::string key(name.data(), static_cast<size_t>(name.length()));
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const XCString value = (*it)->getTextUtf8();
        const std::string valueBytes(value.data(), static_cast<size_t>(value.length()));
        // The value is written between quotes without escaping, so this test must stay ahead of
        // the append. The lines collect in text, which leaves out empty on a refusal.
        if (!isValidSystemConfSetting(key.c_str(), valueBytes))
            return 0;
        text += key + "=\"" + valueBytes + "\"\n";
    }
    out.assignChars(text.data(), static_cast<int32_t>(text.size()));
    return 1;
}

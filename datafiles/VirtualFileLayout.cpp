/*
 * Builds the header of a virtual data file and creates or removes the file together with its index
 * file. A VirtualFileLayout collects the variables, and encode writes the file name followed by
 * the entries in the order they were added, so that order is part of the format. writeVirtualFile
 * encodes the layout, creates the data file and then the index.
 */
#include "datafiles/VirtualFileLayout.h"

#include <unistd.h>

#include "datafiles/DataFileRules.h"
#include "datafiles/VirtualFileBytes.h"
#include "datafiles/XCVirtualIndexFile.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAtomicFile.h"

namespace {

// The shortest header a reader accepts: a three-unit format text and an
// empty name. A file shorter than this is the remains of a creation cut
// short and may be replaced.
constexpr long kVirtualMinHeaderLength = 4 + 6 + 4 + 4;

void appendInt(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    writeLeInt32(b, v);
    out.insert(out.end(), b, b + 4);
}

// The text's length in UTF-16 units and the units; characters beyond the
// 16-bit range become surrogate pairs.
void appendText(std::vector<uint8_t>& out, const XCWString& text) {
    std::vector<uint16_t> units;
    for (int32_t i = 0; i < text.length(); ++i) {
        uint32_t c = static_cast<uint32_t>(text.data()[i]);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            // U+1F600 leaves 0xF600 here, which gives the pair D83D DE00.
            c -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            // Codes above 0x10FFFF have no surrogate pair and become the replacement character.
            units.push_back(static_cast<uint16_t>(c > 0xFFFF ? 0xFFFD : c));
        }
    }
    appendInt(out, static_cast<int32_t>(units.size()));
    for (uint16_t u : units) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
}

} // namespace

VirtualFileLayout::VirtualFileLayout(const XCWString& name) : m_name(name) {}

VirtualFileLayout::~VirtualFileLayout() = default;

void VirtualFileLayout::addVariable(int32_t identifier) {
    Entry e;
    e.identifier = identifier;
    m_entries.push_back(e);
}

void VirtualFileLayout::addNamedVariable(const XCWString& name) {
    Entry e;
    e.name = name;
    m_entries.push_back(e);
}

std::vector<uint8_t> VirtualFileLayout::encode() const {
    std::vector<uint8_t> out;
    appendText(out, m_name);
    for (const Entry& e : m_entries) {
        // An empty name is what marks an entry as stored by identifier.
        if (e.name.isEmpty())
            appendInt(out, e.identifier);
        else
            appendText(out, e.name);
    }
    return out;
}

bool writeVirtualFile(const XCWString& path, const VirtualFileLayout& layout) {
    const std::vector<uint8_t> header = layout.encode();
    if (!createDataFileWithHeader(path, header.data(), header.size(), kVirtualMinHeaderLength))
        return false;
    // Reached only once the data file exists; if this step fails, the data file stays in place.
    return createVirtualIndexFile(path);
}

bool createVirtualIndexFile(const XCWString& path) {
    return XCVirtualFile::XCVirtualIndexFile::writeIndexFile(path, {});
}

bool removeVirtualFile(const XCWString& path) {
    const bool removed = removeFileW(path) == 0;
    // Tried even if the data file could not be removed; its outcome doesn't affect the result.
    removeFileW(dataFileIndexName(path));
    return removed;
}

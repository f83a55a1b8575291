/*
 * Upgrades a configuration in two independent steps: it deletes index files below the data folder,
 * then moves discriminator files and the report formulas that refer to them to the lower-case
 * extension. setPaths has to come before transform, since a step whose folder is empty is skipped.
 * The two file lists are filled and used within one run and emptied at its end. Files that cannot
 * be loaded, removed or renamed are passed over, and the result is 1 regardless.
 */
#include "engine/upgrade/XCTransformCfgTo32.h"

#include "engine/upgrade/UpgradeFiles.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// The search resumes behind the inserted text, so a replacement is never scanned again and the
// loop ends even if to contains from. The text searched for must not be empty.
void replaceAllIn32(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool namedIn32(const XmlNode* node, const wchar_t* name) {
    return node->getName().equals(name);
}

} // namespace

XCTransformCfgTo32::XCTransformCfgTo32() = default;

XCTransformCfgTo32::~XCTransformCfgTo32() = default;

void XCTransformCfgTo32::setPaths(const XCWString& cfgFolder, const XCWString& dataFolder,
                                  const XCWString& applicationsRoot) {
    (void)applicationsRoot;
    m_cfgFolder = fromXC(cfgFolder);
    m_dataFolder = fromXC(dataFolder);
}

int XCTransformCfgTo32::transform() {
    if (!m_dataFolder.empty())
        removeCalculatedIndexes();
    if (!m_cfgFolder.empty())
        convertReportsAndDiscriminators();
    m_reportFiles.clear();
    m_discriminatorFiles.clear();
    return 1;
}

// The index files of the calculated variables lie in the month folders
// (data folder / year / month).
void XCTransformCfgTo32::removeCalculatedIndexes() {
    // Plain files at the year and month levels are skipped; only matches inside a month folder are
    // deleted.
    for (const UpgradeEntry& year : listUpgradeFolder(m_dataFolder, L"*")) {
        if (!year.directory)
            continue;
        const std::wstring yearFolder = m_dataFolder + year.name + L"/";
        for (const UpgradeEntry& month : listUpgradeFolder(yearFolder, L"*")) {
            if (!month.directory)
                continue;
            const std::wstring monthFolder = yearFolder + month.name + L"/";
            for (const UpgradeEntry& file : listUpgradeFolder(monthFolder, L"R$CAL*.i*")) {
                if (!file.directory)
                    removeUpgradeFile(monthFolder + file.name);
            }
        }
    }
}

void XCTransformCfgTo32::convertReportsAndDiscriminators() {
    // A report listed under both patterns is merely processed twice, and the second pass finds
    // nothing left to replace.
    for (const wchar_t* pattern : {L"*.xrpt", L"*.XRPT"}) {
        for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, pattern))
            if (!entry.directory)
                m_reportFiles.push_back(m_cfgFolder + entry.name);
    }
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.XDCT"))
        if (!entry.directory)
            m_discriminatorFiles.push_back(m_cfgFolder + entry.name);

    for (const std::wstring& path : m_reportFiles) {
        XmlDocument report;
        if (!loadUpgradeDocument(report, path))
            continue;
        XmlNode* root = report.getRoot();
        // Only values at page/formule/value or formules/formule/value below the root are touched;
        // the same text elsewhere in the report stays.
        for (auto p = root->childrenBegin(); p != root->childrenEnd(); ++p) {
            if (!namedIn32(*p, L"page") && !namedIn32(*p, L"formules"))
                continue;
            for (auto f = (*p)->childrenBegin(); f != (*p)->childrenEnd(); ++f) {
                if (!namedIn32(*f, L"formule"))
                    continue;
                for (auto v = (*f)->childrenBegin(); v != (*f)->childrenEnd(); ++v) {
                    if (!namedIn32(*v, L"value"))
                        continue;
                    std::wstring text = fromXC((*v)->getText());
                    // The "@" is part of the match, so the extension changes only where a
                    // reference goes on behind it: "Line1.XDCT@3" becomes "Line1.xdct@3", while a
                    // bare "Line1.XDCT" is kept.
                    replaceAllIn32(text, L".XDCT@", L".xdct@");
                    (*v)->setText(text.c_str());
                }
            }
        }
        // The report is written back even when no value changed.
        report.save();
    }

    for (const std::wstring& path : m_discriminatorFiles) {
        // Five is the length of ".XDCT": "/cfg/Line1.XDCT" has 15 characters, the first 10 are
        // kept, and the result is "/cfg/Line1.xdct".
        const std::wstring renamed = path.substr(0, path.size() - 5) + L".xdct";
        // If the lower-case file exists already, it wins and the upper-case one stays beside it.
        renameWithoutOverwrite(path, renamed);
    }
}

#pragma once

#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

// Upgrade step to 3.2: drops the index files of the calculated-variable data
// files (they are rebuilt), and gives discriminator files and the references
// to them in report formulas their lower-case extension ".xdct".
class XCTransformCfgTo32 {
public:
    XCTransformCfgTo32();
    virtual ~XCTransformCfgTo32();

    // Folders end with "/"; the applications root is not used.
    void setPaths(const XCWString& cfgFolder, const XCWString& dataFolder, const XCWString& applicationsRoot);
    // Runs the step; 1.
    int transform();

private:
    void removeCalculatedIndexes();
    void convertReportsAndDiscriminators();

    std::wstring m_cfgFolder;
    std::wstring m_dataFolder;
    std::vector<std::wstring> m_reportFiles;
    std::vector<std::wstring> m_discriminatorFiles;
};

#pragma once

#include <map>
#include <string>

#include "foundation/text/XCStringT.h"

class XmlDocument;
class XmlNode;

// Upgrade step to 4.0. Users leave "security.xcfg" for a users document of
// their own ("users.xcfg", the file the users loader reads) and get unique
// names; discriminator, screen and report files take their 4.0 names and
// resource lists ("scadas.xcfg", "reports.xcfg"); the application document
// gains device groups for the virtual devices; parking sensors and client
// preferences change their fields; the data files of KAROL devices get
// their new names.
//
// Names read from the files become file names only when they stay inside
// their folder; a rename never overwrites another file.
class XCTransformCfgTo40 {
public:
    XCTransformCfgTo40();
    virtual ~XCTransformCfgTo40();

    // Folders end with "/"; the applications root is not used. The target
    // version is stamped into the users document, screens and reports.
    void setPaths(const XCWString& cfgFolder, const XCWString& dataFolder, const XCWString& applicationsRoot,
                  const XCWString& targetVersion);
    // Rewrites the files of the configuration folder and the application
    // document (the caller saves the document); 1. Nothing without a
    // configuration folder.
    int transform(XmlDocument& document);

    // The users and security files this step writes and reads.
    static const wchar_t* const kUsersFile;
    static const wchar_t* const kSecurityFile;

private:
    void renameDiscriminators();
    void convertUsers(XmlDocument& application);
    void convertStartScreens(XmlDocument& application);
    void convertParkingSensors(XmlDocument& application);
    void convertClientPreferences(XmlDocument& application);
    void addDeviceGroups(XmlDocument& application);
    void convertScreens();
    void convertReports();
    void renameKarolDataFiles(XmlDocument& application);

    std::wstring startScreenId(const std::wstring& name) const;
    std::wstring reportIdByName(const std::wstring& name) const;

    std::wstring m_cfgFolder;
    std::wstring m_dataFolder;
    std::wstring m_targetVersion;
};

/*
 * Runs the upgrade steps an application needs, then writes the current version into its document
 * and saves it. Each step is chosen by comparing its target with the version given to the
 * constructor, which stays the same during the run, so an old application passes through several
 * steps in code order. setPaths must come before transform, because the 4.04 and 4.19.0 steps do
 * nothing without a configuration folder.
 */
#include "engine/upgrade/XCTransformCfgToXX.h"

#include "engine/XCEngineSupport.h"
#include "engine/upgrade/UpgradeFiles.h"
#include "engine/upgrade/XCTransformCfgTo32.h"
#include "engine/upgrade/XCTransformCfgTo40.h"
#include "engine/upgrade/XCTransformCfgTo404.h"
#include "engine/upgrade/XCTransformCfgTo4_19_0.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/XCVersion.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

XCTransformCfgToXX::XCTransformCfgToXX(const XCWString& storedVersion, const XCWString& program)
    : m_storedVersion(storedVersion), m_program(program) {}

XCTransformCfgToXX::~XCTransformCfgToXX() = default;

void XCTransformCfgToXX::setPaths(const XCWString& cfgFolder, const XCWString& dataFolder,
                                  const XCWString& imagesFolder, const XCWString& applicationsRoot) {
    m_cfgFolder = cfgFolder;
    m_dataFolder = dataFolder;
    m_imagesFolder = imagesFolder;
    m_applicationsRoot = applicationsRoot;
}

bool XCTransformCfgToXX::storedVersionBelow(const wchar_t* target) const {
    try {
        XCVersion version;
        return version.isOlder(m_storedVersion.data(), target);
    } catch (...) {
        // A text that is not plain ASCII reads as no version at all.
        return true;
    }
}

bool XCTransformCfgToXX::storedVersionIsFour() const {
    try {
        XCVersion version;
        version.parse(m_storedVersion.data());
        return version.getMajor() == 4 && version.getMinor() == 0;
    } catch (...) {
        // An unreadable version already counts as below 4.0.0, so answering true here could run
        // the 4.0 step twice.
        return false;
    }
}

// Called from two places in transform, of which at most one applies: a 4.0 version is not below
// 4.0.0, and an older one is not 4.0.
void XCTransformCfgToXX::runTo40(XmlDocument& document) {
    XCTransformCfgTo40 step;
    step.setPaths(m_cfgFolder, m_dataFolder, m_applicationsRoot, XCWString(XCEngineSupport::kVersion));
    step.transform(document);
}

void XCTransformCfgToXX::transform(XmlDocument& document) {
    logMessage(LogNotice, L"Upgrading the application from version '%ls' to %ls", m_storedVersion.data(),
               XCEngineSupport::kVersion);
    // Versions compare field by field ("4.5" is below "4.19"); a missing
    // revision counts as 0, and an empty or other text is below every step.
    if (storedVersionBelow(L"3.2.0")) {
        XCTransformCfgTo32 step;
        step.setPaths(m_cfgFolder, m_dataFolder, m_applicationsRoot);
        step.transform();
    }
    if (storedVersionBelow(L"4.0.0"))
        runTo40(document);
    // A 4.0 application of the parking product goes through the 4.0 step
    // once more.
    if (storedVersionIsFour() && (m_program.equals(L"Zelpark Scada") || m_program.equals(L"Zelpark")))
        runTo40(document);
    // A stored "4.5" skips this step (5 is above 4) but still takes the next one (5 is below 19);
    // a stored "4.0" takes both.
    if (storedVersionBelow(L"4.04.0")) {
        XCTransformCfgTo404 step;
        step.setPath(m_cfgFolder);
        step.transform(document);
    }
    if (storedVersionBelow(L"4.19.0")) {
        XCTransformCfgTo4_19_0 step;
        step.setPath(m_cfgFolder);
        step.transform(document);
    }

    XmlNode* root = document.getRoot();
    if (root == nullptr) {
        document.save();
        return;
    }
    XmlNode* information = root->findNode(L"information");
    if (information == nullptr)
        information = root->addChild(L"information");
    // Stamped after the last step, so the saved document carries the new version together with the
    // steps' changes. migrateConfig reads it back from disk to tell whether the upgrade was saved.
    setOwnChild(*information, L"version", XCEngineSupport::kVersion);
    if (childTextOf(*information, L"program").empty())
        setOwnChild(*information, L"program", L"Telvaro");
    if (!document.save())
        logMessage(LogErr, L"The upgraded application document could not be saved!");
}

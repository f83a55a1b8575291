#pragma once

#include <set>
#include <string>

#include "http/server/XCProcessHttpRequest.h"

class XCDriver;
class XmlNode;

// GET services/reports/: the tree of reports a viewer may open and the list
// of report files for the editor (information.xml), and a report's layout
// (reportLayout.xml): the stored file for the editor, or the layout a remote
// engine gives for one of its reports. Reports live in the configuration
// folder: the tree in "reports.xcfg", each report in a file named by its id,
// ".", its name and ".xrpt".
//
// The tree shows only the reports the user has the report right of, and the
// remote engines the user has that right of; a remote layout needs the same
// right. A local report has no layout here: its request is answered 404.
// Report ids become part of file patterns, so an id holding "/" or a
// pattern character ("*", "?", "[") names no report.
class XCProcessHttpRequestGetReports : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerReportsInformation();
    int answerReportLayout();

    // Removes the reports of the element's "resources" that the right does
    // not grant and, recursively, the nodes of its "nodes" that are left
    // without a report; an emptied "nodes" is removed, an emptied
    // "resources" stays. True when a node or a report remains.
    bool pruneReportsTree(XmlNode* element);
    void writeReportsTreeLeaves(const XmlNode* element);
    void writeReportVirtualInfo(const XCWString& reportId);
    // The remote engines' trees of the drivers in [begin, end) the right
    // grants; the image ids written are remembered in images.
    template <typename Iterator>
    void writeRemoteTrees(Iterator begin, Iterator end, std::set<std::string>& images);

private:
    int answerEditorListing();
    int answerViewerTree();
    void writeRemoteTree(XCDriver* driver, std::set<std::string>& images);
};

template <typename Iterator>
void XCProcessHttpRequestGetReports::writeRemoteTrees(Iterator begin, Iterator end,
                                                      std::set<std::string>& images) {
    for (Iterator it = begin; it != end; ++it)
        writeRemoteTree(*it, images);
}

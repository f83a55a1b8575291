#pragma once

#include <string>

#include "http/edit/XCProcessHttpRequestPut.h"

class XCHttpServiceMap;
class XCHttpTaskProgress;
class XmlNode;
struct LockedRequestRow;
struct LockedServiceTable;

// PUT services/<lock id>/<service>/<request> while the editing lock is held:
// the editor's export stages its documents here. Nothing reaches the
// running configuration: copies of the bodies and small instruction
// documents (".xsyn") go into the staging folders, which the import takes
// over and the release of the lock deletes.
//
// One class serves every locked service; the service's table of request
// rows (LockedWriteTables) names, per request, the procedure and its
// constants. Every request checks the editing right, answers a multipart
// progress stream with status 200 and ends it with either the answer root
// holding "isValid" T or the error part. The error part is given for a
// body that does not parse, a wrong root, a name or folder text that would
// leave its folder, and a staged file that could not be written: the
// editor is never told that something was staged when it was not.
class XCProcessHttpRequestPutLocked : public XCProcessHttpRequestPut {
public:
    explicit XCProcessHttpRequestPutLocked(const LockedServiceTable& service);

    // Adds a factory for every locked service to the map's locked table.
    static void registerServices(XCHttpServiceMap& services);

    int process() override;

private:
    int runRequest(const LockedRequestRow& row);

    // The procedures; each returns whether the answer is the success root
    // (false: the error part). percent/step texts go to the progress.
    bool stageSection(const LockedRequestRow& row, const XmlDocument& body);
    bool stageSingleItem(const LockedRequestRow& row, const XmlDocument& body);
    bool stageTree(const LockedRequestRow& row, const XmlDocument& body);
    bool stageConvertedItems(const LockedRequestRow& row, const XmlDocument& body,
                             XCHttpTaskProgress& progress);
    bool stageImageData(const LockedRequestRow& row, const XmlDocument& body, XCHttpTaskProgress& progress);
    // Revision checks fill the answer document themselves.
    bool checkRevisions(const LockedRequestRow& row, const XmlDocument& body, XCHttpTaskProgress& progress,
                        XmlDocument& answer);
    bool checkImageRevisions(const LockedRequestRow& row, const XmlDocument& body,
                             XCHttpTaskProgress& progress, XmlDocument& answer);

    const LockedServiceTable& m_service;
};

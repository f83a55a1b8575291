#pragma once

#include <string>

#include "http/server/XCProcessHttpRequest.h"

// GET services/files/: the editor downloads single files of the
// application's configuration folder ("cfg/" + path) and data folder
// ("data/" + path), and lists a folder's tree ("cfg/" or "data/" + folder +
// "info.xml"). Only the editing right reaches them.
//
// A path never leaves its folder: an absolute path, a ".." step (also when
// it came percent-encoded) or a symbolic link whose target lies outside the
// folder is answered like a missing file, 404. File names are taken as the
// UTF-8 bytes the request carries.
class XCProcessHttpRequestGetFiles : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    // The file's bytes with their length; 404 when it cannot be read. With
    // maskSecrets (the configuration folder) its stored passwords and access
    // codes are given only as set (maskSecretsInXmlText).
    int answerFile(const std::string& folderHostPath, const std::string& relative, bool maskSecrets);
    // "main" with the folder's tree: its sub-folders ("directory" holding
    // "name" and the sub-folder's own tree), then its files ("file"), each
    // sorted by name; an empty "main" for a missing folder.
    int answerFolderTree(const std::string& folderHostPath, const std::string& relative);

    // The path below the folder when it stays inside it: not absolute, no
    // ".." step, no control character. False otherwise.
    static bool isInsidePath(const std::string& relative);

private:
    // The path after "files/" as the request sent it (decoded, its query
    // cut off).
    std::string requestedPath() const;
    void writeTree(const std::string& hostFolder, int depth);
};

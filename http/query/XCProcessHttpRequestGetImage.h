#pragma once

#include "http/server/XCProcessHttpRequest.h"

class XmlNode;

// GET services/images/: the application's image library for the editor.
// Every answer is a progress stream (multipart) whose last part holds the
// result: the tree of image descriptions with their previews (get.xml),
// single images by name (getImage.xml) or the folder's image-group file
// (getImagesTree.xml). An image is three files of one name in the images
// folder or a sub-folder: ".ximg" (its description, whose root holds "id"),
// ".img" (the image data as text) and ".limg" (the preview as text).
//
// Names from a request stay inside the images folder: a name that is
// absolute or has a ".." step counts as missing.
class XCProcessHttpRequestGetImage : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int sendImageGroups();
    int sendImages();
    int sendImagesTree();

    // Appends an "image" element per description found in the folder (a
    // system path ending with "/"; relative is its path below the images
    // folder, empty for the images folder itself) and, recursively, in its
    // sub-folders, in the order the folder lists them.
    void addFolderImages(XmlNode* images, const XCWString& imagesFolder, const XCWString& relative);
};

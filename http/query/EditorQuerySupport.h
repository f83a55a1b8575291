#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCGuid;
class XCHttpTaskProgress;
class XCProcessHttpRequest;
class XmlNode;

// What the editor's read services share: the engine's folders and change
// stamps as the installed XCHttpServiceHooks give them, the common answer
// head, and the test that keeps names taken from a request inside their
// folder and out of file patterns.

// The configuration, data, images and temporary folders (system paths
// ending with "/"); empty without an engine.
XCWString editorCfgPath();
XCWString editorDataPath();
XCWString editorImagesPath();
XCWString editorTempPath();

// The change stamp of a resource kind; the null GUID without one.
XCGuid editorResourceGuid(int kind);
// "id" and "idEngine", both the change stamp of the resource kind.
void writeEditorGuidPair(XCProcessHttpRequest& request, int kind);

// Status 200 with deflate when the client accepts it, else chunked; with
// noCache also the no-cache lines.
bool writeEditorOkHeader(XCProcessHttpRequest& request, bool noCache);
// A status without a body; the result of finish.
int answerEditorStatus(XCProcessHttpRequest& request, int status);

// True when a text taken from a request may become one part of a file
// name or of a search pattern in a folder: not empty, no "/", no control
// character or NUL, and none of the pattern characters "*", "?" and "[", so
// that it names only itself and never reaches another folder.
bool isPlainNamePart(const XCWString& text);

// Sorts ascending without regard to case (both lower-cased, then
// compared).
void sortNoCase(std::vector<XCWString>& texts);

// The end of a progress answer: stops the publisher, then writes the last
// part with the result (the XML declaration and the element) and the
// closing boundary. With announceLength the part's Content-Length is the
// exact number of bytes that follow; without, none is announced. A null
// result writes no part. The result of finish.
int endEditorProgressAnswer(XCProcessHttpRequest& request, XCHttpTaskProgress& progress,
                            const XmlNode* result, bool announceLength);

// The language text of a text id, for the title of a progress answer.
XCWString editorLanguageText(int textId);

// A whole file (a system path) as text, decoded from UTF-8; false when it
// cannot be read.
bool readEditorTextFile(const XCWString& path, XCWString& out);

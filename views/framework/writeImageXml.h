#pragma once

class XCHttpResponse;
class XCViewSink;
class XmlNode;

// The image element of layouts and picture widgets: "imageId" when an id is
// given, else "image64" with the file loaded as Base64 through the engine's
// image loader; then the alignment words (when not empty) and the two
// "T"/"F" flags. False, with nothing written, when there is neither an id
// nor a file that loads.
bool describeImage(XCViewSink& sink, const wchar_t* imageId, const wchar_t* fileName, int horizontalAlign,
                   int verticalAlign, bool maintainAspectRatio, bool maintainRealSize,
                   const wchar_t* elementName);
bool writeImageXml(XmlNode* parent, const wchar_t* imageId, const wchar_t* fileName, int horizontalAlign,
                   int verticalAlign, bool maintainAspectRatio, bool maintainRealSize,
                   const wchar_t* elementName);
bool writeImageText(XCHttpResponse& stream, const wchar_t* imageId, const wchar_t* fileName,
                    int horizontalAlign, int verticalAlign, bool maintainAspectRatio, bool maintainRealSize,
                    const char* elementName);

// "<name>" text "</name>", the UTF-8 text escaped.
void writeTextElement(XCHttpResponse& stream, const char* name, const char* text);
// The same for a wide text.
void writeTextElementW(XCHttpResponse& stream, const char* name, const wchar_t* text);

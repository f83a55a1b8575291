#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XCHttpRequestHeader;
class XCHttpResponse;
class XmlDocument;

// What the devices services answer for the requests that reach a model's
// builders through the callback table: each function sets up the layout
// metrics, calls through the driver's entry and gives the HTTP status the
// service sends. The services parse the request and send the answer; the
// decisions live here.

// The request's "cxDpi", "cyDpi" and "fontHeight" texts (null or empty: 76,
// 76 and 10) as set-up metrics. 0 when a text is not a plain decimal number
// or a value is 0: the service answers 400.
int setupRequestMetrics(XCDriverLayoutMetrics& metrics, const wchar_t* cxDpi, const wchar_t* cyDpi,
                        const wchar_t* fontHeight);

// "varsViewer": 400 when the metrics are not valid; the streaming view
// first (when a response is given), and when it wrote the answer 200 with
// streamed set; else the view document: 200 with out filled, 503 for a
// mirrored device's view that comes once its building answers, or 404. When
// the streaming view wrote its head but did not end the answer whole
// (its finish failed or said the connection ends, or it failed), streamed
// is set and the result is 0: the answer is over and the connection must
// close.
int answerViewRequest(XCDriver* driver, XmlDocument& out, XCHttpResponse* response,
                      const XCHttpRequestHeader* head, const XCWString& type, const wchar_t* cxDpi,
                      const wchar_t* cyDpi, const wchar_t* fontHeight, const XCWString& id,
                      const XmlDocument& params, bool& streamed);

// "varsSelection": 400 for bad metrics, 200 with out filled, or 404.
int answerVarsSelectionRequest(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const wchar_t* cxDpi, const wchar_t* cyDpi, const wchar_t* fontHeight,
                               const wchar_t* id);

// "readSetup": 400 for bad metrics; 200 with the text in out; 503 when the
// model answered without text; 501 when the type has no set-up page.
int answerReadSetupRequest(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const wchar_t* cxDpi, const wchar_t* cyDpi, const wchar_t* fontHeight,
                           const XCWString& id);

// "readFilter": as readSetup.
int answerReadFilterRequest(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                            const wchar_t* cxDpi, const wchar_t* cyDpi, const wchar_t* fontHeight);

// The set-up PUT: 204 when the model applied it (the service then marks the
// driver changed), else 400.
int answerWriteSetupRequest(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id);

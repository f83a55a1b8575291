/*
 * Answers device page requests by turning the result of a DriverTable call-through into an HTTP
 * status. The view, selection, set-up page and filter page requests first build layout metrics
 * from the request's texts and give 400 when these are refused; applying a posted set-up needs no
 * metrics. The content is left in the caller's out object, except for a streamed view, which has
 * already gone into the response.
 */
#include "views/framework/DriverViewRequests.h"

#include <climits>
#include <cwchar>

#include "foundation/xml/XmlDocument.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// A plain decimal integer (an optional minus sign and digits, at most
// INT_MAX in magnitude); an empty or null text gives the default. Anything
// else gives 0, which no metrics accept.
int viewRequestNumber(const wchar_t* text, int defaultValue) {
    if (!text || !*text)
        return defaultValue;
    const wchar_t* p = text;
    bool negative = false;
    if (*p == L'-') {
        negative = true;
        ++p;
    }
    // A minus sign alone has no digits and counts as malformed.
    if (!*p)
        return 0;
    long long value = 0;
    for (; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return 0;
        value = value * 10 + (*p - L'0');
        // Tested after each digit, so value never grows far enough to overflow long long, however
        // long the text is. "2147483648" gives 0, "-12" gives -12 and "12a" gives 0.
        if (value > INT_MAX)
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

int setupRequestMetrics(XCDriverLayoutMetrics& metrics, const wchar_t* cxDpi, const wchar_t* cyDpi,
                        const wchar_t* fontHeight) {
    return metrics.setupDefault(viewRequestNumber(cxDpi, 76), viewRequestNumber(cyDpi, 76),
                                viewRequestNumber(fontHeight, 10));
}

int answerViewRequest(XCDriver* driver, XmlDocument& out, XCHttpResponse* response,
                      const XCHttpRequestHeader* head, const XCWString& type, const wchar_t* cxDpi,
                      const wchar_t* cyDpi, const wchar_t* fontHeight, const XCWString& id,
                      const XmlDocument& params, bool& streamed) {
    streamed = false;
    XCDriverLayoutMetrics metrics;
    // The metrics are a local object whose address goes to the callback, so a callback may use the
    // pointer only until it returns.
    if (!setupRequestMetrics(metrics, cxDpi, cyDpi, fontHeight))
        return 400;
    if (response && head) {
        const int written = callViewStreamCallback(*response, *head, driver, type, &metrics, id, params);
        // Tests for more than 0, not for non-zero, because the failure codes are negative and
        // would otherwise pass as success.
        if (written > 0) {
            streamed = true;
            return 200;
        }
        // Once the streaming view has written its head the answer is its
        // own: a stream that broke off is never followed by a second answer
        // on the same connection.
        if (response->hasHeader()) {
            streamed = true;
            return 0;
        }
        // A failed stream ends the request here. Other results without a header, such as 0 for an
        // empty slot, go on to the document view.
        if (written == kViewCallbackFailed)
            return 500;
    }
    const int built = callViewCallback(driver, out, type, &metrics, id, params);
    // Both negative codes have to be sorted out before the last line, where -1 or -2 would count
    // as true and give 200.
    if (built == kViewCallbackFailed)
        return 500;
    if (built == kViewCallbackAwaited)
        return 503;
    return built ? 200 : 404;
}

int answerVarsSelectionRequest(XCDriver* driver, XmlDocument& out, const SelectionTypeSet& selection,
                               const wchar_t* cxDpi, const wchar_t* cyDpi, const wchar_t* fontHeight,
                               const wchar_t* id) {
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, cxDpi, cyDpi, fontHeight))
        return 400;
    const int built = callVarsSelectionCallback(driver, out, selection, &metrics, id ? id : L"");
    if (built == kViewCallbackFailed)
        return 500;
    return built ? 200 : 404;
}

int answerReadSetupRequest(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const wchar_t* cxDpi, const wchar_t* cyDpi, const wchar_t* fontHeight,
                           const XCWString& id) {
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, cxDpi, cyDpi, fontHeight))
        return 400;
    // Emptied first, so that the isEmpty test below judges only what the callback wrote.
    out = XCString();
    // 501 covers a null driver, an empty slot and a callback that returned 0; a callback that
    // reports success but leaves no text gives 503.
    if (!callReadSetupCallback(driver, params, out, &metrics, id))
        return 501;
    return out.isEmpty() ? 503 : 200;
}

int answerReadFilterRequest(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                            const wchar_t* cxDpi, const wchar_t* cyDpi, const wchar_t* fontHeight) {
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, cxDpi, cyDpi, fontHeight))
        return 400;
    out = XCString();
    if (!callReadFilterCallback(driver, params, out, &metrics))
        return 501;
    return out.isEmpty() ? 503 : 200;
}

int answerWriteSetupRequest(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString& id) {
    // Success is 204 because there is no content to send back. A null driver or a type without
    // this callback gives 400, the same as a set-up the callback turned down.
    return callWriteSetupCallback(driver, params, posted, id) ? 204 : 400;
}

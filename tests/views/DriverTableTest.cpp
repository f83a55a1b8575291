/*
 * Checks the table that maps a driver type's code to its view callbacks, and the answer functions
 * that turn a callback's result into an HTTP status. Small builders with fixed behaviour are
 * registered under the code of a known type, a driver of that type is handed to an answer
 * function, and the status, the text and the log are compared. A builder signals its outcome by
 * returning 1 or 0 or by throwing, and the tests pin what each becomes, for instance 200, 404 or
 * 500. The table and the call counters are global, so the fixture empties them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "model/tables/XCDriverVars.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/DriverTable.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/ViewTestSupport.h"

namespace {

// A driver whose type name the test chooses.
class TableTestDriver : public XCDriver {
public:
    // The type text is kept as a bare pointer, not copied, so it must outlive the driver. The
    // tests pass string literals, which do.
    TableTestDriver(const wchar_t* type, const wchar_t* name)
        : XCDriver(new XCDriverVars(), KIND_ORDINARY), m_type(type) {
        setName(name);
    }
    const wchar_t* getType() const override { return m_type; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

private:
    const wchar_t* m_type;
};

// Counted by tableView and tableStream alone; the other builders leave it as it is. Together with
// the name of the last caller it shows which of the two ran, and in what order.
int g_tableCalls = 0;
std::string g_tableLastCall;

// Writes the font height it was given into the document, so a test can see that the request's size
// text arrived in the metrics. It reads metrics unconditionally, so the caller has to supply them
// even for a request that names no sizes.
int tableView(XCDriver*, XmlDocument& out, const XCWString& type, const XCDriverLayoutMetrics* metrics,
              const XCWString&, const XmlDocument&) {
    ++g_tableCalls;
    g_tableLastCall = "view";
    XmlNode* root = out.createRoot(L"varsViewer");
    root->setChildInt(L"fontHeight", metrics->fontHeight);
    // The root already exists here, so the 404 expected for "EMPTY" has to come from the 0
    // returned and not from an empty document.
    return type.equals(L"EMPTY") ? 0 : 1;
}

// Has three outcomes, chosen by the view type: "STREAM" writes a body and returns 1, "BROKEN"
// sends a head and then returns 0, and any other type returns 0 with nothing written.
int tableStream(XCHttpResponse& response, const XCHttpRequestHeader&, XCDriver*, const XCWString& type,
                const XCDriverLayoutMetrics*, const XCWString&, const XmlDocument&) {
    ++g_tableCalls;
    g_tableLastCall = "stream";
    if (type.equals(L"BROKEN")) {
        // The head went out, the rest did not.
        response.writeHeader(200, XCHttpResponse::FlagChunked);
        return 0;
    }
    // Returns the same 0 as the broken stream above, but with the response untouched, which is
    // what still lets the document view answer the request.
    if (!type.equals(L"STREAM"))
        return 0;
    response.writeText("<varsViewer/>");
    return 1;
}

// Assigns rather than appends, so whatever the caller left in the text is gone. An empty parameter
// list gives the short form.
int tableReadSetupWithText(XCDriver*, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics*, const XCWString&) {
    out = params.empty() ? "<readSetup/>" : "<readSetup><p/></readSetup>";
    return 1;
}

// Reports success yet leaves the text alone. The 503 expected for this holds only if the caller's
// earlier text is not mistaken for the builder's.
int tableReadSetupWithoutText(XCDriver*, const std::vector<XCWString>&, XCString&,
                              const XCDriverLayoutMetrics*, const XCWString&) {
    return 1;
}

// Refuses an empty parameter list, which lets one registered callback produce both the 204 and the
// 400 answer.
int tableWriteSetup(XCDriver*, const std::vector<XCWString>& params, XmlDocument&, const XCWString&) {
    return params.empty() ? 0 : 1;
}

// Accepts a selection that has bit 0 set: SelectionTypeSet(1, 0) has it, while SelectionTypeSet(4,
// 0) holds bit 2 alone and gets 0.
int tableSelection(XCDriver*, XmlDocument& out, const SelectionTypeSet& selection,
                   const XCDriverLayoutMetrics*, const wchar_t*) {
    if (!selection.test(0))
        return 0;
    out.createRoot(L"varsSelection");
    return 1;
}

// Builders that fail: with a CoreException, with a standard exception.
int tableViewThrowing(XCDriver*, XmlDocument& out, const XCWString& type, const XCDriverLayoutMetrics*,
                      const XCWString&, const XmlDocument&) {
    // The document is begun before the throw, so the failure leaves a half-built one behind and
    // the answer must still be 500.
    out.createRoot(L"varsViewer");
    if (type.equals(L"STD"))
        throw std::runtime_error("bad table");
    throw Domain::CoreExceptionNS::CoreException(3, "File 'x.json' is missing!");
}

int tableSelectionThrowing(XCDriver*, XmlDocument&, const SelectionTypeSet&, const XCDriverLayoutMetrics*,
                           const wchar_t*) {
    // Carries a code but no message, so the log check further down stops right after "(code 0): ".
    throw Domain::CoreExceptionNS::CoreException(0);
}

// Appends, because the caller passes a text that already holds its own state, which must stay in
// front.
int tableState(XCDriver*, XCString& out) {
    out += "<state/>";
    return 1;
}

class DriverTableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clearDriverTable();
        g_tableCalls = 0;
        g_tableLastCall.clear();
        // The tests use this code directly as an index into driverTable, so they depend on "BABA"
        // being a known type whose code is within the table.
        babaCode = driverTypeIndex(XCString("BABA"));
    }
    void TearDown() override {
        clearDriverTable();
        // Some tests switch the log to the console; this turns it off again so that later tests do
        // not inherit that.
        initLogSystem(L"NONE", L"", nullptr);
    }

    unsigned babaCode = 0;
    XmlDocument params;
    std::vector<XCWString> noParams;
};

} // namespace

// Probes the limit from both sides: 250 is the last code accepted and 251 the first refused. A
// refused registration returns 0 and must not disturb any entry.
TEST_F(DriverTableFixture, SettersTakeCodesUpTo250) {
    EXPECT_EQ(1, registerViewCallback(250, tableView));
    EXPECT_EQ(tableView, driverTable[250].view);
    DriverTableEntry before[kDriverTableSize];
    // A snapshot of the whole table, compared after the refused calls, would also reveal a write
    // that landed in some other entry.
    std::copy(driverTable, driverTable + kDriverTableSize, before);
    EXPECT_EQ(0, registerViewCallback(251, tableView));
    EXPECT_EQ(0, registerReadSetupCallback(251, tableReadSetupWithText));
    // The largest unsigned value is what -1 becomes when converted, so a negative code must be
    // refused like one that is just too large.
    EXPECT_EQ(0, registerViewStreamCallback(0xFFFFFFFFu, tableStream));
    EXPECT_EQ(0, std::memcmp(before, driverTable, sizeof before));

    // Every setter fills its own slot; a later registration replaces.
    EXPECT_EQ(1, registerViewStreamCallback(7, tableStream));
    EXPECT_EQ(1, registerVarsSelectionCallback(7, tableSelection));
    EXPECT_EQ(1, registerDeviceStateCallback(7, tableState));
    EXPECT_EQ(1, registerReadSetupCallback(7, tableReadSetupWithText));
    EXPECT_EQ(1, registerReadSetupCallback(7, tableReadSetupWithoutText));
    EXPECT_EQ(1, registerWriteSetupCallback(7, tableWriteSetup));
    // A null callback is a valid registration and returns 1; it leaves the slot empty.
    EXPECT_EQ(1, registerModelCheckCallback(7, nullptr));
    EXPECT_EQ(1, registerReadFilterCallback(7, nullptr));
    EXPECT_EQ(tableReadSetupWithoutText, driverTable[7].readSetup);
    // The view slot of entry 7 was never set, so it must still be null after its neighbours were
    // filled.
    EXPECT_EQ(nullptr, driverTable[7].view);
    clearDriverTable();
    EXPECT_EQ(nullptr, driverTable[250].view);
    EXPECT_EQ(nullptr, driverTable[7].readSetup);
}

TEST_F(DriverTableFixture, UnknownTypeLogsBothLinesAndAnswers404) {
    registerViewCallback(0, tableView); // entry 0 is the fallback: never used for a known name
    clearDriverTable();
    TableTestDriver driver(L"NOSUCHTYPE", L"PM9");
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    ::testing::internal::CaptureStderr();
    XmlDocument out;
    // Starts as true so that the check below proves the call itself sets it to false.
    bool streamed = true;
    const int status = answerViewRequest(&driver, out, nullptr, nullptr, XCWString(L""), nullptr, nullptr,
                                         nullptr, XCWString(L"PM9"), params, streamed);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(404, status);
    EXPECT_FALSE(streamed);
    EXPECT_NE(std::string::npos,
              log.find("Driver 'NOSUCHTYPE' not found! Not supported in this code release!"));
    EXPECT_NE(std::string::npos, log.find("No entry in 'driverTable' for driver 'PM9'!"));
    EXPECT_EQ(0, g_tableCalls);
}

TEST_F(DriverTableFixture, ReadSetupAnswers) {
    TableTestDriver driver(L"BABA", L"PM1");
    XCString text;
    const XCWString id(L"PM1");
    struct Case {
        ReadSetupCallback callback;
        const wchar_t* cxDpi;
        int status;
    };
    // The rows separate the causes: no callback gives 501, a callback that writes no text gives
    // 503, and a resolution that is zero, has trailing characters or has no digits gives 400
    // although the callback would succeed.
    const Case cases[] = {
        {nullptr, L"76", 501},
        {tableReadSetupWithoutText, nullptr, 503},
        {tableReadSetupWithText, L"96", 200},
        {tableReadSetupWithText, L"0", 400},
        {tableReadSetupWithText, L"7x", 400},
        {tableReadSetupWithText, L"-", 400},
    };
    for (const Case& c : cases) {
        // Registering replaces the previous row's callback, and the null in the first row keeps
        // the slot empty.
        registerReadSetupCallback(babaCode, c.callback);
        text = "stale";
        EXPECT_EQ(c.status, answerReadSetupRequest(&driver, noParams, text, c.cxDpi, nullptr, L"", id))
            << (c.cxDpi ? std::string(c.cxDpi, c.cxDpi + wcslen(c.cxDpi)) : "default");
        if (c.status == 200) {
            EXPECT_EQ("<readSetup/>", std::string(text.data()));
        }
    }
    // A model without a filter page.
    EXPECT_EQ(501, answerReadFilterRequest(&driver, noParams, text, nullptr, nullptr, nullptr));
    // The filter callback takes one parameter fewer than the set-up callback, so the lambda
    // supplies an empty string for the last one.
    registerReadFilterCallback(babaCode, [](XCDriver* d, const std::vector<XCWString>& p, XCString& out,
                                            const XCDriverLayoutMetrics* m) {
        return tableReadSetupWithText(d, p, out, m, XCWString());
    });
    EXPECT_EQ(200, answerReadFilterRequest(&driver, noParams, text, nullptr, nullptr, nullptr));
}

TEST_F(DriverTableFixture, StreamingViewFirstThenDocument) {
    TableTestDriver driver(L"BABA", L"PM1");
    registerViewCallback(babaCode, tableView);
    registerViewStreamCallback(babaCode, tableStream);
    XCHttpRequestHeader head;
    const XCWString id(L"PM1");
    struct Case {
        const wchar_t* type;
        bool withResponse;
        int status;
        bool streamed;
        int calls;
        const char* last;
    };
    // For "TEXT" with a response, the stream builder declines and the view builder follows, hence
    // 2 calls with "view" last. For "STREAM" without a response there is nothing to stream into,
    // so the view builder is called at once and the count is 1.
    const Case cases[] = {
        {L"STREAM", true, 200, true, 1, "stream"},
        {L"TEXT", true, 200, false, 2, "view"},
        {L"STREAM", false, 200, false, 1, "view"},
        {L"EMPTY", true, 404, false, 2, "view"},
        // A stream that broke off after its head: no second answer, the
        // connection ends (0).
        {L"BROKEN", true, 0, true, 1, "stream"},
    };
    for (const Case& c : cases) {
        // The expected counts are per row, so the counter has to restart here; SetUp resets it
        // just once per test.
        g_tableCalls = 0;
        ViewCapturedResponse response;
        XmlDocument out;
        bool streamed = false;
        EXPECT_EQ(c.status, answerViewRequest(&driver, out, c.withResponse ? &response : nullptr, &head,
                                              XCWString(c.type), L"76", L"76", L"12", id, params, streamed));
        EXPECT_EQ(c.streamed, streamed);
        EXPECT_EQ(c.calls, g_tableCalls);
        EXPECT_EQ(c.last, g_tableLastCall);
        // The broken stream is marked as streamed but has status 0, so it matches neither branch
        // and its body is not compared.
        if (c.streamed && c.status == 200)
            EXPECT_EQ("<varsViewer/>", response.body);
        else if (c.status == 200) {
            // The "12" passed as the last size text must come back as 12. The default of 0 makes a
            // missing value fail.
            EXPECT_EQ(12, out.getRoot()->getChildInt(L"fontHeight", 0));
        }
    }
}

TEST_F(DriverTableFixture, SelectionStateAndWriteSetup) {
    TableTestDriver driver(L"BABA", L"PM1");
    XmlDocument out;
    EXPECT_EQ(404, answerVarsSelectionRequest(&driver, out, SelectionTypeSet(1, 0), nullptr, nullptr, nullptr,
                                              L"PM1"));
    registerVarsSelectionCallback(babaCode, tableSelection);
    EXPECT_EQ(200, answerVarsSelectionRequest(&driver, out, SelectionTypeSet(1, 0), nullptr, nullptr, nullptr,
                                              L"PM1"));
    EXPECT_EQ(404, answerVarsSelectionRequest(&driver, out, SelectionTypeSet(4, 0), nullptr, nullptr, nullptr,
                                              L"PM1"));
    // The callback would accept this selection, so the 400 comes from the "0" given as a size.
    EXPECT_EQ(400,
              answerVarsSelectionRequest(&driver, out, SelectionTypeSet(1, 0), L"76", L"0", nullptr, L"PM1"));

    XCString state("<own/>");
    // Without a callback the result is 0 and the text stays "<own/>", as the exact comparison
    // after the second call confirms.
    EXPECT_EQ(0, callDeviceStateCallback(&driver, state));
    registerDeviceStateCallback(babaCode, tableState);
    EXPECT_EQ(1, callDeviceStateCallback(&driver, state));
    EXPECT_EQ("<own/><state/>", std::string(state.data()));

    XmlDocument posted;
    const std::vector<XCWString> someParams{XCWString(L"ch=1")};
    // A missing write callback answers 400, unlike a missing read callback, which answers 501.
    EXPECT_EQ(400, answerWriteSetupRequest(&driver, someParams, posted, XCWString(L"PM1")));
    registerWriteSetupCallback(babaCode, tableWriteSetup);
    EXPECT_EQ(204, answerWriteSetupRequest(&driver, someParams, posted, XCWString(L"PM1")));
    EXPECT_EQ(400, answerWriteSetupRequest(&driver, noParams, posted, XCWString(L"PM1")));
}

TEST_F(DriverTableFixture, RegistryHoldsTheTypesEntry) {
    const int code = static_cast<int>(babaCode);
    registerViewCallback(babaCode, tableView);
    // The registry keeps the address of the table entry, not a copy, so a callback registered in
    // that entry later is seen through the registry too.
    ASSERT_TRUE(installDriverTypeViews(code, &driverTable[babaCode]));
    const DriverTypeRegistration* registration = modelRegistry().byCode(code);
    ASSERT_NE(nullptr, registration);
    ASSERT_EQ(&driverTable[babaCode], registration->viewCallbacks);
    EXPECT_EQ(tableView, registration->viewCallbacks->view);
    EXPECT_FALSE(installDriverTypeViews(9999, &driverTable[1])); // a code without a type
    // Null is accepted and detaches the entry, so the registry does not carry this test's pointer
    // into later ones.
    EXPECT_TRUE(installDriverTypeViews(code, nullptr));
}

// A failure raised inside a builder answers 500 with a log line naming the
// device; the table and the next request are unaffected.
TEST_F(DriverTableFixture, BuilderFailureAnswers500AndIsLogged) {
    TableTestDriver driver(L"BABA", L"PM7");
    ASSERT_EQ(1, registerViewCallback(babaCode, tableViewThrowing));
    ASSERT_EQ(1, registerVarsSelectionCallback(babaCode, tableSelectionThrowing));
    struct Case {
        const wchar_t* type;
        const char* logged;
    };
    const Case cases[] = {
        {L"TEXT", "The view of device 'PM7' failed (code 3): File 'x.json' is missing!"},
        {L"STD", "The view of device 'PM7' failed: bad table"},
    };
    initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        XmlDocument out;
        // Preset to true again, to prove that a failing builder still leaves the request marked as
        // not streamed.
        bool streamed = true;
        const int status = answerViewRequest(&driver, out, nullptr, nullptr, XCWString(c.type), nullptr,
                                             nullptr, nullptr, XCWString(L"PM7"), params, streamed);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(500, status);
        EXPECT_FALSE(streamed);
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
    }
    ::testing::internal::CaptureStderr();
    XmlDocument selection;
    EXPECT_EQ(500, answerVarsSelectionRequest(&driver, selection, SelectionTypeSet(1u, 0u), nullptr, nullptr,
                                              nullptr, L"PM7"));
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find(
                                     "The variable selection of device 'PM7' failed (code 0): "));
    // The next request is answered as usual.
    ASSERT_EQ(1, registerViewCallback(babaCode, tableView));
    XmlDocument out;
    bool streamed = false;
    EXPECT_EQ(200, answerViewRequest(&driver, out, nullptr, nullptr, XCWString(L"TEXT"), nullptr, nullptr,
                                     nullptr, XCWString(L"PM7"), params, streamed));
}

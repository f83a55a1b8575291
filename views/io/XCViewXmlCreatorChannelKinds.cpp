/*
 * Builds the text and analog pages of three device models from one set of steps, steered by a
 * table per model. The device's variables are read once into records, grouped by the model's
 * classify function: group 0 is the master, higher numbers are sensors or extension modules. Each
 * group's records are then sorted into kinds by their code, every kind becomes a column of rows in
 * a box, and the boxes are placed on a page by the model's layout tables. Pages become the sheets
 * of a tab, which stands under the status row in the final document. Page building fills the
 * groups itself, so the document methods can be called in either order.
 */
#include "views/io/XCViewXmlCreatorChannelKinds.h"

#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlEscape.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSUnits.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCViewXmlCreatorChannelKinds ChannelKinds;

const int kChannelGap = kSizeSymbol0;

// The first n characters of the code (all of it when shorter).
std::wstring channelHead(const XCWString& code, size_t n) {
    return std::wstring(code.data(), static_cast<size_t>(code.length())).substr(0, n);
}

// The last n characters of the text (all of it when shorter).
std::wstring channelTail(const std::wstring& text, size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
}

std::wstring channelText(const XCWString& code) {
    return std::wstring(code.data(), static_cast<size_t>(code.length()));
}

// n when the text is the prefix followed by a number from first to last
// written as printf "%02d" or "%d" writes it, else -1.
int channelNumbered(const std::wstring& text, const wchar_t* prefix, int first, int last, bool twoDigits) {
    // Writes out each candidate and compares the whole text, so nothing may follow the number and
    // its width must match. With two digits, "M07" gives 7 while "M7" gives -1; without, "S1"
    // gives 1 and "S01" gives -1. The prefix with its number must fit the 32-character buffer.
    // Callers pass first as 1, which lets them test the result with > 0.
    for (int n = first; n <= last; ++n) {
        wchar_t expected[32];
        std::swprintf(expected, 32, twoDigits ? L"%ls%02d" : L"%ls%d", prefix, n);
        if (text == expected)
            return n;
    }
    return -1;
}

XCWString channelFormatted(int textId, int n) {
    return XCSafeFormat::format(getLanguageString(textId), {XCSafeFormat::Param::ofInteger(n)});
}

// The title carries the text id and its numbers as parameters, not a finished text. A negative
// second number is left out, so the same helper serves titles with one number and titles with a
// range.
XCDriverControl::XCText channelTitle(int textId, int first, int second = -1) {
    XCWString id;
    makeStringIdW(textId, id);
    XCDriverControl::XCText title(id.data());
    title.addIntegerParam(first);
    if (second >= 0)
        title.addIntegerParam(second);
    return title;
}

// Each entry holds the text looked for in a code, the text id of the box caption and whether the
// kind keeps text rows on analog pages. The enum below indexes this table, so both must be changed
// together and in the same order.
const ChannelKinds::Kind kPEKUNKinds[] = {{L"VI", 157, false},      {L"AI", 24510, false},
                                          {L"PI", 24534, false},    {L"TI", 32750, false},
                                          {L"ALARM", 35700, false}, {L"DI", 570, false}};
enum { PekunVI, PekunAI, PekunPI, PekunTI, PekunALARM, PekunDI };
// A kind of -1 stands for a gap of the given size; any other kind is an index into the model's
// kinds, with its share of the column. The shares 33, 34 and 33 add up to 100.
const ChannelKinds::PagePlace kPEKUNModuleLeft[] = {
    {PekunVI, 33}, {-1, kChannelGap}, {PekunAI, 34}, {-1, kChannelGap}, {PekunPI, 33}};
const ChannelKinds::PagePlace kPEKUNModuleRight[] = {
    {PekunALARM, 33}, {-1, kChannelGap}, {PekunDI, 34}, {-1, kChannelGap}, {PekunTI, 33}};
// Sensor pages place four of the six kinds. The boxes for VI and DI are still built and then
// dropped, because no place takes them.
const ChannelKinds::PagePlace kPEKUNSensorLeft[] = {{PekunAI, 50}, {-1, kChannelGap}, {PekunPI, 50}};
const ChannelKinds::PagePlace kPEKUNSensorRight[] = {{PekunALARM, 80}, {-1, kChannelGap}, {PekunTI, 20}};
// Texts that shortenCaption accepts as a caption without its unit suffix: text id, form, and first
// and last number. A caption missing from this list keeps its suffix.
const ChannelKinds::CaptionCandidate kPEKUNCandidates[] = {
    {160, ChannelKinds::CandidateNumbered, 0, 16},   {37236, ChannelKinds::CandidateNumbered, 0, 16},
    {24534, ChannelKinds::CandidateNumbered, 0, 16}, {37237, ChannelKinds::CandidateNumbered, 0, 16},
    {157, ChannelKinds::CandidateAlone, 0, 0},       {32750, ChannelKinds::CandidateAlone, 0, 0},
    {572, ChannelKinds::CandidateFormatted, 1, 4}};
const wchar_t* const kPEKUNImages[] = {L"PEKUN-status_on.png", L"PEKUN-status_disabled.png"};

// AII alone has the text-only flag set, so its rows stay text rows in the analog view. It shares
// its first two letters with AI, which is why this model needs the tail-cut match in
// belongsToKind.
const ChannelKinds::Kind kZEFOKKinds[] = {{L"AI", 24510, false},
                                          {L"VI", 157, false},
                                          {L"TI", 32750, false},
                                          {L"DI", 570, false},
                                          {L"AII", 540, true}};
enum { ZefokAI, ZefokVI, ZefokTI, ZefokDI, ZefokAII };
const ChannelKinds::PagePlace kZEFOKLeft[] = {{ZefokAI, 100}};
const ChannelKinds::PagePlace kZEFOKRight[] = {{ZefokAII, 20},    {-1, kChannelGap}, {ZefokDI, 40},
                                               {-1, kChannelGap}, {ZefokVI, 20},     {-1, kChannelGap},
                                               {ZefokTI, 20}};
const ChannelKinds::CaptionCandidate kZEFOKCandidates[] = {{160, ChannelKinds::CandidateNumbered, 1, 16},
                                                           {157, ChannelKinds::CandidateAlone, 0, 0},
                                                           {32750, ChannelKinds::CandidateAlone, 0, 0},
                                                           {565, ChannelKinds::CandidateFormatted, 1, 1},
                                                           {572, ChannelKinds::CandidateFormatted, 1, 3}};
const wchar_t* const kZEFOKImages[] = {L"ZEFOK-status_on.png", L"ZEFOK-status_disabled.png"};

// The three kinds here are also a condition for a page: this model uses module ranges, and
// buildGroupPage then drops a module that has no rows for one of them.
const ChannelKinds::Kind kDOMODKinds[] = {{L"DI", 570, false}, {L"AI", 24510, false}, {L"VI", 157, false}};
enum { DomodDI, DomodAI, DomodVI };
// The analog columns carry their own gaps at top and bottom, which the text columns below do
// without.
const ChannelKinds::PagePlace kDOMODAnalogLeft[] = {
    {-1, kChannelGap}, {DomodAI, 80}, {-1, kChannelGap}, {DomodVI, 20}, {-1, kChannelGap}};
const ChannelKinds::PagePlace kDOMODAnalogRight[] = {{-1, kChannelGap}, {DomodDI, 100}, {-1, kChannelGap}};
const ChannelKinds::PagePlace kDOMODTextLeft[] = {{DomodAI, 80}, {-1, kChannelGap}, {DomodVI, 20}};
const ChannelKinds::PagePlace kDOMODTextRight[] = {{DomodDI, 100}};
const ChannelKinds::CaptionCandidate kDOMODCandidates[] = {{160, ChannelKinds::CandidateNumbered, 1, 8},
                                                           {157, ChannelKinds::CandidateAlone, 0, 0},
                                                           {572, ChannelKinds::CandidateFormatted, 1, 8}};

// Takes the array by reference, so the count follows the table and passing a plain pointer does
// not compile.
template <class T, size_t N> constexpr int channelCount(const T (&)[N]) {
    return static_cast<int>(N);
}

// Pairs each side with its own count, so the two cannot drift apart when a layout table changes
// length.
#define TELVARO_CHANNEL_PAGE(LEFT, RIGHT, LEAD)                                                              \
    { LEFT, channelCount(LEFT), RIGHT, channelCount(RIGHT), LEAD }

} // namespace

// The values go by position, so a field inserted in the middle of the structure shifts everything
// after it in all three tables. This model has no module ranges: each sensor from 1 to 8 gets its
// own sheet.
const ChannelKinds::ChannelKindsModel kPEKUNChannelKinds = {
    16,
    &XCViewXmlCreatorPEKUN::classifyVariable,
    kPEKUNKinds,
    channelCount(kPEKUNKinds),
    ChannelKinds::MatchContains,
    true,
    4,
    true,
    ChannelKinds::LimitsUnlessTOrAI,
    kSizeSymbol2,
    37240,
    kPEKUNCandidates,
    channelCount(kPEKUNCandidates),
    kPEKUNImages,
    channelCount(kPEKUNImages),
    TELVARO_CHANNEL_PAGE(kPEKUNModuleLeft, kPEKUNModuleRight, false),
    TELVARO_CHANNEL_PAGE(kPEKUNModuleLeft, kPEKUNModuleRight, true),
    TELVARO_CHANNEL_PAGE(kPEKUNSensorLeft, kPEKUNSensorRight, false),
    TELVARO_CHANNEL_PAGE(kPEKUNSensorLeft, kPEKUNSensorRight, true),
    false,
    8,
    0,
    37240,
};

// The last unit must stay below the group count, because collectSheets indexes the groups by unit
// number: here 15 against 16. Fifteen modules at eight to a range need two ranges.
const ChannelKinds::ChannelKindsModel kZEFOKChannelKinds = {
    16,
    &XCViewXmlCreatorZEFOK::classifyVariable,
    kZEFOKKinds,
    channelCount(kZEFOKKinds),
    ChannelKinds::MatchTailCut,
    true,
    3,
    false,
    ChannelKinds::LimitsUnlessTOrAxI,
    kSizeSymbol7,
    34868,
    kZEFOKCandidates,
    channelCount(kZEFOKCandidates),
    kZEFOKImages,
    channelCount(kZEFOKImages),
    TELVARO_CHANNEL_PAGE(kZEFOKLeft, kZEFOKRight, true),
    TELVARO_CHANNEL_PAGE(kZEFOKLeft, kZEFOKRight, true),
    TELVARO_CHANNEL_PAGE(kZEFOKLeft, kZEFOKRight, true),
    TELVARO_CHANNEL_PAGE(kZEFOKLeft, kZEFOKRight, true),
    true,
    15,
    2,
    34868,
};

// Thirty-one modules fill three ranges of eight and one of seven, hence four ranges; the group
// count of 32 leaves room for the master at index 0. There are no images, so the pointer is null
// and its count 0.
const ChannelKinds::ChannelKindsModel kDOMODChannelKinds = {
    32,
    &XCViewXmlCreatorDOMOD::classifyVariable,
    kDOMODKinds,
    channelCount(kDOMODKinds),
    ChannelKinds::MatchTail,
    false,
    8,
    false,
    ChannelKinds::LimitsAlways,
    kSizeSymbol7,
    34868,
    kDOMODCandidates,
    channelCount(kDOMODCandidates),
    nullptr,
    0,
    TELVARO_CHANNEL_PAGE(kDOMODTextLeft, kDOMODTextRight, true),
    TELVARO_CHANNEL_PAGE(kDOMODAnalogLeft, kDOMODAnalogRight, true),
    TELVARO_CHANNEL_PAGE(kDOMODTextLeft, kDOMODTextRight, true),
    TELVARO_CHANNEL_PAGE(kDOMODAnalogLeft, kDOMODAnalogRight, true),
    true,
    31,
    4,
    34868,
};

#undef TELVARO_CHANNEL_PAGE

// ------------------------------------------------------------ classification

int XCViewXmlCreatorPEKUN::classifyVariable(const XCWString& code) {
    // Two characters decide: "S3AI" starts with "S3" and goes to group 3, "LOOP" and "ALARM" are
    // caught by "LO" and "AL" and go to the master. A result of -1 keeps the variable out of the
    // view.
    const std::wstring head = channelHead(code, 2);
    const int sensor = channelNumbered(head, L"S", 1, 8, false);
    if (sensor > 0)
        return sensor;
    for (const wchar_t* module : {L"VI", L"TI", L"AI", L"DI", L"PI", L"LO", L"AL"})
        if (head == module)
            return 0;
    return -1;
}

// The head has up to three characters, so "M05AI2" gives module 5 and "AI1" or "AII" the master.
// Comparing it with "VI" or "TI" matches just the code of exactly those two letters, since a
// longer code has a longer head.
int XCViewXmlCreatorZEFOK::classifyVariable(const XCWString& code) {
    const std::wstring head = channelHead(code, 3);
    const int module = channelNumbered(head, L"M", 1, 16, true);
    if (module > 0)
        return module;
    if (channelNumbered(head, L"AI", 1, 9, false) > 0 || channelNumbered(head, L"DI", 1, 3, false) > 0 ||
        head == L"VI" || head == L"TI" || head == L"AII")
        return 0;
    if (code.length() > 3 && channelNumbered(channelHead(code, 4), L"AI", 10, 16, false) > 0)
        return 0;
    if (code.length() > 6 && channelNumbered(channelHead(code, 7), L"SENSOR", 1, 9, false) > 0)
        return 0;
    if (code.length() > 7 && channelNumbered(channelHead(code, 8), L"SENSOR", 10, 16, false) > 0)
        return 0;
    return -1;
}

// "M12DI3" gives module 12, while "AI3", "DI8" and the bare "VI" give the master. Module numbers
// need both digits: "M5AI1" is no module and ends up as -1.
int XCViewXmlCreatorDOMOD::classifyVariable(const XCWString& code) {
    const std::wstring head = channelHead(code, 3);
    const int module = channelNumbered(head, L"M", 1, 31, true);
    if (module > 0)
        return module;
    if (channelNumbered(head, L"AI", 1, 8, false) > 0 || channelNumbered(head, L"DI", 1, 8, false) > 0 ||
        head == L"VI")
        return 0;
    return -1;
}

// ------------------------------------------------------------ construction

XCViewXmlCreatorChannelKinds::XCViewXmlCreatorChannelKinds(XCDriver* driver,
                                                           const XCDriverLayoutMetrics* metrics,
                                                           const ChannelKindsModel& model)
    : XCXmlCreatorView(driver, metrics), model(model), collected(false) {}

XCViewXmlCreatorChannelKinds::~XCViewXmlCreatorChannelKinds() = default;

int XCViewXmlCreatorChannelKinds::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// A model without images has the count 0, so its null image pointer is never read.
void XCViewXmlCreatorChannelKinds::writeModelPrelude(XmlNode* root) {
    for (int i = 0; i < model.imageCount; ++i)
        writeDocumentImage(root, model.images[i]);
}

void XCViewXmlCreatorChannelKinds::buildTextView(XmlNode* root) {
    buildTextDocument(root);
}

void XCViewXmlCreatorChannelKinds::buildAnalogView(XmlNode* root) {
    buildAnalogDocument(root);
}

// Fills the groups on the first call and returns at once on later ones, so each page method can
// call it freely. Variables that appear on the device after that are not picked up by this object.
void XCViewXmlCreatorChannelKinds::collectGroups() {
    if (collected)
        return;
    collected = true;
    // Every group gets a list, even if it stays empty, so indexes from 0 to groupCount - 1 are
    // valid afterwards.
    groups.assign(static_cast<size_t>(model.groupCount), Records());
    for (auto it = device->variablesByNameBegin(); it != device->variablesByNameEnd(); ++it) {
        const XCWString& name = it->first;
        // These two names are left out of the groups, so no row is built for them.
        if (name.equals(L"STATUS") || name.equals(L"VDTTM"))
            continue;
        XCDriver::VariableHandle handle = 0;
        // From here on the handle is held and must be released once on every path; that is why a
        // failed description is remembered in a flag and not left with a continue.
        if (!device->getVariableHandle(name.data(), handle))
            continue;
        VariableInfo info;
        const bool described = device->getVariableInfoByHandle(handle, info);
        Record record;
        if (described) {
            // Copied while the handle is held: the information points into
            // the variable.
            record.name = name;
            if (info.description)
                record.description = XCString(info.description);
            record.code = XCDriver::handleCode(handle);
            record.unit = info.unit;
            record.unitsFactor = info.unitsFactor;
            record.displayUnitsFactor = info.displayUnitsFactor;
            record.displayDecimals = info.displayDecimals;
            record.mask = selectionMaskOf(info);
        }
        device->releaseVariableHandle(handle);
        if (!described)
            continue;
        // The group number is tested at both ends before it is used as an index: -1 means the
        // model does not show the variable, and a number past the last group is dropped too.
        const int g = model.classify(record.name);
        if (g >= 0 && g < model.groupCount)
            groups[static_cast<size_t>(g)].push_back(record);
    }
}

// ------------------------------------------------------------------ rows

void XCViewXmlCreatorChannelKinds::shortenCaption(XCWString& caption, int group) const {
    // Only units 1 to 31 carry a suffix; the master's captions and those of unclassified codes
    // stay as they are.
    if (group < 1 || group > 31)
        return;
    // Language texts are formats of one integer at most, filled by the safe
    // formatter: whatever a translation holds, nothing is read that was not
    // given and nothing is cut.
    XCWString suffix(L" ");
    // Builds the exact ending to look for, with a space in front. If the suffix text yields
    // "Module 3" for group 3, the caption must end in " Module 3".
    suffix += channelFormatted(model.suffixTextId, group);
    const std::wstring whole = channelText(caption);
    const std::wstring tail = channelText(suffix);
    // The length test has to come first: the sizes are unsigned, so a caption shorter than the
    // suffix would wrap the start position and compare would throw.
    if (whole.size() < tail.size() || whole.compare(whole.size() - tail.size(), tail.size(), tail) != 0)
        return;
    const std::wstring rest = whole.substr(0, whole.size() - tail.size());
    // The remainder must equal one of the model's known texts before the suffix is cut. A caption
    // that a user wrote and that merely happens to end the same way stays whole unless its
    // beginning is a known text as well.
    for (int c = 0; c < model.candidateCount; ++c) {
        const CaptionCandidate& candidate = model.candidates[c];
        // The form without a number still needs one pass through the loop, so its range is set to
        // 0 to 0 whatever the table holds.
        const int first = candidate.form == CandidateAlone ? 0 : candidate.first;
        const int last = candidate.form == CandidateAlone ? 0 : candidate.last;
        for (int i = first; i <= last; ++i) {
            std::wstring text;
            // The formatted form puts the number inside the language text, while the numbered form
            // adds a space and the number behind it: a text "Input" with i = 4 gives "Input 4".
            if (candidate.form == CandidateFormatted) {
                text = channelText(channelFormatted(candidate.textId, i));
            } else {
                text = channelText(getLanguageString(candidate.textId));
                if (candidate.form == CandidateNumbered)
                    text += L" " + std::to_wstring(i);
            }
            if (text == rest) {
                caption = XCWString(rest.c_str());
                return;
            }
        }
    }
}

// Decides by the code alone whether a record gets a row in kind k. The three ways of matching
// exist because the codes differ in what precedes the kind and in how many digits follow it.
bool XCViewXmlCreatorChannelKinds::belongsToKind(const XCWString& code, int k) const {
    const std::wstring kind = model.kinds[k].text;
    std::wstring text = channelText(code);
    switch (model.match) {
    case MatchContains:
        // "LOOP" has no kind of its own and is listed with AI. Other codes match wherever the
        // kind's text stands in them, as in "S3AI".
        if (kind == L"AI" && text == L"LOOP")
            text = L"AI";
        return text.find(kind) != std::wstring::npos;
    case MatchTailCut: {
        std::wstring tail;
        // AI is cut from its first occurrence because its number may have two digits: "M05AI12"
        // gives the tail "AI12" and the head "AI". The other kinds look at the last two or three
        // characters, so "M05DI2" gives "DI2" and then "DI".
        const size_t ai = text.find(L"AI");
        if (kind == L"AI" && ai != std::wstring::npos)
            tail = text.substr(ai);
        else
            tail = channelTail(text, kind == L"VI" || kind == L"TI" ? 2 : 3);
        // Keeps AII out of AI. For "M05AII" and kind AI the tail is "AII", found at 0, so the head
        // stays three characters long and differs from "AI"; for kind AII the same three
        // characters match.
        const size_t aii = tail.find(L"AII");
        std::wstring head;
        if (kind == L"AI" && aii != std::wstring::npos)
            head = tail.substr(0, tail.size() - aii);
        else
            head = tail.substr(0, kind == L"AII" ? 3 : 2);
        return head == kind;
    }
    case MatchTail:
        // Suits codes with one digit at the end: "M05AI3" gives "AI3" and then "AI". VI has no
        // digit, so two characters are enough.
        return channelTail(text, kind == L"VI" ? 2 : 3).substr(0, 2) == kind;
    }
    return false;
}

// A DI number above the model's digitalInputs is not digital here, and its row then shows it as an
// ordinary value.
bool XCViewXmlCreatorChannelKinds::isDigitalCode(const XCWString& code) const {
    // The last three characters, never before the code's start: a shorter
    // code is compared whole and so never matches.
    return channelNumbered(channelTail(channelText(code), 3), L"DI", 1, model.digitalInputs, false) > 0;
}

bool XCViewXmlCreatorChannelKinds::takesLimits(const XCWString& code) const {
    const std::wstring text = channelText(code);
    switch (model.limits) {
    case LimitsUnlessTOrAI:
        // compare clips its range to the text, so an empty or one-letter code is handled without
        // an extra test.
        return !(text.compare(0, 1, L"T") == 0 || text.compare(0, 2, L"AI") == 0);
    case LimitsUnlessTOrAxI:
        // The third letter is tested, not the second: "AII" is refused, but "AI1" has a digit
        // there and takes limits. The size test guards the direct indexing.
        return !(text.compare(0, 1, L"T") == 0 || (text.size() > 2 && text[0] == L'A' && text[2] == L'I'));
    case LimitsAlways:
        return true;
    }
    return true;
}

// The order of steps matters. The description is resolved first because shortenCaption compares
// finished language texts, and escaping comes last because the label parses its input as XML,
// where a bare "&" or "<" in a caption would break it.
XCDriverControl* XCViewXmlCreatorChannelKinds::newCaptionLabel(const Record& record) const {
    XCWString caption;
    resolveTextXml(record.description.isEmpty() ? nullptr : record.description.data(), caption);
    shortenCaption(caption, model.classify(record.name));
    XCString utf8, escaped;
    wideToUtf8(utf8, caption);
    escapeXmlUtf8(escaped, utf8);
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addTextFromXml(escaped.data());
    setCaptionFont(*label);
    return label;
}

namespace {

// The bracketed unit is appended to a label that already holds its caption; without a unit text no
// empty brackets appear.
void channelUnitCaption(XCDriverControl& label, const ChannelKinds::Record& record) {
    XCWString unit;
    formatUnitText(unit, record.unit, record.displayUnitsFactor);
    if (unit.isEmpty())
        return;
    label.addText(L" (");
    label.addText(unit.data());
    label.addText(L")");
}

XCDriverLayout* channelRow(const XCDriverLayoutMetrics* metrics, XCDriverControl* label, int labelShare,
                           XCDriverControl* widget, int widgetShare) {
    // Label and widget become part of the row and are freed with it, so callers must not keep them
    // for other layouts.
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kChannelGap);
    row->addControl(label, labelShare, true);
    row->addGap(kChannelGap);
    row->addControl(widget, widgetShare, true);
    row->addGap(kChannelGap);
    return row;
}

} // namespace

XCDriverLayout* XCViewXmlCreatorChannelKinds::buildTextRow(const Record& record) {
    const XCWString id = variableId(record.name);
    XCDriverControl* label = newCaptionLabel(record);
    XCDriverControlValue* value = new XCDriverControlValue();
    setValueFont(*value);
    // A digital input has neither scaling, limits nor unit, so all three are confined to the other
    // branch.
    if (isDigitalCode(record.name)) {
        value->setDigitalVariable(id.data(), record.mask);
    } else {
        // The factor is the difference of the two scales: unitsFactor 0 and displayUnitsFactor 3
        // pass -3. The last argument asks for base 10.
        value->setVariableWithBase(id.data(), record.mask, record.unitsFactor - record.displayUnitsFactor,
                                   record.displayDecimals, 10);
        if (takesLimits(record.name)) {
            SVariableLimitData limits;
            limits.flags = 6;
            // The first letter of the name picks the limit code, so "ALARM" gives "A" and "VI"
            // gives "VPN". The length is tested before the first character is read.
            limits.code = record.name.length() > 0 && record.name.data()[0] == L'A' ? L"A" : L"VPN";
            std::vector<XCDriverControl*> widgets{value};
            applyVariableLimits(widgets, limits, XCWString());
        }
        channelUnitCaption(*label, record);
    }
    return channelRow(metrics, label, 70, value, 30);
}

XCDriverLayout* XCViewXmlCreatorChannelKinds::buildAnalogRow(const Record& record) {
    const XCWString id = variableId(record.name);
    XCDriverControl* label = newCaptionLabel(record);
    const int factor = record.unitsFactor - record.displayUnitsFactor;
    // Digital inputs, and alarm codes where the model asks for it, get a value field in place of a
    // bar, with the same 70 to 30 split as a text row. They get no unit in the label on this path.
    if (isDigitalCode(record.name) ||
        (model.alarmValues && channelText(record.name).find(L"ALARM") != std::wstring::npos)) {
        XCDriverControlValue* value = new XCDriverControlValue();
        setValueFont(*value);
        if (isDigitalCode(record.name))
            value->setDigitalVariable(id.data(), record.mask);
        else
            value->setVariableWithBase(id.data(), record.mask, factor, record.displayDecimals, 10);
        return channelRow(metrics, label, 70, value, 30);
    }
    XCDriverControlBar* bar = new XCDriverControlBar();
    setValueFont(*bar);
    bar->addText(L"  ");
    bar->addVariable(id.data(), record.mask, factor, record.displayDecimals, XCDriverControlFont::Top,
                     XCDriverControlFont::Center);
    channelUnitCaption(*label, record);
    // The shares are turned round compared with a text row, to give the bar the larger part.
    return channelRow(metrics, label, 30, bar, 70);
}

// Makes the rows of one kind, or gives null when no record belongs to it; buildGroupPage relies on
// that null to see which kinds are missing. The ordered list holds pointers into records, which
// must not change during the call.
XCDriverLayout* XCViewXmlCreatorChannelKinds::buildKindRows(const Records& records, int k, bool analog) {
    std::vector<const Record*> ordered;
    if (model.orderByNumber) {
        // One row per variable number, in ascending order; a later record
        // of a number already taken is left out.
        std::map<uint32_t, const Record*> byNumber;
        // insert leaves an existing key alone, so the first record of a number wins, and the map's
        // key order gives the ascending rows. Numbers are compared across the whole group, before
        // the kind is looked at.
        for (const Record& record : records)
            byNumber.insert(std::make_pair(record.code, &record));
        for (const auto& entry : byNumber)
            ordered.push_back(entry.second);
    } else {
        for (const Record& record : records)
            ordered.push_back(&record);
    }
    std::vector<XCDriverLayout*> rows;
    for (const Record* record : ordered)
        if (belongsToKind(record->name, k))
            rows.push_back(analog ? buildAnalogRow(*record) : buildTextRow(*record));
    if (rows.empty())
        return nullptr;
    // The rows spread evenly: n + 1 equal gaps between and around them, the
    // remainder split before and after.
    const int n = static_cast<int>(rows.size());
    // Integer division leaves a remainder to place. Six rows give b = 14, seven gaps use 98, r = 2
    // and h = 1, so one unit goes before and one after. Two rows give b = 33, r = 1 and h = 0, so
    // the single unit goes to the end.
    const int b = 100 / (n + 1);
    const int r = 100 - (n + 1) * b;
    const int h = r / 2;
    const int rowHeight = analog ? model.analogRowHeight : kSizeSymbol1;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // A share of 0 adds no gap at all; with three rows b is 25 and r is 0, and both outer gaps
    // disappear.
    if (h != 0)
        column->addGap(h);
    for (XCDriverLayout* row : rows) {
        column->addGap(b);
        column->addOwnedLayout(row, rowHeight);
    }
    column->addGap(b);
    if (r - h != 0)
        column->addGap(r - h);
    return column;
}

// ----------------------------------------------------------------- pages

struct XCViewXmlCreatorChannelKinds::Sheet {
    // Belongs to whoever holds the sheet until channelTab hands it to a tab; the structure does
    // not free it.
    XCDriverLayout* layout;
    XCDriverControl::XCText title;
};

namespace {

// A tab of the sheets (taken), each in the tab-sheet font.
XCDriverControlTab* channelTab(std::vector<std::pair<XCDriverLayout*, XCDriverControl::XCText>>& sheets) {
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (auto& entry : sheets) {
        XCDriverControlTab::Sheet* sheet = tab->addSheet(entry.first, nullptr);
        // The title is copied as a text object, not passed as a plain string, so its number
        // parameters come along.
        tab->addSheetTextCopy(sheet, entry.second);
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    // The tab has the layouts now; emptying the list keeps the caller from using or freeing them
    // again.
    sheets.clear();
    return tab;
}

// horizontal[gap, widget 100, gap].
XCDriverLayout* channelFramed(const XCDriverLayoutMetrics* metrics, XCDriverControl* widget) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kChannelGap);
    row->addControl(widget, 100, true);
    row->addGap(kChannelGap);
    return row;
}

// horizontal[gap, vertical[gap, content 100, gap] 100, gap].
XCDriverLayout* channelWrapped(const XCDriverLayoutMetrics* metrics, XCDriverLayout* content) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kChannelGap);
    column->addOwnedLayout(content, 100);
    column->addGap(kChannelGap);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kChannelGap);
    row->addOwnedLayout(column, 100);
    row->addGap(kChannelGap);
    return row;
}

} // namespace

// Builds the page of one group and sets its title, or returns null when a module model lacks the
// unit's "NPER" or one of the kinds. For a model without module ranges neither test applies, and a
// page always comes out.
XCDriverLayout* XCViewXmlCreatorChannelKinds::buildGroupPage(int g, bool firstIsMaster, bool analog,
                                                             XCDriverControl::XCText& title) {
    if (model.moduleRanges) {
        // The title is the unit's number as its "NPER" holds it; a unit
        // without that variable gets no page.
        wchar_t name[32];
        // The master's variable has no prefix; module 5 reads "M05NPER". The two digits match the
        // form that classifyVariable expects of module codes.
        if (firstIsMaster)
            std::swprintf(name, 32, L"NPER");
        else
            std::swprintf(name, 32, L"M%02dNPER", g);
        XCDriver::VariableHandle handle = 0;
        if (!device->getVariableHandle(name, handle))
            return nullptr;
        XCValue value;
        // The number read from the variable is used only if its status is not 0 and the read
        // succeeds. Otherwise another text names the unit by its group number, so the page still
        // gets a title.
        if (device->getVariableStatusByHandle(handle) != 0 && device->getVariableValueByHandle(handle, value))
            title = channelTitle(34869, static_cast<int>(value.getDouble()));
        else
            title = channelTitle(34868, g);
        device->releaseVariableHandle(handle);
    } else {
        title = channelTitle(model.unitTitleId, g);
    }

    const Records copy = groups[static_cast<size_t>(g)];
    std::vector<XCDriverLayout*> kindRows;
    bool everyKind = true;
    for (int k = 0; k < model.kindCount; ++k) {
        // A kind marked for text rows stays so on an analog page, which is how one page mixes bars
        // and plain values.
        kindRows.push_back(buildKindRows(copy, k, analog && !model.kinds[k].textRowsOnly));
        everyKind = everyKind && kindRows.back() != nullptr;
    }
    // The rows already built belong to no box yet, so they must be freed here; entries for missing
    // kinds are null, which delete accepts.
    if (model.moduleRanges && !everyKind) {
        for (XCDriverLayout* rows : kindRows)
            delete rows;
        return nullptr;
    }
    // There is one box per kind at the kind's own index, even where its rows are null, because the
    // layout tables address the boxes by that index.
    std::vector<std::unique_ptr<XCDriverControl>> boxes;
    for (int k = 0; k < model.kindCount; ++k) {
        XCDriverControlBox* box = new XCDriverControlBox();
        box->addText(textId(model.kinds[k].captionId).data());
        setCaptionFont(*box);
        box->layout = kindRows[static_cast<size_t>(k)];
        boxes.emplace_back(box);
    }
    // Group 0 is the master in every model; all other groups share one text and one analog layout.
    const PageLayout& layout = g == 0 ? (analog ? model.masterAnalog : model.masterText)
                                      : (analog ? model.unitAnalog : model.unitText);
    // A box not placed on the page is dropped with the unique pointers.
    auto column = [&](const PagePlace* places, int count) {
        XCDriverLayout* out = new XCDriverLayoutVertical(metrics);
        for (int i = 0; i < count; ++i) {
            if (places[i].kind < 0)
                out->addGap(places[i].size);
            else
                out->addControl(boxes[static_cast<size_t>(places[i].kind)].release(), places[i].size, true);
        }
        return out;
    };
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    if (layout.leadingGap)
        page->addGap(kChannelGap);
    page->addOwnedLayout(column(layout.left, layout.leftCount), 50);
    page->addGap(kChannelGap);
    page->addOwnedLayout(column(layout.right, layout.rightCount), 50);
    page->addGap(kChannelGap);
    return page;
}

XCDriverLayout* XCViewXmlCreatorChannelKinds::buildPage(const std::vector<int>& list, bool analog) {
    if (list.empty())
        return nullptr;
    collectGroups();
    // Taken from the first number of the list, not from each group: a list that starts with 0 is a
    // master page, and all its groups then read "NPER" without a prefix.
    const bool firstIsMaster = list.front() == 0;
    std::vector<std::pair<XCDriverLayout*, XCDriverControl::XCText>> pages;
    for (int g : list) {
        if (g < 0 || g >= model.groupCount)
            continue;
        XCDriverControl::XCText title;
        XCDriverLayout* page = buildGroupPage(g, firstIsMaster, analog, title);
        // Groups without a page leave no sheet behind, and a list in which none has one gives null
        // instead of an empty frame.
        if (page)
            pages.emplace_back(page, title);
    }
    if (pages.empty())
        return nullptr;
    // The page itself stands for a single unit (PEKUN) or for the master
    // (transducers); extension modules stand on an inner tab, even alone.
    const bool plain = model.moduleRanges ? firstIsMaster : list.size() == 1;
    XCDriverLayout* content = nullptr;
    // The inner title is not used in this case, since collectSheets gives the outer sheet its own.
    // Only the first page can be shown without a tab, so further ones are freed.
    if (plain) {
        content = pages.front().first;
        for (size_t i = 1; i < pages.size(); ++i)
            delete pages[i].first;
    } else {
        content = channelFramed(metrics, channelTab(pages));
    }
    return channelWrapped(metrics, content);
}

XCDriverLayout* XCViewXmlCreatorChannelKinds::buildAnalogPage(const std::vector<int>& list) {
    return buildPage(list, true);
}

XCDriverLayout* XCViewXmlCreatorChannelKinds::buildTextPage(const std::vector<int>& list) {
    return buildPage(list, false);
}

void XCViewXmlCreatorChannelKinds::collectSheets(bool analog, std::vector<Sheet>& sheets) {
    collectGroups();
    // The master comes first, with a fixed title without a number.
    if (XCDriverLayout* master = buildPage({0}, analog))
        sheets.push_back({master, XCDriverControl::XCText(textId(34866).data())});
    // One sheet for each unit up to the last one. Without module ranges buildGroupPage never
    // refuses, so a unit without variables still gets its sheet.
    if (!model.moduleRanges) {
        for (int n = 1; n <= model.lastUnit; ++n)
            if (XCDriverLayout* page = buildPage({n}, analog))
                sheets.push_back({page, channelTitle(model.unitTitleId, n)});
        return;
    }
    // Ranges of up to eight modules that have variables, each continuing
    // after the last module the one before took. A range's title names the
    // modules of that very range.
    int next = 1;
    // next runs on across the ranges. If modules 1, 2 and 4 to 11 have variables, the first range
    // takes 1, 2 and 4 to 9, and the second starts at 10 and takes 10 and 11. Once next has passed
    // the last unit, the remaining rounds find nothing.
    for (int r = 0; r < model.rangeCount; ++r) {
        std::vector<int> range;
        while (next <= model.lastUnit && range.size() < 8) {
            if (!groups[static_cast<size_t>(next)].empty())
                range.push_back(next);
            ++next;
        }
        if (range.empty())
            continue;
        XCDriverLayout* page = buildPage(range, analog);
        if (!page)
            continue;
        // A range of one module is named by its number alone; in the example the second title
        // carries 10 and 11. The numbers come from the modules that have variables, even if one of
        // them gave no page.
        sheets.push_back({page, range.size() == 1 ? channelTitle(34868, range.front())
                                                  : channelTitle(34867, range.front(), range.back())});
    }
}

// Returns either a tab or, when no sheet came out, a notice widget, so the result is never a null
// tab; buildAnalogDocument tells the two apart by type.
XCDriverControl* XCViewXmlCreatorChannelKinds::buildDeviceTab(bool analog) {
    std::vector<Sheet> sheets;
    collectSheets(analog, sheets);
    if (sheets.empty())
        return newNoVariablesNotice(34246);
    std::vector<std::pair<XCDriverLayout*, XCDriverControl::XCText>> pairs;
    for (Sheet& sheet : sheets)
        pairs.emplace_back(sheet.layout, sheet.title);
    return channelTab(pairs);
}

int XCViewXmlCreatorChannelKinds::buildAnalogDocument(XmlNode* root) {
    collectGroups();
    XCDriverControl* tab = buildDeviceTab(true);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kChannelGap);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kChannelGap);
    // The notice stands in the column itself, the tab between two gaps.
    if (dynamic_cast<XCDriverControlTab*>(tab))
        column->addOwnedLayout(channelFramed(metrics, tab), 100);
    else
        column->addControl(tab, 100, true);
    column->addGap(kChannelGap);
    writeColumnPage(root, column);
    return 1;
}

XCDriverLayout* XCViewXmlCreatorChannelKinds::buildTextTabs() {
    collectGroups();
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kChannelGap);
    // Here the result is framed without looking at its type, so in the text view the notice stands
    // between gaps as well.
    column->addOwnedLayout(channelFramed(metrics, buildDeviceTab(false)), 100);
    column->addGap(kChannelGap);
    return column;
}

int XCViewXmlCreatorChannelKinds::buildTextDocument(XmlNode* root) {
    XCDriverLayout* tabs = new XCDriverLayoutHorizontal(metrics);
    tabs->addGap(kChannelGap);
    tabs->addOwnedLayout(buildTextTabs(), 100);
    tabs->addGap(kChannelGap);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kChannelGap);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kChannelGap);
    // The tabs take the share of 100 while the status row above keeps a symbolic size, so the two
    // arguments are of different kinds.
    column->addOwnedLayout(tabs, 100);
    column->addGap(kChannelGap);
    writeColumnPage(root, column);
    return 1;
}

#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControl;
class XCDriverLayout;
class XmlNode;

// The device view of the modules whose variables are told apart by their
// codes: the PEKUN radio current sensor module and the ZEFOK and DOMOD
// transducers. Every variable falls in a group (the module itself, a radio
// sensor, an extension module) and in kinds (voltage, current, power,
// temperature, alarm, input ...); a unit's sheet shows one captioned box of
// rows per kind, and the sheets of the units stand on a tab under the
// status line. The TEXT form shows values, the ANALOG form bars.
//
// The models differ only in data (ChannelKindsModel): how a code names its
// group and its kinds, the boxes of a page and their places, how the rows
// of a kind are ordered and shown, the language texts a caption loses its
// unit suffix by, and whether the units stand on sheets of their own
// (PEKUN) or in ranges of up to eight extension modules with titles from
// their "NPER" variables (ZEFOK, DOMOD). Each model's creator is this class
// with its model.
class XCViewXmlCreatorChannelKinds : public XCXmlCreatorView {
public:
    // One variable of the device as the rows show it (a copy: nothing
    // points into the driver's table).
    struct Record {
        XCWString name;
        XCString description;
        uint32_t code = 0;
        int32_t unit = 0;
        int32_t unitsFactor = 0;
        int32_t displayUnitsFactor = 0;
        int32_t displayDecimals = 0;
        SelectionTypeSet mask;
    };
    typedef std::vector<Record> Records;

    // How a code is told to belong to a kind.
    enum KindMatch {
        // The code contains the kind's text; "LOOP" counts as "AI".
        MatchContains = 0,
        // The tail from the first "AI" (kind "AI"), else the last two
        // ("VI", "TI") or three characters, cut to the kind's length ("AII"
        // ends the "AI" part where it starts), equals the kind's text.
        MatchTailCut,
        // The first two of the last three characters (the last two for
        // "VI") equal the kind's text.
        MatchTail,
    };
    // Which numeric TEXT rows get the view set-up's limits ("A" for codes
    // beginning with "A", else "VPN").
    enum LimitRule {
        LimitsUnlessTOrAI = 0, // not for codes beginning with "T" or "AI"
        LimitsUnlessTOrAxI,    // not for "T..." nor "A" with an "I" third
        LimitsAlways,
    };
    // A kind of variable and its box.
    struct Kind {
        const wchar_t* text;
        int captionId;
        // Its rows are TEXT rows in both forms.
        bool textRowsOnly;
    };
    // A place in a column of a page: a kind's box (an index into the
    // model's kinds) or, for -1, a standard gap; with its size.
    struct PagePlace {
        int kind;
        int size;
    };
    // The two columns of a unit's page, in one form.
    struct PageLayout {
        const PagePlace* left;
        int leftCount;
        const PagePlace* right;
        int rightCount;
        // The page begins with a standard gap.
        bool leadingGap;
    };
    // A caption a sensor or module suffix may follow: a language text and
    // " " and a number first..last, the text alone, or the text used as a
    // format of one number first..last.
    enum CandidateForm { CandidateNumbered = 0, CandidateAlone, CandidateFormatted };
    struct CaptionCandidate {
        int textId;
        CandidateForm form;
        int first;
        int last;
    };
    struct ChannelKindsModel {
        // Groups 0 (the device itself) to groupCount - 1.
        int groupCount;
        // The group of a code; -1 for none.
        int (*classify)(const XCWString& code);
        const Kind* kinds;
        int kindCount;
        KindMatch match;
        // Rows ordered by variable number, one per number; else in the
        // order of the names.
        bool orderByNumber;
        // Codes ending in "DI1" .. "DI<digitalInputs>" show digital values.
        int digitalInputs;
        // ANALOG rows of codes containing "ALARM" show values, not bars.
        bool alarmValues;
        LimitRule limits;
        // The height of an ANALOG row.
        int analogRowHeight;
        // Caption shortening: the suffix " " + language text (formatted with
        // the group number) after one of the candidates.
        int suffixTextId;
        const CaptionCandidate* candidates;
        int candidateCount;
        // Images written into the document (referred to by no widget).
        const wchar_t* const* images;
        int imageCount;
        // The pages of the device (group 0) and of the other units.
        PageLayout masterText;
        PageLayout masterAnalog;
        PageLayout unitText;
        PageLayout unitAnalog;
        // PEKUN: units 1..lastUnit each on a sheet of its own, titled
        // unitTitleId with the number, always shown. Transducers: units with
        // variables in ranges of up to eight, a unit's page only when its
        // "NPER" exists and every kind has rows.
        bool moduleRanges;
        int lastUnit;
        int rangeCount;
        int unitTitleId;
    };

    XCViewXmlCreatorChannelKinds(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                 const ChannelKindsModel& model);
    ~XCViewXmlCreatorChannelKinds() override;

    // The document: the status alone while the device is not read yet,
    // else the model's images and the form asked for. 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // Fills the groups from the driver's variables (by name), once.
    void collectGroups();
    const Records& group(int g) const { return groups[static_cast<size_t>(g)]; }
    // The caption without the group's suffix, when it matches a candidate.
    void shortenCaption(XCWString& caption, int group) const;
    // Whether the code belongs to the model's kind k.
    bool belongsToKind(const XCWString& code, int k) const;

    // The rows of one variable, owned by the caller; never null.
    XCDriverLayout* buildTextRow(const Record& record);
    XCDriverLayout* buildAnalogRow(const Record& record);
    // The rows of kind k of the records, spread over the column; null when
    // none belongs to the kind.
    XCDriverLayout* buildKindRows(const Records& records, int k, bool analog);
    // The page of the listed groups (a single page, or a tab of them);
    // null when none gives a page.
    XCDriverLayout* buildAnalogPage(const std::vector<int>& list);
    XCDriverLayout* buildTextPage(const std::vector<int>& list);
    // The whole page under root. 1.
    int buildAnalogDocument(XmlNode* root);
    int buildTextDocument(XmlNode* root);
    // vertical[gap, horizontal[gap, tab (or the notice), gap] 100, gap].
    XCDriverLayout* buildTextTabs();

protected:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

private:
    struct Sheet;
    XCDriverLayout* buildPage(const std::vector<int>& list, bool analog);
    // The page of one group, null when the group gives none; title gets
    // its sheet title.
    XCDriverLayout* buildGroupPage(int g, bool firstIsMaster, bool analog, XCDriverControl::XCText& title);
    // The tab of every page of the device, or the no-variables notice.
    XCDriverControl* buildDeviceTab(bool analog);
    void collectSheets(bool analog, std::vector<Sheet>& sheets);
    XCDriverControl* newCaptionLabel(const Record& record) const;
    bool isDigitalCode(const XCWString& code) const;
    bool takesLimits(const XCWString& code) const;

    const ChannelKindsModel& model;
    std::vector<Records> groups;
    bool collected;
};

// The models.
extern const XCViewXmlCreatorChannelKinds::ChannelKindsModel kPEKUNChannelKinds;
extern const XCViewXmlCreatorChannelKinds::ChannelKindsModel kZEFOKChannelKinds;
extern const XCViewXmlCreatorChannelKinds::ChannelKindsModel kDOMODChannelKinds;

// The models' creators: the family with the model, and the model's own
// grouping of codes.
class XCViewXmlCreatorPEKUN : public XCViewXmlCreatorChannelKinds {
public:
    XCViewXmlCreatorPEKUN(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorChannelKinds(driver, metrics, kPEKUNChannelKinds) {}
    // "S1".."S8": the sensor 1..8; the module's "VI", "TI", "AI", "DI",
    // "PI", "LO", "AL": 0; -1 otherwise (first two characters).
    static int classifyVariable(const XCWString& code);
};
class XCViewXmlCreatorZEFOK : public XCViewXmlCreatorChannelKinds {
public:
    XCViewXmlCreatorZEFOK(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorChannelKinds(driver, metrics, kZEFOKChannelKinds) {}
    // "M01".."M16": the module 1..16; the master's channels, voltage,
    // temperature, analog input, inputs and sensors: 0; -1 otherwise.
    static int classifyVariable(const XCWString& code);
};
class XCViewXmlCreatorDOMOD : public XCViewXmlCreatorChannelKinds {
public:
    XCViewXmlCreatorDOMOD(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
        : XCViewXmlCreatorChannelKinds(driver, metrics, kDOMODChannelKinds) {}
    // "M01".."M31": the module 1..31; "AI1".."AI8", "VI", "DI1".."DI8": 0;
    // -1 otherwise.
    static int classifyVariable(const XCWString& code);
};

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class XCEveLoggerData;
class XCLoggerData;
class XCHttpRequestHeader;
class XCHttpResponse;
class XmlNode;
struct VariableInfo;

// The base of every table of logged data written as XML text straight into
// an HTTP answer. It holds the columns (one per requested variable), the
// requested period, the grouping period ("groupBy") and the info flags, and
// the writers every kind shares: the toolbar buttons, the period frame of
// the record tables (default period, back, next, go-to and groupBy
// buttons), the font element, order weights and duration texts. One table
// serves one request on its worker thread.
class XCXmlTable {
public:
    enum InfoFlags : int { InfoValues = 1, InfoTableInfo = 2, InfoToolbar = 4, InfoAll = 7 };

    struct SColumn {
        XCString name; // the reference in UTF-8, XML-escaped
        XCWString reference;
        std::vector<XCString> texts;
        XCWString variableName;
        XCString description;
        int aggregation = 0;
        int unit = 0;
        int unitsFactor = 0;
        int decimals = 0;
        int displayUnitsFactor = 0;
        int displayDecimals = 0;
        uint32_t flags[2] = {0, 0};
        double total = 0.0;
    };

    XCXmlTable();
    XCXmlTable(const XCXmlTable&) = delete;
    XCXmlTable& operator=(const XCXmlTable&) = delete;
    virtual ~XCXmlTable();

    virtual int getTableType() const = 0;
    // Whether the kind shows one instant and steps from record to record:
    // its next button hands back the next record's time as the begin with
    // the shown window's begin as the end, so an end before the begin is
    // its own request, not a period that makes no sense.
    virtual bool showsOneInstant() const { return false; }
    // Reads what the table shows before the answer's head goes out; false,
    // with the words the request is refused with (413), when it would show
    // more than a table may. Kinds that read as they write have nothing to
    // do here.
    virtual bool prepareTable(XCString& refusal) {
        (void)refusal;
        return true;
    }
    // Writes the kind's body; 1 written, 0 nothing written.
    virtual int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) = 0;
    virtual void writeBackButton(XCHttpResponse& response, const XCDateTime& begin, const XCDateTime& end,
                                 const char* extraParams);
    virtual void writeNextButton(XCHttpResponse& response, const XCDateTime& begin, const XCDateTime& end,
                                 const char* extraParams);
    virtual void writeGotoButton(XCHttpResponse& response, const XCDateTime& begin, const XCDateTime& end,
                                 const char* extraParams);

    // The request's "contract", "tariff" and "tag" choices ("ALL" when
    // absent), given after the period; kinds that filter by them keep them.
    virtual void setFilters(const XCString& contract, const XCString& tariff, const XCString& tag) {
        (void)contract;
        (void)tariff;
        (void)tag;
    }

    void setPeriod(const XCDateTime& begin, const XCDateTime& end, const std::vector<XCDateTime>& rangeBegins,
                   const std::vector<XCDateTime>& rangeEnds, int periodSeconds, int infoFlags,
                   const XCString& groupBy, const XmlNode* params);
    void setDates(const XCDateTime& begin, const XCDateTime& end, int infoFlags, const XCString& groupBy);
    bool hasColumn(const XCWString& reference) const;
    // One "<header>" per column: device, caption, scope and qualifier, and
    // with withUnits the unit; a summed (DIFFERENTIAL) column shows its
    // total.
    void writeHeaders(XCHttpResponse& response, bool withUnits) const;
    // The variable-adding of the record tables: a column from the reference
    // and the variable's information, unless the reference has one already.
    // Returns 1.
    int addVariable(const XCWString& reference, const VariableInfo& info);

    // Latest and earliest data time over the columns' devices, moved to
    // week boundaries when adjust is set; invalid when no device knows one.
    XCDateTime findLatestDataTime(bool adjust) const;
    XCDateTime findEarliestDataTime(bool adjust) const;
    // The record time nearest to the date over the history files of the
    // referenced variables and, when the table asks for its toolbar, the
    // record times just before and after it (for record-to-record
    // navigation); each invalid when none is found. Always true.
    bool findNearestRecordTimes(const std::vector<XCWString>& references, const XCDateTime& date,
                                XCDateTime& nearest, XCDateTime& previous, XCDateTime& next) const;

    // The clock of the default period and of the buttons' "not yet" tests:
    // the wall clock unless a UTC time is given here (tests).
    void setNowUtc(const XCDateTime& nowUtc) { m_nowUtc = nowUtc; }
    XCDateTime nowUtc() const;

    // The factor that turns a stored value of the column into display
    // units: 10 to the units factor less the display units factor.
    static double displayFactor(const SColumn& column);
    // The stored value in display units, rounded half up to the display
    // decimals.
    static double displayValue(const SColumn& column, double stored);

    const std::vector<SColumn*>& columns() const { return m_columns; }
    const XCDateTime& getBegin() const { return m_firstRangeBegin; }
    const XCDateTime& getEnd() const { return m_lastRangeEnd; }
    int getInfoFlags() const { return m_infoFlags; }
    const XCString& getGroupBy() const { return m_groupBy; }

protected:
    // The period frame of the record tables. The element that carries a
    // column name in the buttons' parameters ("var" or "device").
    void setColumnParamElement(const char* element) { m_columnElement = element; }
    // Replaces both dates by the local day, week, month, quarter or year of
    // now by groupBy, in UTC.
    void applyDefaultPeriod();
    // "<toolbar>", back, next, go-to and groupBy buttons, the kind's own
    // buttons (writeFilterButtons), "</toolbar>"; 1, or 0 without the
    // TOOLBAR bit.
    int writePeriodToolbar(XCHttpResponse& response);
    // The buttons a kind adds after the period buttons; none here.
    virtual void writeFilterButtons(XCHttpResponse& response) { (void)response; }
    // The parameter elements of the kind's filters ("<tag>…</tag>", escaped)
    // that the back, next and go-to buttons and the groupBy options carry
    // after their dates, so that a step keeps the filter; empty for none.
    void setFilterParams(const XCString& params) { m_filterParams = params; }
    const XCString& filterParams() const { return m_filterParams; }
    void writePeriodBackButton(XCHttpResponse& response);
    void writePeriodNextButton(XCHttpResponse& response);
    void writePeriodGotoButton(XCHttpResponse& response);
    // The options are the spans longer than minimumSeconds.
    void writeGroupByButton(XCHttpResponse& response, int64_t minimumSeconds = INT64_MIN);
    // The "DAY" or "WEEK" row date pattern; empty otherwise.
    const char* rowDatePattern() const;
    // Loads the device-event records of the columns for the period (the
    // empty period at begin without the VALUES bit); false, loading
    // nothing, without a valid period or a column.
    // Within what an answer read whole may hold; false, with the words the
    // request is refused with, when the records would hold more.
    bool loadDeviceRecords(XCEveLoggerData& data, XCString& refusal) const;
    // Reads the columns' logged records for the period the same way, whole,
    // into m_periodRecords, holding no more than an answer read whole may
    // (nothing is read without a valid period or a column). False, with the
    // words the request is refused with, when they would hold more.
    bool readPeriodRecords(XCString& refusal);
    // The title's period elements by groupBy.
    void writeTitlePeriod(XCHttpResponse& response) const;

    std::vector<SColumn*> m_columns;
    XCDateTime m_firstRangeBegin;
    XCDateTime m_lastRangeEnd;
    XCTimeSpan m_periodSpan;
    int m_infoFlags;
    XCString m_groupBy;
    const XmlNode* m_params;
    std::vector<XCDateTime> m_rangeBegins;
    std::vector<XCDateTime> m_rangeEnds;
    XCDateTime m_requestBegin;
    XCDateTime m_requestEnd;
    // What readPeriodRecords read, until the body takes it.
    std::unique_ptr<XCLoggerData> m_periodRecords;
    // The device-event records a kind read before the head, until its body
    // takes them; readDeviceRecords fills it.
    std::unique_ptr<XCEveLoggerData> m_deviceRecords;
    // loadDeviceRecords into m_deviceRecords, left empty without a valid
    // period or a column; false, with the words, past the answer's budget.
    bool readDeviceRecords(XCString& refusal);

    // The date one calendar span of groupBy before (direction -1) or after
    // (+1) the UTC date, stepped on its local time: a day, a week, a month,
    // three months or a year; any other groupBy steps by freeSpan.
    XCDateTime stepSpan(const XCDateTime& date, int direction, const XCTimeSpan& freeSpan) const;
    // "<button><type>BSTD</type>" (or the type given) "<enabled>", the
    // text id, "<info>ALL</info>" and the image when it loads.
    void writeButtonHead(XCHttpResponse& response, const char* type, bool enabled, int textId,
                         const wchar_t* image) const;
    // One "<var>" (or the column element) per column.
    void writeColumnParams(XCHttpResponse& response) const;

private:
    // With enabled: "<params>", begin, end, the extra parameters, the
    // columns and the groupBy when given, "</params>"; then "</button>".
    void writeButtonTail(XCHttpResponse& response, bool enabled, const XCDateTime& begin,
                         const XCDateTime& end, const char* extraParams, const XCString* groupBy) const;
    XCDateTime findDataTime(bool latest, bool adjust) const;

    const char* m_columnElement;
    XCDateTime m_nowUtc;
    XCString m_filterParams;
};

// "<font>", the name escaped when given, "<size>" when above 0, the style
// (1 BOLD, 2 ITALIC, 3 ITALICBOLD, else NORMAL), "<color>%06X</color>".
void writeFontElement(XCHttpResponse& response, const char* name, int size, int style, int color);
// "<orderWeight>" value "</orderWeight>": "%f", or "%.50e" beyond +-1e19
// so that no digit is lost; inside "<cellInfo>" with asCellInfo.
void writeOrderWeight(XCHttpResponse& response, double value, bool asCellInfo);
// Milliseconds since 2000-01-01 00:00:00; 0 for an invalid date.
void writeDateOrderWeight(XCHttpResponse& response, const XCDateTime& date, bool asCellInfo);
// "1h 2' 5''", "2' 5''", "5''"; empty for a negative count.
void formatDurationSeconds(int64_t seconds, XCString& out);
// "1h 2' 5'' 7 ms" with the parts that are not 0, the milliseconds always;
// empty for a negative count. Counted in 64 bits.
void formatDurationMilliseconds(int64_t milliseconds, XCString& out);
// "<textValue><value>%f</value><decimals>" ... "</decimals>", with padded
// "<rightPadding>" the decimals "</rightPadding>", "</textValue>".
void writeTextValueElement(XCHttpResponse& response, double value, int decimals, bool padded);
// The whole milliseconds of a duration; 0 for one that no 64-bit count
// holds (not a number, or beyond some 292 million years).
int64_t wholeMilliseconds(double milliseconds);
// Text id in the "IDS_%05d" form.
void writeTableTextId(XCHttpResponse& response, int textId);
// A wide text converted to UTF-8 and escaped.
void writeEscapedWide(XCHttpResponse& response, const XCWString& text);
// "<textDate><date>" date "</date>" pattern "</textDate>".
void writeTextDate(XCHttpResponse& response, const XCDateTime& date, const char* pattern);
// "<textStr>" the UTF-8 text escaped "</textStr>".
void writeEscapedTextStr(XCHttpResponse& response, const char* text);
// "<tableInfo>" with the lines and header flags every table writes.
void writeTableInfoStart(XCHttpResponse& response);
// The end of a title after its texts: "</text>", the bold white font, the
// black background, "</title>".
void writeTitleEnd(XCHttpResponse& response);
// The document's info elements: "<info>ALL</info>" for all flags, else
// VALUES, TABLEINFO and TOOLBAR for the flags set, in this order.
void writeInfoElements(XCHttpResponse& response, int infoFlags);
// "<option><type>RADIO</type><checked>" T or F "</checked><text>", the
// text elements, "</text><params>", the parameter elements,
// "</params></option>".
void writeRadioOption(XCHttpResponse& response, bool checked, const char* text, const char* params);
// The variable a device-record column reads: the reference, or for a bare
// device name the device's events variable "TEVE".
XCWString deviceRecordReference(const XCWString& reference);
// The shared period arithmetic of the tables' toolbars, by groupBy ("DAY",
// "WEEK", "MONTH", "3MONTH", "YEAR"; any other text a free period): the
// begin of the period before [begin, end) and the end of the one after it,
// computed in local time and given in UTC. "3MONTH" steps between quarters
// (October before any month of the first quarter, January after any of the
// last).
XCDateTime tablePeriodBack(const XCString& groupBy, const XCDateTime& begin, const XCDateTime& end);
XCDateTime tablePeriodNext(const XCString& groupBy, const XCDateTime& begin, const XCDateTime& end);
// The regional first day of the week (1 Sunday ... 7), 1 when unset.
int tableFirstDayOfWeek();
// "<" element ">" the compact date "</" element ">".
void writeTableDateElement(XCHttpResponse& response, const char* element, const XCDateTime& date);
// "<button><type>" type "</type><enabled>" T/F "</enabled><text>" the text
// id "</text><info>ALL</info>" and the picture when it loads.
void writeTableButtonHead(XCHttpResponse& response, const char* type, bool enabled, int textId,
                          const wchar_t* image);
// "<info>ALL</info>" for all three flags, else "<info>VALUES</info>",
// "<info>TABLEINFO</info>" and "<info>TOOLBAR</info>" for those set.
void writeTableInfoFlags(XCHttpResponse& response, int infoFlags);
// The period of a title by groupBy: the dates of [begin, end) with the
// client's patterns and the period's text id.
void writeTablePeriodTitle(XCHttpResponse& response, const XCString& groupBy, const XCDateTime& begin,
                           const XCDateTime& end);

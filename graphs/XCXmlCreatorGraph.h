#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "graphs/GraphParameters.h"

class XCHttpRequestHeader;
class XCHttpResponse;
class XCLoggerData;
class XCXmlGraphSubset;
class XCXmlGraphZone;

// The answer of services/logger/graph.xml: one XML document plotting the
// logged values of one or more variables over a period. The first accepted
// variable fixes the graph type; every variable becomes a series, the series
// are spread over zones and axes, the records are loaded from the devices'
// files (each go-back group over its own window), aggregated, and the
// document is written straight into the answer as it goes, never built
// whole in memory. One builder serves one request.
class XCXmlCreatorGraph {
public:
    XCXmlCreatorGraph();
    XCXmlCreatorGraph(const XCXmlCreatorGraph&) = delete;
    XCXmlCreatorGraph& operator=(const XCXmlCreatorGraph&) = delete;
    ~XCXmlCreatorGraph();

    // Copies the block (its begin and end are ignored: they become the
    // earliest window begin and the latest window end) and the three
    // switches. externalRecords, when given, stays the caller's and is
    // written in place of the records the builder would load. Returns true.
    bool setParameters(const GraphParameters& parameters, bool writeXmlDeclaration,
                       XCLoggerData* externalRecords, bool mixUnitsInZone);
    // Adds a variable; true when it became a series. Refused: a name that
    // does not bind or whose information cannot be read, a variable of
    // another graph type than the first one, or one whose series does not
    // recognise its code.
    bool addVariable(GraphVariableRequest& request);
    bool addVariable(const wchar_t* name, int length, int scaleKind, int windowIndex);
    // The values (points times variables) a graph of records read in
    // slices shows at most: a longer one is refused in words.
    static const size_t kShownValueLimit = 150000;
    // What a value of the records read for a graph takes while the answer
    // holds them: its share of a row, the row's list node and its cell, as
    // the heap holds them (a graph of 8 variables at its limit, 149,760
    // values, raised a release daemon's resident memory by 7.4 MiB, 52 bytes
    // a value: 56 are claimed; under the address sanitizer 9.4 MiB, 66 a
    // value: 72 are).
    static int64_t heldPerValue();
    // Reads the standard graph's points, and the interval graphs' records,
    // before the answer's head (a graph of another kind, or of records
    // given by the caller, reads as it writes), once the room they may take
    // has been claimed in the budget of answers in flight
    // (XCParkedAnswer::claimRoom: the values of every variable's window at
    // the graph's period, at most the limit of its kind, heldPerValue
    // bytes each), which holds until the builder goes. False, with the
    // words and the status the request is refused with: 413 when the points
    // would be more than kShownValueLimit (or the records than a whole read
    // holds), 503 when the budget had no room for them in time or the
    // client has left.
    bool prepare(XCString& refusal, int& status);
    // Writes the whole answer, head included; false, writing nothing, when
    // no variable was accepted.
    bool writeXml(const XCHttpRequestHeader& head, XCHttpResponse& out);
    // Marks the answer "<notCopied>T</notCopied>": its span may hold records
    // a central server has not copied from their building yet.
    void setNotCopied(bool notCopied) { m_notCopied = notCopied; }

    // The graph type a variable's property flags (their low word) ask for.
    static int graphTypeOfFlags(uint32_t lowWord);
    // The aggregation period in seconds for the parameters' period, plotted
    // span and request window, and the smallest store period of the series
    // (2147483647 while none is known).
    static int aggregationSeconds(const GraphParameters& parameters, int minStorePeriod);

    // Where the stored records of the graph's devices begin (to the start of
    // its week, or a file driver's file span earlier) and end (widened the
    // same way); invalid when no driver knows. The local variant plots this
    // range when a request gives no dates.
    XCDateTime findEarliestDataTime() const;
    XCDateTime findLatestDataTime() const;

    // The toolbar buttons: the window before, after and again, the groups
    // (from the local begin of the graph) and the aggregation periods; and
    // for the graphs of one record the previous, next and shown record.
    // Each returns 1.
    int writeBackButton(XCHttpResponse& out);
    int writeNextButton(XCHttpResponse& out);
    int writeGotoButton(XCHttpResponse& out);
    int writeGroupByButton(XCHttpResponse& out, const XCDateTime& localBegin);
    int writePeriodButton(XCHttpResponse& out);
    int writeRecordBackButton(XCHttpResponse& out, const XCDateTime& previous);
    int writeRecordNextButton(XCHttpResponse& out, const XCDateTime& next);
    int writeRecordGotoButton(XCHttpResponse& out, const XCDateTime& shown);
    // The record time of the series' files nearest to the target and, with
    // the toolbar asked, the record times before and after that one; the
    // times not found stay invalid. Returns true.
    bool findRecordTimes(const XCDateTime& target, XCDateTime& nearest, XCDateTime& previous,
                         XCDateTime& next) const;

    int getGraphType() const { return graphType; }
    int getMinStorePeriod() const { return minStorePeriod; }
    const GraphParameters& parameters() const { return m_parameters; }
    const std::vector<XCXmlGraphZone*>& zones() const { return m_zones; }
    const std::vector<XCXmlGraphSubset*>& subsets() const { return m_subsets; }

private:
    struct GraphVariableEntry {
        XCWString plainName;
        XCWString fullName;
        XCWString device;
        int goBack = 0;
        int groupColumn = -1;
        int mainColumn = -1;
        XCDateTime windowBegin, windowEnd;
    };

    // Without dates, the local variant takes the drivers' data range (the
    // interval bodies end a second after the latest record, or a week after
    // the earliest); otherwise the default window of the group applies.
    void applyDataRangeOrDefaultWindow(bool intervalBody);
    void applyDefaultWindow();
    std::vector<XCWString> deviceNames() const;
    // Reads the variables' records whole into main, a go-back group at a
    // time; false when they would hold more than main's limit of cells.
    bool loadRecords(XCLoggerData& main);
    // The points read a slice of the window at a time and condensed as
    // they come, into main (the go-back variables' over their own
    // windows); false when the
    // variables' records cannot be read in slices (nothing read), and full
    // set when the points were more than a graph may show.
    bool streamRecords(XCLoggerData& main, bool& full);
    // The values a standard graph's points hold at most, judged before a
    // record is read: each variable's window over the graph's period (the
    // records, where they are no closer together than that period, make
    // no more points), at most kShownValueLimit.
    size_t expectedPointValues() const;
    // Claims the room of that many values (m_room); false, the answer to be
    // refused, when none came (m_roomRefused).
    bool claimValues(size_t values);
    void writeStdBody(XCHttpResponse& out);
    // Reads the records of the interval graphs (DEVQ, SQUARE) whole over
    // the window, holding no more than an answer read whole may; false when
    // they would hold more.
    bool loadIntervalRecords(XCLoggerData& data);
    void writeIntervalBody(XCHttpResponse& out);
    void writeRecordBody(XCHttpResponse& out);
    // "<button>", its type, enabled flag, text, info and image (when the
    // image file exists).
    void writeButtonHead(XCHttpResponse& out, const char* type, bool enabled, int textId,
                         const wchar_t* image) const;
    // The variables as "<var>" elements, then "</params>".
    void writeVariableParams(XCHttpResponse& out) const;
    // "<params>" with the window, the period, the group and the variables.
    void writeWindowParams(XCHttpResponse& out, const XCDateTime& begin, const XCDateTime& end) const;
    // A record back or next button: enabled with a valid target, which it
    // carries up to the shown record.
    void writeRecordStepButton(XCHttpResponse& out, const XCDateTime& target, int textId,
                               const wchar_t* image) const;
    // "<toolbar>" with the back, next, go-to and group buttons, the period
    // button when asked, "</toolbar>".
    void writeWindowToolbar(XCHttpResponse& out, bool withPeriod);

    GraphParameters m_parameters;
    bool m_notCopied = false;
    std::vector<GraphVariableEntry> m_entries;
    std::vector<XCXmlGraphZone*> m_zones;
    std::vector<XCXmlGraphSubset*> m_subsets;
    int minStorePeriod;
    int graphType;
    bool writeXmlDeclaration;
    bool mixUnitsInZone;
    std::vector<XCWString> variableNames;
    XCLoggerData* externalRecords;
    // The room claimed for the records prepare reads, standing until the
    // builder goes (after them: members go in the reverse order).
    XCAnswerMemory::Claim m_room;
    bool m_roomRefused = false;
    // The points prepare read for the standard or interval graph's body.
    std::unique_ptr<XCLoggerData> m_prepared;
};

/*
 * Writes a "status" element with one "state" for each row of a constant table, in table order. The
 * rows fix the values and texts; the widget supplies only the two colours.
 */
#include "views/framework/XCDriverControlStatus.h"

#include "foundation/text/TextIds.h"
#include "views/framework/XCViewSink.h"

namespace {

struct StatusStateRow {
    int value;
    int textNumber;
    // Decides whether the state carries the widget's colours: value 2 does, value 17 does not.
    bool coloured;
};

const StatusStateRow kStatusStates[] = {
    {17, 33066, false}, {129, 34440, false}, {4, 33067, false},   {2, 190, true},
    {18, 186, true},    {34, 24511, true},   {66, 188, true},     {130, 189, true},
    {258, 33068, true}, {514, 34658, true},  {513, 36138, false},
};

} // namespace

XCDriverControlStatus::XCDriverControlStatus() : stateBackgroundColor(255), stateTextColor(16777215) {}

XCDriverControlStatus::~XCDriverControlStatus() = default;

void XCDriverControlStatus::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"status");
    describeCommon(sink, size, withFont);
    for (const StatusStateRow& row : kStatusStates) {
        sink.open(L"state");
        sink.leafInt(L"value", row.value);
        XCWString id;
        makeStringIdW(row.textNumber, id);
        XCText text(id.data());
        // The list only borrows the address of a local text, so it must not be passed to anything
        // that deletes its entries or keeps them past this pass.
        TextList list{&text};
        describeTextList(sink, list);
        if (row.coloured) {
            sink.leafHex6(L"backgroundColor", stateBackgroundColor);
            sink.leafHex6(L"textColor", stateTextColor);
        }
        sink.close();
    }
    sink.close();
}

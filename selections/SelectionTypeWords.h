#pragma once

class SelectionTypeSet;

// The words by which requests name selection types ("type=GARM").
//
// Every word sets its one bit, except the category words "GRAPH", "TABLE"
// and "LOGGER", which add the graph, table and logger masks of
// XCTelvaroFlags (so they need its instance), and "ALL", which a variable
// selection request reads as the standard kind (bit 6) and a device or
// variable listing as every type. The words "WATT", "CLW", "TLOG" and
// "TCLW102" are understood by the listings only.
enum class SelectionRequestKind {
    VariableSelection, // services/devices/varsSelection
    DeviceListing      // device and variable listings
};

// Adds what the word stands for to the set. False, with the set unchanged,
// for a word the kind of request does not understand. Words are matched
// exactly, case included; a null word is not understood.
bool addSelectionTypeWord(SelectionTypeSet& set, const wchar_t* word, SelectionRequestKind kind);

#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDateTime;

// Names of the monthly data files of the drivers:
// "<data folder><yyyy>/<mm>/<driver name> <mm>-<yyyy>.<extension>".
//
// File kinds: 0 STD, 1 EVQ, 2 H24, 3 STP, 4 EVE, 5 WAT, 7 HST, 8 CWF,
// 9 EVA, 10 POF, 11 SUC, 12 PKC, 14 MEKES, 15 TVF, 16 TVV, 17 CMT, 19 LOG;
// every other kind is STD.

// The data file's extension of a kind ("std" for kinds without their own).
const wchar_t* dataFileExtension(unsigned kind);
// The index file's extension of a kind: "i" + the data extension, but "dat"
// for kind 11 and "istd" for the typed-field kinds 15 and 16.
const wchar_t* indexFileExtension(unsigned kind);

// Whether a driver name can be part of a data-file name without the path
// leaving its month folder: not empty, no "/" or "\", no "..", no control
// character.
bool isSafeDataFileName(const XCWString& name);

// Formats the path of the month that contains the date into the buffer
// (size in wide characters, terminator included). The buffer is left empty,
// which names no file, when the folder is empty, the name is not safe, the
// date is invalid or the whole path does not fit. True when a path was
// written.
bool formatDataFilePath(wchar_t* buffer, size_t size, const XCWString& folder, const XCWString& name,
                        const XCDateTime& month, const wchar_t* extension);

// The first day (00:00:00) of the month `offset` months after the date's
// month (before it for a negative offset); the monthly files are walked by it.
XCDateTime dataFileMonth(const XCDateTime& date, int offset);

// The data folder of the setup object; empty when there is none.
XCWString currentDataFolder();

// Gives the monthly files of `from` the name `to`: in every month folder
// (data folder, numbered year, numbered month) each file named
// "<from> MM-YYYY.<ext>" of that month becomes "<to> MM-YYYY.<ext>" (data,
// index and any other kind alike). Names are compared literally, never as
// a pattern; an unsafe name (isSafeDataFileName) renames nothing, and a
// file whose new name is taken stays as it is. The number of files renamed.
int renameMonthDataFiles(const XCWString& from, const XCWString& to);

// The sub-folders of a folder (ending in "/") whose names are decimal
// numbers (the year and month folders of the data folder): the number and
// the name of each.
std::vector<std::pair<int, std::wstring>> numberedSubfolders(const std::wstring& folder);
// Whether a file at the path opens for reading.
bool dataFileExists(const std::wstring& path);
// Moves the file `name` of the folder aside, to "__delNN__<name>" with the
// first NN from 00 to 99 whose name is free (when all are taken, the 99th
// is removed and reused). False when the rename failed.
bool retireDataFile(const std::wstring& folder, const std::wstring& name);

#pragma once

// Upkeep of the data folder (the setup's data path), which holds one folder
// per year ("2024") and in it one folder per month ("03") with the monthly
// data files of the drivers. The disk watch calls these every few minutes:
// while there is not enough free space, one month goes per check.

// True when the file system of the data folder has more free space than the
// setup's minimum, when the minimum is negative, or when the file system
// cannot be read.
bool hasEnoughDiskSpace();

// True when the setup's minimum is larger than the whole file system of the
// data folder, so that no deletion could ever satisfy it (a configuration
// error); false when the file system cannot be read.
bool isDiskMinimumBeyondFileSystem();

// Deletes the oldest month folder of the data folder with everything in it,
// then its year folder when that is left empty. Only folders whose names
// are a year (decimal digits, above 0) and a month (decimal digits, 1 to
// 12) count; nothing else is touched, and a month that is not older than
// the current UTC month is never deleted. True when a month was deleted or
// there was none to delete; false when the oldest month is the current one
// (or a later one, after the clock went back).
bool removeOldestDataMonth();

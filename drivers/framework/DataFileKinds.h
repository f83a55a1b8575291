#pragma once

// The kinds of data file a device's variables are stored in, as the store
// information of a variable names them, and the variable that holds the
// date of a record. The store writers and the history queries share them.
constexpr int kDateVariable = 313;
constexpr unsigned kStdKind = 0;
constexpr unsigned kEveKind = 4;
constexpr unsigned kWattKind = 5;
constexpr unsigned kClwKind = 8;
constexpr unsigned kTvfKind = 15;
constexpr unsigned kTvvKind = 16;

#pragma once

#include "foundation/text/XCStringT.h"

// Loads the process-wide language table from the folder: the configured
// language's table "telvaro.<code>.stc" with the English table as fallback,
// else the Spanish one with the English fallback, else the English one
// alone. The code of the table loaded becomes the setup's current language.
// False when none of them loads.
bool initializeLanguage(const XCWString& folder);

// A reload that keeps the tables in force says again what their load said
// of a table it could not use (the line a start prints); nothing when the
// table asked for was used.
void nameUnusableLanguageTableAgain();

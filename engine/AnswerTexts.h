#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/wire/writeTextElement.h"

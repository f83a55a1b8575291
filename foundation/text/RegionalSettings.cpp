#include "foundation/text/RegionalSettings.h"

#include "foundation/text/LanguageTable.h"

namespace {

RegionalSettings& record() {
    static RegionalSettings settings;
    return settings;
}

} // namespace

RegionalSettingsHalf<XCWString>& getRegionalSettings() {
    return record().wide;
}

RegionalSettingsHalf<XCString>& getRegionalSettingsNarrow() {
    return record().narrow;
}

void setDayName(int32_t day, const XCWString& name) {
    if (day >= 1 && day <= 7)
        record().wide.dayNames[day - 1] = name;
}

void setDayName(int32_t day, const XCString& name) {
    if (day >= 1 && day <= 7)
        record().narrow.dayNames[day - 1] = name;
}

void setDayNameFromText(int32_t day, int32_t textId) {
    XCWString wide;
    setDayName(day, getLanguageString(textId, wide));
    XCString utf8;
    setDayName(day, getLanguageStringUtf8(textId, utf8));
}

char getDecimalSeparatorChar() {
    return record().narrow.decimalSeparator.data()[0];
}

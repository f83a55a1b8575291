#pragma once

// The sunrise and sunset algorithm of the Almanac for Computers (1990),
// zenith 90.83 degrees, all angles in degrees.

enum SunEventStatus { SunEventFound = 1, SunNeverSets = -1, SunNeverRises = -2 };

// The UTC time of day, in hours from 0 up to (not including) 24, of the
// sunrise (rising) or sunset on the given day of the year (1 on January 1)
// at a place (longitude east, latitude north). SunEventFound with the time;
// SunNeverRises or SunNeverSets on days without that event. Arguments that
// are not finite numbers, or so large that no time of day results, count as
// a day without the event (SunNeverRises).
int computeSunEventUtcHours(int dayOfYear, double longitude, double latitude, bool rising, double& hours);

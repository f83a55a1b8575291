#!/usr/bin/python3
"""An independent computation of sunrise and sunset for the tests.

Usage:
  sun_times.py YYYY-MM-DD LONGITUDE LATITUDE [YYYY-MM-DD LONGITUDE LATITUDE ...]

For each UTC date and place (a longitude east and a latitude north, in
degrees), prints one line:
  "<rise> <set>"
where each is the UTC time of day in seconds (whole hour, minute and second
of the event, as the almanac's last step cuts them), or "never-rises" /
"never-sets" on a day without that event.

The method is the one of the Almanac for Computers (1990) of the Nautical
Almanac Office, United States Naval Observatory, for the official zenith of
90 degrees 50 minutes; it is written out here from the published steps.
"""
import datetime
import math
import sys

ZENITH = 90.0 + 50.0 / 60.0


def sin_d(x):
    return math.sin(math.radians(x))


def cos_d(x):
    return math.cos(math.radians(x))


def tan_d(x):
    return math.tan(math.radians(x))


def into_range(value, span):
    return value % span


def event(day_of_year, longitude, latitude, rising):
    lng_hour = longitude / 15.0
    t = day_of_year + ((6.0 if rising else 18.0) - lng_hour) / 24.0
    mean_anomaly = 0.9856 * t - 3.289
    true_longitude = into_range(
        mean_anomaly
        + 1.916 * sin_d(mean_anomaly)
        + 0.020 * sin_d(2.0 * mean_anomaly)
        + 282.634,
        360.0,
    )
    right_ascension = into_range(math.degrees(math.atan(0.91764 * tan_d(true_longitude))), 360.0)
    # Same quadrant as the true longitude.
    right_ascension += 90.0 * math.floor(true_longitude / 90.0) - 90.0 * math.floor(right_ascension / 90.0)
    right_ascension /= 15.0
    sin_dec = 0.39782 * sin_d(true_longitude)
    cos_dec = math.cos(math.asin(sin_dec))
    cos_h = (cos_d(ZENITH) - sin_dec * sin_d(latitude)) / (cos_dec * cos_d(latitude))
    if cos_h > 1.0:
        return "never-rises"
    if cos_h < -1.0:
        return "never-sets"
    hour_angle = math.degrees(math.acos(cos_h))
    if rising:
        hour_angle = 360.0 - hour_angle
    hour_angle /= 15.0
    local_mean_time = hour_angle + right_ascension - 0.06571 * t - 6.622
    ut = into_range(local_mean_time - lng_hour, 24.0)
    hour = int(ut)
    minutes = (ut - hour) * 60.0
    minute = int(minutes)
    second = int((minutes - minute) * 60.0)
    return str(hour * 3600 + minute * 60 + second)


def main():
    args = sys.argv[1:]
    for i in range(0, len(args), 3):
        day_of_year = datetime.date.fromisoformat(args[i]).timetuple().tm_yday
        longitude = float(args[i + 1])
        latitude = float(args[i + 2])
        print(event(day_of_year, longitude, latitude, True), event(day_of_year, longitude, latitude, False))


if __name__ == "__main__":
    main()

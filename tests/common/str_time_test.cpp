// Clock time, NMEA, date and GPS-time conversions.
#include "common/str_util.h"

#include "common_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace str_util;
namespace chr = std::chrono;

// The library keeps state between calls, such as the date text remembered in DateTexts, so reset()
// runs on both sides of each test to keep one test's readings out of the next.
class StrTime : public common_test::CommonTest {
protected:
    void SetUp() override {
        CommonTest::SetUp();
        str_util::reset();
    }
    // Teardown mirrors setup: the library is reset while the base fixture is still in place.
    void TearDown() override {
        str_util::reset();
        CommonTest::TearDown();
    }
};

TEST_F(StrTime, ClockTexts) {
    common_test::ScratchDir dir;  // the second reader reports into the error file
    struct Case {
        const char* text;
        double value;
        int32_t ierr;
    };
    // A clock text needs two colons: 12:30:45 is 12 + 30/60 + 45/3600 = 12.5125, while 12:30 is
    // refused. A leading minus covers the whole time, so -1:30:00 is -1.5, but a minus on the
    // minutes covers only them: 12:-3:00 is 12 - 3/60 = 11.95.
    const Case cases[] = {
        {"12:30:45", 12.5125, 0}, {"12.5", 12.5, 0}, {"123:45:00", 123.75, 0},
        {"-1:30:00", -1.5, 0}, {"0:00:59.5", 59.5 / 3600, 0}, {"12:30", -9, 1},
        // minutes and seconds are not held below 60 (nothing reads them so)
        {"12:60:00", 13.0, 0}, {"12:30:60", 12.5 + 1.0 / 60, 0}, {"12:75:00", 13.25, 0},
        {"25:00:00", 25.0, 0}, {"12:-3:00", 11.95, 0}, {"1x:30:00", -9, 1},
        {":30:00", -9, 1}, {"12::00", -9, 1}, {"", -9, -1}, {"12:3*:00", -9, -1},
    };
    for (const auto& c : cases) {
        double v = 0, w = 0;
        int32_t ierr = 9, jerr = 9;
        str_to_r8time(c.text, -9, v, ierr);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(ierr, c.ierr) << c.text;
        // the second reader agrees on every clock text
        if (std::string(c.text).find(':') != std::string::npos) {
            // Only texts with a colon are compared, because the readers differ on a bare number:
            // str_to_r8time takes it as hours, this one as seconds.
            dhours_from_shhmmss(c.text, -9, w, jerr, log_file::shown);
            EXPECT_DOUBLE_EQ(w, c.value) << c.text;
            EXPECT_EQ(jerr, c.ierr) << c.text;
        }
    }
    double h = 0;
    int32_t ierr = 9;
    // 5400 seconds / 3600 = 1.5 hours.
    dhours_from_shhmmss("5400", -9, h, ierr, log_file::shown);
    EXPECT_EQ(h, 1.5);
    EXPECT_EQ(ierr, 0);
    // The sign is an argument of its own and applies to the sum: -(1 + 30/60) = -1.5.
    dhours_from_ihhmmss(-1, 1, 30, 0.0f, h);
    EXPECT_EQ(h, -1.5);
}

TEST_F(StrTime, ClockReportsName) {
    common_test::ScratchDir dir;
    int32_t ierr = 0;
    ierr = log_file::log_initialize("temtest");
    double v = 0;
    fld_to_r8time(4, "GPS.TIME=1x:30:00", "1x:30:00", "Gps.Time", 0.0, v, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    fld_to_r8time(5, "GPS.TIME=", "", "Gps.Time", 0.0, v, ierr, log_file::shown);  // blank: nothing
    EXPECT_EQ(ierr, -1);
    // These three calls reach three different messages: no colon and no number either, too few
    // colons, and two colons around an unreadable part. They take no record, so their reports have
    // no record lines.
    dhours_from_shhmmss("abc", 0.0, v, ierr, log_file::shown);
    dhours_from_shhmmss("12:30", 0.0, v, ierr, log_file::shown);
    dhours_from_shhmmss("12:3x:00", 0.0, v, ierr, log_file::shown);
    fld_nmea_to_r8time(6, "$GPGGA,12x045", "12x045", "Gps.Utc", 0.0, v, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    fld_nmea_to_r8deg(7, "$GPGGA,45x0.5", "45x0.5", "Gps.Lat", 0.0, v, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    // Five characters stand before the decimal point here against four in the call above, and the
    // message names dddmm.mmm instead of ddmm.mmm.
    fld_nmea_to_r8deg(8, "$GPGGA,1x130.5", "1x130.5", "Gps.Lon", 0.0, v, ierr, log_file::shown);
    EXPECT_EQ(ierr, 1);
    fld_nmea_to_r8deg(9, "$GPGGA,30.5", "30.5", "Gps.Lat", 0.0, v, ierr, log_file::shown);  // no message
    EXPECT_EQ(ierr, 1);
    const std::vector<std::string> want = {
        " temtest v1.00a",
        " ",
        " ERROR reading hh:mm:ss Gps.Time value from \"1x:30:00\"",
        " Record number 4",
        " GPS.TIME=1x:30:00",
        " ",
        " ERROR: Did not find expected hh:mm:ss.s format in \"abc\"",
        " Was also unable to read as seconds.",
        " ",
        " ERROR: Did not find expected hh:mm:ss.s format in \"12:30\"",
        " ",
        " ERROR reading hh:mm:ss.s value from \"12:3x:00\"",
        " ",
        " ERROR reading hhmmss.ss Gps.Utc value from 12x045",
        " Record number 6",
        " $GPGGA,12x045",
        " ",
        " ERROR reading NMEA-format ddmm.mmm Gps.Lat value from 45x0.5",
        " Record number 7",
        " $GPGGA,45x0.5",
        " ",
        " ERROR reading NMEA-format dddmm.mmm Gps.Lon value from 1x130.5",
        " Record number 8",
        " $GPGGA,1x130.5",
    };
    EXPECT_EQ(common_test::read_lines(dir.file("temtest.err")), want);
}

TEST_F(StrTime, WritingDecimalHours) {
    struct Case {
        double hours;
        int32_t digits;
        const char* text;
    };
    // 59.9996 seconds round to 60.000 at three decimals, and the carry has to run through the
    // minutes into the hour instead of printing 60.
    const double just_below = 1 + 59.0 / 60 + 59.9996 / 3600;
    // Seconds are settled to thousandths, and fewer digits then cut rather than round: 45.678
    // gives 45.6 and 45.67. The digit count is held to 0 to 3, so 5 writes three decimals and -2
    // writes none. The minus sign survives when the hour is zero.
    const Case cases[] = {
        {12.5125, 3, "12:30:45.000"}, {12.5125, 0, "12:30:45"}, {-0.5, 1, "-00:30:00.0"},
        {123.5, 3, "123:30:00.000"}, {just_below, 3, "02:00:00.000"},
        {2.0 - 1e-10, 3, "02:00:00.000"},  // within a microsecond of the hour
        {12 + 30.0 / 60 + 45.678 / 3600, 1, "12:30:45.6"},
        {12 + 30.0 / 60 + 45.678 / 3600, 2, "12:30:45.67"}, {0.0, 5, "00:00:00.000"},
        {0.0, -2, "00:00:00"},
    };
    for (const auto& c : cases) {
        std::string s;
        dhours_to_shhmmss(c.hours, c.digits, s, log_file::shown);
        EXPECT_EQ(s, c.text) << c.hours;
    }
    int32_t sign, h, m;
    float sec;
    // The time is 0.36 microseconds short of two hours. Split without care it would give 1 h 59
    // min and a remainder that a float rounds to 60.0, so the value has to snap to the full hour
    // first.
    dhours_to_ihhmmss(2.0 - 1e-10, sign, h, m, sec);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(sec, 0.0f);
    // The sign comes back separately, and the hours, minutes and seconds are those of the absolute
    // value.
    dhours_to_ihhmmss(-12.5125, sign, h, m, sec);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 30);
    EXPECT_EQ(sec, 45.0f);
}

TEST_F(StrTime, Nmea) {
    double d = 0;
    // The clock fields are packed as decimal digits of one number: 12 h 30 min 45 s becomes
    // 123045.
    nmea_dhhmmss_from_dhours(12.5125, d);
    EXPECT_NEAR(d, 123045.0, 1e-6);
    std::string s;
    nmea_shhmmss_from_dhours(9.5, s);
    EXPECT_EQ(s, " 093000.00");
    // One millisecond before 09:30 is 09:29:59.999, which rounds to 60.00 seconds at two decimals.
    nmea_shhmmss_from_dhours(9.5 - 0.001 / 3600, s);  // a carry through every field
    EXPECT_EQ(s, " 093000.00");
    // 59.994 rounds down to 59.99, so the last moment of the day stays clear of a carry into hour
    // 24.
    nmea_shhmmss_from_dhours(23 + 59.0 / 60 + 59.994 / 3600, s);
    EXPECT_EQ(s, " 235959.99");

    struct Case {
        const char* field;
        double value;
        bool deg;
    };
    // Fields are split from the right of the whole part. In a position the last two digits are
    // minutes, so 12130.25 is 121 degrees and 30.25 minutes. In a time they are seconds, with the
    // minutes before them, so -13045 is -(1 + 30/60 + 45/3600) = -1.5125.
    const Case cases[] = {
        {"123045.5", 12 + 30.0 / 60 + 45.5 / 3600, false}, {"-13045", -1.5125, false},
        {"4530.5", 45 + 30.5 / 60, true}, {"12130.25", 121 + 30.25 / 60, true},
        {"4530", 45.5, true}, {"-4530.5", -(45 + 30.5 / 60), true},
        {"-030.5", -30.5 / 60, true},  // the sign of a position below one degree
        {"126045", 13 + 45.0 / 3600, false},  // 60 and more minutes pass
    };
    for (const auto& c : cases) {
        int32_t ierr = 9;
        if (c.deg) {
            fld_nmea_to_r8deg(1, "rec", c.field, "Gps", 0.0, d, ierr, log_file::shown);
        } else {
            fld_nmea_to_r8time(1, "rec", c.field, "Gps", 0.0, d, ierr, log_file::shown);
        }
        EXPECT_NEAR(d, c.value, 1e-12) << c.field;
        EXPECT_EQ(ierr, 0) << c.field;
    }
    // positions written and read back, both signs and below one degree
    for (double v : {12.5, -0.5, -123.75, 0.1, -45.123456, 179.999999, -0.0001}) {
        const std::string text = str_write_nmea_r8deg(v);
        int32_t ierr = 9;
        fld_nmea_to_r8deg(1, "rec", text, "Gps", 0.0, d, ierr, log_file::shown);
        EXPECT_EQ(ierr, 0) << text;
        // 179.999999 degrees has 59.99994 minutes, so a text with only four decimals of a minute
        // would be off by about 7e-7 degrees and fail.
        EXPECT_NEAR(d, v, 1e-8) << text;
    }
}

// Day numbers against the civil calendar of std::chrono (Unix day 0 is JDN 2440588).
TEST_F(StrTime, DayNumbersAgreeWithChrono) {
    constexpr int32_t kUnixEpoch = 2440588;
    auto jdn = [](chr::year_month_day ymd) {
        return static_cast<int32_t>(chr::sys_days(ymd).time_since_epoch().count()) + kUnixEpoch;
    };
    EXPECT_EQ(jday_from_iyyyymmdd(2000, 1, 1), 2451545);
    EXPECT_EQ(jday_from_iyyyymmdd(1980, 1, 6), 2444245);
    EXPECT_EQ(jday_from_iyyyymmdd(2023, 7, 21), 2460147);
    // The fixed seed repeats the same days on every run, so a failure can be reproduced.
    std::mt19937 rng(21);
    for (int t = 0; t < 2000; ++t) {
        // The cast comes before the subtraction because the generator returns an unsigned value,
        // which would wrap instead of going below zero.
        const int32_t day = static_cast<int32_t>(rng() % 200000) - 100000;  // about 1700..2250
        const chr::year_month_day ymd{chr::sys_days{chr::days{day}}};
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
        ASSERT_EQ(jday_from_iyyyymmdd(y, m, d), day + kUnixEpoch);
        int32_t yy, mm, dd;
        // The inverse starts from the chrono day, not from the forward result, so each direction
        // is checked on its own.
        jday_to_iyyyymmdd(day + kUnixEpoch, yy, mm, dd);
        ASSERT_EQ(yy, y);
        ASSERT_EQ(mm, m);
        ASSERT_EQ(dd, d);
    }
    EXPECT_EQ(jdn(chr::year{2023} / 7 / 21), 2460147);
}

TEST_F(StrTime, DateTexts) {
    struct Case {
        const char* text;
        int32_t jday, ierr;
    };
    const int32_t d85 = jday_from_iyyyymmdd(1985, 7, 21);
    // The separator decides the order in str_to_julianday: slashes mean month first, dashes year
    // first. That is why 7-21-2023 fails, with 21 as its month. Two-digit years are completed (23
    // is 2023, 85 is 1985), and a clock time after the date is ignored.
    const Case cases[] = {
        {"07/21/2023", 2460147, 0}, {"7/21/23", 2460147, 0}, {"2023-07-21", 2460147, 0},
        {"7/21/85", d85, 0}, {"07/21/2023 12:00:00", 2460147, 0}, {"7-21-2023", -1, 1},
        {"2023/07/21", -1, 1},  // month first: month 2023 is no month
        {"13/01/2023", -1, 1}, {"12/32/2023", -1, 1}, {"12/1", -1, 1}, {"", -1, -1},
        {"*", -1, -1},
    };
    for (const auto& c : cases) {
        int32_t jd = 0, ierr = 9;
        str_to_julianday(c.text, -1, jd, ierr);
        EXPECT_EQ(jd, c.jday) << c.text;
        EXPECT_EQ(ierr, c.ierr) << c.text;
    }
    int32_t jd = 0, ierr = 9;
    // The direct readers fix the order themselves and accept the other separator: dashes with the
    // month first here, slashes with the year first below.
    jday_from_smmddyyyy("07-21-2023", -1, jd, ierr);
    EXPECT_EQ(jd, 2460147);
    jday_from_syyyymmdd("23/7/21", -1, jd, ierr);
    EXPECT_EQ(jd, 2460147);
    // a text read before comes from memory, whatever the default
    jday_from_syyyymmdd("23/7/21", -5, jd, ierr);
    EXPECT_EQ(jd, 2460147);
    EXPECT_EQ(ierr, 0);
    std::string s;
    jday_to_syyyymmdd(2460147, s);
    EXPECT_EQ(s, "2023-07-21");
    jday_to_smmddyyyy(2460147, s);
    EXPECT_EQ(s, "07/21/2023");
    // Day numbers of zero and below are written as an asterisk, which str_to_julianday reports as
    // missing, so a missing date stays missing when read back.
    jday_to_smmddyyyy(0, s);
    EXPECT_EQ(s, "*");
    jday_to_syyyymmdd(-3, s);
    EXPECT_EQ(s, "*");
    str_write_date(s, jday_from_iyyyymmdd(2026, 12, 17));
    EXPECT_EQ(s, "2026-12-17");
    str_write_date(s, jday_from_iyyyymmdd(812, 3, 4));
    EXPECT_EQ(s, "0812-03-04");
    str_write_date(s, 0);
    EXPECT_EQ(s, "*");
    // texts written are read back
    for (int32_t day : {2444245, 2451545, 2460147, 2488069}) {
        // The days run from 6 January 1980 to 31 December 2099, and both written orders have to
        // return the same day.
        int32_t back = 0;
        jday_to_smmddyyyy(day, s);
        str_to_julianday(s, -1, back, ierr);
        EXPECT_EQ(back, day) << s;
        jday_to_syyyymmdd(day, s);
        str_to_julianday(s, -1, back, ierr);
        EXPECT_EQ(back, day) << s;
    }
}

// The published list (IERS leap-seconds.list): the UTC dates from which
// TAI - UTC grew by one second after 1980; GPS - UTC = TAI - UTC - 19.
TEST_F(StrTime, GpsTimeAgainstTheLeapSecondList) {
    using chr::year;
    // Each entry is the first UTC day with the larger offset, so the 18 entries bring GPS - UTC to
    // 18 seconds from 2017 on.
    const chr::year_month_day steps[] = {
        year{1981} / 7 / 1, year{1982} / 7 / 1, year{1983} / 7 / 1, year{1985} / 7 / 1,
        year{1988} / 1 / 1, year{1990} / 1 / 1, year{1991} / 1 / 1, year{1992} / 7 / 1,
        year{1993} / 7 / 1, year{1994} / 7 / 1, year{1996} / 1 / 1, year{1997} / 7 / 1,
        year{1999} / 1 / 1, year{2006} / 1 / 1, year{2009} / 1 / 1, year{2012} / 7 / 1,
        year{2015} / 7 / 1, year{2017} / 1 / 1,
    };
    const chr::sys_days gps_epoch = year{1980} / 1 / 6;
    auto jdn = [](chr::sys_days d) { return static_cast<int32_t>(d.time_since_epoch().count()) + 2440588; };
    // GPS week and second of a UTC time, computed with chrono and the list
    auto expected = [&](chr::sys_seconds utc) {
        int leaps = 0;
        for (const auto& s : steps)
            if (utc >= chr::sys_seconds(chr::sys_days(s))) ++leaps;
        // The chrono system clock does not count leap seconds, so those passed since the GPS epoch
        // are added before splitting into weeks of 604800 seconds.
        const int64_t gps = (utc - chr::sys_seconds(gps_epoch)).count() + leaps;
        return std::pair<int32_t, int32_t>(static_cast<int32_t>(gps / 604800),
                                           static_cast<int32_t>(gps % 604800));
    };
    std::vector<chr::sys_seconds> times;
    for (const auto& s : steps) {
        // The pair brackets each step, so a table entry off by a day in either direction fails.
        times.push_back(chr::sys_days(s) - chr::seconds(1));  // last second before the step
        times.push_back(chr::sys_days(s) + chr::seconds(1800));
    }
    std::mt19937 rng(17);
    // 1500000000 seconds reach about 47.5 years past the epoch, into 2027; the expected offset
    // stays at 18 seconds after the last step.
    for (int t = 0; t < 300; ++t)
        times.push_back(chr::sys_seconds(gps_epoch) + chr::seconds(rng() % 1500000000));
    for (const auto utc : times) {
        const auto day = chr::floor<chr::days>(utc);
        const int32_t jd = jdn(day);
        const double hours = static_cast<double>((utc - day).count()) / 3600.0;
        const auto [week, second] = expected(utc);
        int32_t w, s;
        // Week and second must match exactly, although a second such as 1/3600 hour has no exact
        // binary form, so the conversion may not simply truncate.
        gps_from_utc(jd, hours, w, s);
        EXPECT_EQ(w, week) << jd << " " << hours;
        EXPECT_EQ(s, second) << jd << " " << hours;
        int32_t back_day;
        double back_hours;
        // The way back starts from the expected week and second, not from w and s, so errors in
        // the two directions cannot cancel.
        gps_to_utc(week, second, back_day, back_hours);
        EXPECT_EQ(back_day, jd) << week << " " << second;
        EXPECT_NEAR(back_hours, hours, 1e-9) << week << " " << second;
    }
    // the ruled example: 18 leap seconds in 2018
    int32_t jd;
    double h;
    // 2000 weeks are 14000 days, and 2444245 + 14000 = 2458245; 3600 - 18 leap seconds leaves 3582
    // seconds of that day.
    gps_to_utc(2000, 3600, jd, h);
    EXPECT_EQ(jd, 2458245);
    EXPECT_DOUBLE_EQ(h, 3582.0 / 3600.0);
    int32_t w, s;
    gps_from_utc(jd, h, w, s);
    EXPECT_EQ(w, 2000);
    EXPECT_EQ(s, 3600);
    // before the first leap second GPS and UTC agree
    int32_t plain_day;
    double plain_hours;
    gps_to_utc(50, 7200, jd, h);
    // This form applies no leap seconds. Week 50 falls in December 1980, before the first step, so
    // both forms must give the same day and 7200 / 3600 = 2 hours.
    gps_to_jdaydhour(50, 7200, plain_day, plain_hours);
    EXPECT_EQ(jd, plain_day);
    EXPECT_EQ(h, plain_hours);
    EXPECT_EQ(h, 2.0);
    gps_to_jdaydhour(0, 0, jd, h);
    EXPECT_EQ(jd, 2444245);
    EXPECT_EQ(h, 0);
    // the first seconds of a week lie on the previous UTC day
    gps_to_utc(2000, 5, jd, h);
    EXPECT_EQ(jd, 2458244);
    EXPECT_DOUBLE_EQ(h, 24.0 - 13.0 / 3600.0);
}

}  // namespace

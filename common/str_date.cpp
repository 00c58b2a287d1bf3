// Dates, day numbers and GPS time of str_util.
#include "common/fortran_format.h"
#include "common/real_util.h"
#include "common/str_util.h"

#include <cmath>
#include <optional>

namespace str_util {
namespace {

constexpr int32_t kGpsEpoch = 2444245;  // 1980-01-06
constexpr int64_t kWeek = 7 * 86400;


// The last text a reader converted and its day number; none at start.
struct remembered_date {
    bool set = false;
    std::string text;
    int32_t jday = 0;
    bool matches(std::string_view s) const { return set && equal_trimmed(text, s); }
    void keep(std::string_view s, int32_t jd) {
        set = true;
        text = cut(s, 16);
        jday = jd;
    }
    void forget() {
        set = false;
        text.clear();
        jday = 0;
    }
};
remembered_date mem_mdy, mem_ymd, mem_any;

enum class order { mdy, ymd };

// Three fields between the first and the last "/" or "-", each read whole;
// month 1..12 and day 1..31.
std::optional<int32_t> read_date(std::string_view text, order o) {
    const std::size_t n = len_trim(text);
    const auto i1 = text.find_first_of("/-");
    const auto i2 = text.find_last_of("/-");
    if (i1 == std::string_view::npos || i1 < 1 || i2 + 1 >= n || i2 <= i1 + 1) return std::nullopt;
    int32_t first, middle, last;
    if (!read_item_i4(text.substr(0, i1), first) ||
        !read_item_i4(text.substr(i1 + 1, i2 - i1 - 1), middle) ||
        !read_item_i4(text.substr(i2 + 1, n - i2 - 1), last))
        return std::nullopt;
    int32_t year = o == order::mdy ? last : first;
    const int32_t month = o == order::mdy ? first : middle;
    const int32_t day = o == order::mdy ? middle : last;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (year < 70) year += 2000;
    if (year < 100) year += 1900;
    return jday_from_iyyyymmdd(year, month, day);
}

void date_reader(std::string_view s, int32_t iDefault, int32_t& iJDay, int32_t& ierr, order o,
                 remembered_date& mem) {
    if (mem.matches(s)) {
        iJDay = mem.jday;
        ierr = 0;
        return;
    }
    ierr = 1;
    iJDay = iDefault;
    if (is_missing(s)) {
        ierr = -1;
        return;
    }
    const auto jd = read_date(s, o);
    if (!jd) return;
    iJDay = *jd;
    ierr = 0;
    mem.keep(s, iJDay);
}

// Leap count of a day: the number of table entries before it.
int32_t leap_count(int32_t jday) {
    for (std::size_t k = JDayLeapSec.size(); k > 0; --k)
        if (JDayLeapSec[k - 1] < jday) return static_cast<int32_t>(k);
    return 0;
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int32_t jday_from_iyyyymmdd(int32_t iYYYY, int32_t imm, int32_t idd) {
    const int64_t y = iYYYY, m = imm, d = idd;
    const int64_t a = (m - 14) / 12;
    const int64_t jd = d - 32075 + 1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - 12 * a) / 12 -
                       3 * ((y + 4900 + a) / 100) / 4;
    return static_cast<int32_t>(jd);
}

void jday_to_iyyyymmdd(int32_t iJDay, int32_t& iYYYY, int32_t& imm, int32_t& idd) {
    int64_t l = int64_t{iJDay} + 68569;
    const int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int64_t j = 80 * l / 2447;
    idd = static_cast<int32_t>(l - 2447 * j / 80);
    l = j / 11;
    imm = static_cast<int32_t>(j + 2 - 12 * l);
    iYYYY = static_cast<int32_t>(100 * (n - 49) + i + l);
}

void jday_from_smmddyyyy(std::string_view sMMDDYYYY, int32_t iDefault, int32_t& iJDay,
                         int32_t& ierr) {
    date_reader(sMMDDYYYY, iDefault, iJDay, ierr, order::mdy, mem_mdy);
}

void jday_from_syyyymmdd(std::string_view sYYYYMMDD, int32_t iDefault, int32_t& iJDay,
                         int32_t& ierr) {
    date_reader(sYYYYMMDD, iDefault, iJDay, ierr, order::ymd, mem_ymd);
}

void str_to_julianday(std::string_view sDate, int32_t iDefault, int32_t& iJDay, int32_t& ierr) {
    if (mem_any.matches(sDate)) {
        iJDay = mem_any.jday;
        ierr = 0;
        return;
    }
    if (sDate.find('/') != std::string_view::npos) {
        jday_from_smmddyyyy(sDate, iDefault, iJDay, ierr);
    } else {
        jday_from_syyyymmdd(sDate, iDefault, iJDay, ierr);
    }
    if (ierr == 0) mem_any.keep(sDate, iJDay);
}

void jday_to_syyyymmdd(int32_t iJDay, std::string& sYYYYMMDD) {
    if (iJDay <= 0) {
        sYYYYMMDD = "*";
        return;
    }
    int32_t y, m, d;
    jday_to_iyyyymmdd(iJDay, y, m, d);
    sYYYYMMDD = fortran_format::write("(I0,'-',I2.2,'-',I2.2)", {y, m, d}).value_or("*");
}

void jday_to_smmddyyyy(int32_t iJDay, std::string& sMMDDYYYY) {
    if (iJDay <= 0) {
        sMMDDYYYY = "*";
        return;
    }
    int32_t y, m, d;
    jday_to_iyyyymmdd(iJDay, y, m, d);
    sMMDDYYYY = fortran_format::write("(I2.2,'/',I2.2,'/',I0)", {m, d, y}).value_or("*");
}

void str_write_date(std::string& sDate, int32_t iJDay) {
    if (iJDay < 1) {
        sDate = "*";
        return;
    }
    int32_t y, m, d;
    jday_to_iyyyymmdd(iJDay, y, m, d);
    sDate = fortran_format::write("(I4.4,'-',I2.2,'-',I2.2)", {y, m, d}).value_or("*");
}

void reset_date_memory() {
    mem_mdy.forget();
    mem_ymd.forget();
    mem_any.forget();
}

void gps_to_jdaydhour(int32_t iWeek, int32_t isecond, int32_t& iJDay, double& dHour) {
    const int32_t days = isecond / 86400;
    iJDay = 7 * iWeek + days + kGpsEpoch;
    dHour = (isecond - 86400 * days) / 3600.0;
}

// The leap count comes from the GPS day; the leap seconds are taken from the
// whole GPS time, so that a time in the first seconds of a week lands on the
// previous day with hours in 0..24. In the last seconds of the UTC day
// before a leap second the GPS day is already the next one and counts one
// leap second too many: the count of the UTC day found then decides.
void gps_to_utc(int32_t iWeek, int32_t isecond, int32_t& iJDay, double& dHour) {
    const int32_t gps_day = static_cast<int32_t>(7 * int64_t{iWeek} + isecond / 86400 + kGpsEpoch);
    const int64_t gps = int64_t{iWeek} * kWeek + isecond;
    const int32_t k = leap_count(gps_day);
    int64_t utc = gps - k;
    const int32_t k_utc = leap_count(static_cast<int32_t>(floor_div(utc, 86400) + kGpsEpoch));
    if (k_utc < k) utc = gps - k_utc;
    const int64_t days = floor_div(utc, 86400);
    iJDay = static_cast<int32_t>(days + kGpsEpoch);
    dHour = static_cast<double>(utc - 86400 * days) / 3600.0;
}

void gps_from_utc(int32_t iJDay, double dHour, int32_t& iWeek, int32_t& isecond) {
    const int32_t k = leap_count(iJDay);
    double h = dHour + k / 3600.0;
    int32_t c = iJDay - kGpsEpoch;
    if (h > 24.0) {
        ++c;
        h -= 24.0;
    }
    iWeek = c / 7;
    isecond = (c - 7 * iWeek) * 86400 + real_util::nint_i4(3600.0 * h).value_or(0);
}

}  // namespace str_util

// Clock time and NMEA conversions of str_util.
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/str_util.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace str_util {
namespace {

// Converts between decimal hours and clock text, both hh:mm:ss and the packed NMEA form, and reads
// NMEA positions into decimal degrees. The text readers store the default first and set ierr to -1
// for a missing field or 1 for an unreadable one; those for clock text split it into parts that
// clock_hours joins. Most writers round the magnitude once to a whole count of small units through
// hours_in and take every part from that integer. No state is kept between calls.
constexpr std::string_view kValueFrom = " value from ";


std::string quoted(std::string_view s) { return "\"" + std::string(trim_right(s)) + "\""; }

// A clock time from its parts, each read whole (hours of any size, for
// offsets and durations). A leading "-" on the hours makes the whole time
// negative; the parts are not checked against 60 or 24, as no reader of the
// suite checks them: 12:75:00 is 13.25 hours.
std::optional<double> clock_hours(std::string_view hours, std::string_view minutes,
                                  std::string_view seconds) {
    const std::string_view h = trim(hours);
    // The sign is taken from the text because "-00" reads as the integer 0 and would lose it:
    // "-00:30:00" must give -0.5.
    const bool negative = !h.empty() && h.front() == '-';
    int32_t ih = 0, im = 0;
    double s = 0;
    if (!read_item_i4(h, ih) || !read_item_i4(minutes, im) || !read_item_r8(seconds, s)) return std::nullopt;
    // Minutes and seconds add to the size of the hours before the sign is applied, so "-1:30:00"
    // is -1.5 and not -0.5.
    const double v = std::fabs(std::fabs(static_cast<double>(ih)) + (im + s / 60.0) / 60.0);
    return negative ? -v : v;
}

// hh:mm:ss split at the first and the last colon; nullopt when the colons
// are not where they must be.
struct colon_parts {
    // These are views into the text given to split_colons, so they hold only as long as that text
    // does.
    std::string_view hours, minutes, seconds;
};
std::optional<colon_parts> split_colons(std::string_view text) {
    const std::size_t n = len_trim(text);
    const auto i1 = text.find(':');
    const auto i2 = text.rfind(':');
    // Hours, minutes and seconds must each have at least one character. "12:30" has the same first
    // and last colon and is turned down. With more than two colons the extra ones stay in the
    // minutes, for the number reader to judge.
    if (i1 == std::string_view::npos || i1 < 1 || i2 + 1 >= n || i2 <= i1 + 1) return std::nullopt;
    return colon_parts{text.substr(0, i1), text.substr(i1 + 1, i2 - i1 - 1),
                       text.substr(i2 + 1, n - i2 - 1)};
}

// The magnitude of the hours in whole units of 1/per hour, rounded once.
std::optional<int64_t> hours_in(double dHours, double per) {
    // The sign is dropped here, so callers take it from dHours. The result can be empty, and each
    // caller must deal with that.
    return real_util::nint_i8(std::fabs(dHours) * per);
}

}  // namespace

void str_to_r8time(std::string_view sField, double dDefault, double& dValue, int32_t& ierr) {
    // Starting from 1 lets the early returns below stand as failures with the default in place.
    ierr = 1;
    dValue = dDefault;
    if (is_missing(sField)) {
        ierr = -1;
        return;
    }
    double v;
    // A plain number is tried first and means hours: "12.5" is 12.5 hours. dhours_from_shhmmss
    // takes such text as seconds instead.
    if (read_item_r8(sField, v)) {
        dValue = v;
        ierr = 0;
        return;
    }
    const auto parts = split_colons(sField);
    if (!parts) return;
    const auto h = clock_hours(parts->hours, parts->minutes, parts->seconds);
    if (!h) return;
    dValue = *h;
    ierr = 0;
}

void fld_to_r8time(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                   std::string_view sVariable, double dDefault, double& dValue, int32_t& ierr, const log_file::report_to& report) {
    str_to_r8time(sFld, dDefault, dValue, ierr);
    if (ierr >= 1)
        report_field_error(iRecord, sRecord, quoted(sFld), sVariable, "ERROR reading hh:mm:ss ",
                           kValueFrom, report);
}

// Reads hh:mm:ss, or a plain number of seconds when there is no colon. Failures go to say as
// messages of their own, without a record or variable name.
void dhours_from_shhmmss(std::string_view sHHMMSS, double dDefault, double& dHours,
                         int32_t& ierr, const log_file::report_to& say) {
    ierr = 0;
    dHours = dDefault;
    if (is_missing(sHHMMSS)) {
        ierr = -1;
        return;
    }
    const std::string no_format = "ERROR: Did not find expected hh:mm:ss.s format in " + quoted(sHHMMSS);
    if (sHHMMSS.find(':') == std::string_view::npos) {
        double seconds;
        if (read_item_r8(sHHMMSS, seconds)) {
            // "5400" gives 1.5 hours.
            dHours = seconds / 3600.0;
            return;
        }
        say({{no_format, "Was also unable to read as seconds."}});
        ierr = 1;
        return;
    }
    const auto parts = split_colons(sHHMMSS);
    if (!parts) {
        say({{no_format}});
        ierr = 1;
        return;
    }
    const auto h = clock_hours(parts->hours, parts->minutes, parts->seconds);
    if (!h) {
        say({{"ERROR reading hh:mm:ss.s value from " + quoted(sHHMMSS)}});
        ierr = 1;
        return;
    }
    dHours = *h;
}

// The sign multiplies the whole sum, so the parts are expected as magnitudes: -1, 1, 30, 0 gives
// -1.5.
void dhours_from_ihhmmss(int32_t isign, int32_t iHour, int32_t iMin, float fSec, double& dHours) {
    dHours = isign * (iHour + (iMin + fSec / 60.0) / 60.0);
}

// Rounded once to whole milliseconds, then split: the carries cannot fail.
void dhours_to_ihhmmss(double dHours, int32_t& isign, int32_t& iHour, int32_t& iMin, float& fSec) {
    // The sign is returned apart from the hours since an hour of 0 cannot carry it: -0.5 gives
    // isign -1, iHour 0, iMin 30.
    isign = dHours < 0 ? -1 : 1;
    const auto ms = hours_in(dHours, 3600000.0);
    // Hours that cannot be rounded to a count come out as a time of zero, with no error shown.
    // Otherwise 1.99999999 hours rounds to 7200000 ms and splits into 2:00:00, not 1:59:60.
    const int64_t total = ms.value_or(0);
    const int64_t hours = total / 3600000;
    // Hours beyond the int32_t range are held at its maximum; minutes and seconds still come from
    // the full count.
    iHour = hours > INT32_MAX ? INT32_MAX : static_cast<int32_t>(hours);
    iMin = static_cast<int32_t>(total % 3600000 / 60000);
    fSec = static_cast<float>(total % 60000) / 1000.0f;
}

void dhours_to_shhmmss(double dHours, int32_t ndigits, std::string& sHHMMSS, const log_file::report_to& say) {
    const auto ms = hours_in(dHours, 3600000.0);
    const int64_t total = ms.value_or(0);
    const int64_t h = total / 3600000;
    const int64_t m = total % 3600000 / 60000;
    const int64_t s = total % 60000 / 1000;
    const int64_t f = total % 1000;
    auto text = fortran_format::write("(I2.2,':',I2.2,':',I2.2,'.',I3.3)", {h, m, s, f});
    // When the time cannot be rounded or written, the parts are reported and the text becomes "*",
    // which is_missing recognises when it is read back.
    if (!ms || !text || text->size() > 16) {
        log_file::message e{{"dHours_to_sHHMMSS.IOERR = 1"}};
        char line[64];
        std::snprintf(line, sizeof line, "iHour=%6lld, iMin=%6lld", static_cast<long long>(h),
                      static_cast<long long>(m));
        e.lines.emplace_back(line);
        std::snprintf(line, sizeof line, "iSec=%6lld, MSec=%6lld", static_cast<long long>(s),
                      static_cast<long long>(f));
        e.lines.emplace_back(line);
        say(e);
        sHHMMSS = "*";
        return;
    }
    // The parts come from the magnitude, so the minus is put back in front; -0.5 would otherwise
    // read as plus half an hour.
    std::string work = (dHours < 0 ? "-" : "") + *text;
    work.resize(std::min<std::size_t>(work.size(), 16));
    // The text carries three decimals. A count of 0 or less maps to -1, so that four characters
    // go, the point included: "01:30:00.250" becomes "01:30:00". Asking for 1 gives "01:30:00.2":
    // digits are cut, not rounded again.
    const int32_t d = ndigits <= 0 ? -1 : std::min(ndigits, 3);
    work.resize(work.size() - static_cast<std::size_t>(3 - d));
    sHHMMSS = work;
}

// Packs the time into one number, 1.5 hours giving 13000. trunc and fmod keep the sign of their
// argument, so all three terms agree and -1.5 gives -13000. The seconds keep their full fraction,
// as nothing is rounded here.
void nmea_dhhmmss_from_dhours(double dHours, double& dHHMMSS) {
    dHHMMSS = std::trunc(dHours) * 10000.0 + std::trunc(std::fmod(dHours * 60.0, 60.0)) * 100.0 +
              std::fmod(dHours * 3600.0, 60.0);
}

// Rounded to hundredths of a second first, so that a carry reaches the
// seconds, minutes and hours.
void nmea_shhmmss_from_dhours(double dHours, std::string& sHHMMSS) {
    const auto cs = hours_in(dHours, 360000.0);
    if (!cs) {
        sHHMMSS = "*";
        return;
    }
    // The count is in hundredths of a second: 360000 to the hour, 6000 to the minute, 100 to the
    // second.
    const int64_t h = *cs / 360000, m = *cs / 6000 % 60, s = *cs / 100 % 60, f = *cs % 100;
    // The sign goes on the packed number, and the seventh column of I7.6 leaves room for it: -1.5
    // hours becomes "-013000.00".
    const int64_t whole = (h * 10000 + m * 100 + s) * (dHours < 0 ? -1 : 1);
    auto text = fortran_format::write("(I7.6,'.',I2.2)", {whole, f});
    sHHMMSS = text ? *text : "*";
}

void fld_nmea_to_r8time(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                        std::string_view sVariable, double dDefault, double& dValue,
                        int32_t& ierr, const log_file::report_to& report) {
    ierr = 0;
    dValue = dDefault;
    if (is_missing(sFld)) {
        ierr = -1;
        return;
    }
    // hhmmss.ss: the four digits before the point are minutes and seconds,
    // everything before them (with a sign) the hours.
    const std::string work = cut(trim(sFld), 16);
    // Without a point the end of the text takes its place, so whole seconds such as "123000" are
    // read too.
    const auto point = std::min(work.find('.'), work.size());
    std::optional<double> h;
    // Five characters before the point are the least that leave one for the hours. "123000" splits
    // into 12, 30 and 00, giving 12.5; the seconds run to the end and keep their decimals.
    if (point >= 5) {
        h = clock_hours(std::string_view(work).substr(0, point - 4),
                        std::string_view(work).substr(point - 4, 2),
                        std::string_view(work).substr(point - 2));
    }
    if (!h) {
        ierr = 1;
        report_field_error(iRecord, sRecord, sFld, sVariable, "ERROR reading hhmmss.ss ", kValueFrom, report);
        return;
    }
    dValue = *h;
}

void fld_nmea_to_r8deg(int32_t iRecord, std::string_view sRecord, std::string_view sFld,
                       std::string_view sVariable, double dDefault, double& dValue,
                       int32_t& ierr, const log_file::report_to& report) {
    ierr = 0;
    dValue = dDefault;
    if (is_missing(sFld)) {
        ierr = -1;
        return;
    }
    const std::string work = cut(trim(sFld), 16);
    const std::size_t point = std::min(work.find('.'), work.size());  // 0-based
    // The minutes start two characters before the point.
    if (point < 3) {
        ierr = 1;
        return;
    }
    // Counting back from the point lets degrees have any number of digits: "4530.0" splits into 45
    // and 30.0, giving 45.5, and "12130.0" gives 121.5.
    const std::size_t p = point - 2;
    int32_t degrees = 0;
    double minutes = 0;
    const bool ok_deg = read_item_i4(std::string_view(work).substr(0, p), degrees);
    const bool ok_min = read_item_r8(std::string_view(work).substr(p), minutes);
    if (!ok_deg || !ok_min) {
        ierr = 1;
        // p is the number of characters before the minutes, a sign included, and picks the layout
        // named in the message.
        report_field_error(iRecord, sRecord, sFld, sVariable,
                           p < 3 ? "ERROR reading NMEA-format ddmm.mmm "
                                 : "ERROR reading NMEA-format dddmm.mmm ",
                           kValueFrom, report);
        return;
    }
    // The sign belongs to the whole position, also when the degrees are 0.
    const double v = std::abs(degrees) + minutes / 60.0;
    // "-0030.0" gives -0.5, although its degrees read as 0.
    dValue = work.front() == '-' ? -v : v;
}

}  // namespace str_util

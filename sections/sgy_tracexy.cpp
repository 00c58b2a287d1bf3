// Imported SEG-Y trace positions related to the model line: their station
// and section position, their distance from the line, and two CSV tables
// (the positions, and the gridded section down each imported trace).
#include <algorithm>
#include <cmath>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/sgy_bytes.h"
#include "sections/sgy_file.h"
#include "sections/store.h"

namespace segy_file {

namespace {

// The index counts from 1; an index of 0 or 1 keeps the whole path.
std::string name_of(const std::string& path) {
    return path.substr(static_cast<std::size_t>(std::max(file_util::index_fname(path) - 1, 0)));
}

std::string joined(std::initializer_list<std::string> fields) {
    std::string line;
    for (const auto& f : fields) line += (line.empty() ? "" : ",") + std::string(str_util::trim(f));
    return line + "\n";
}

// The table is handed over as one finished text, and a failure is reported here, so callers need
// only pass on the 2.
int32_t write_csv(const std::string& path, const std::string& text) {
    std::string sErr;
    if (file_rewrite::rewrite_file(path, text, sErr) == 0) return 0;
    detail::report_write_failure(path, sErr);
    return 2;
}

// The common start of both tables: nothing without imported positions,
// else the log lines naming the table and its path.
bool start_csv(sections::store& S, std::string_view path, const std::string& head, const std::string& tail, std::string& sPath,
               int32_t& status) {
    // Having no imported positions gives status 1 without a log line, and sPath is then left
    // unset.
    status = 0;
    if (S.segy_file.NSGY < 1) {
        status = 1;
        return false;
    }
    sPath = std::string(str_util::trim_right(path));
    log_file::logtext(" ");
    log_file::logtext(head + std::string(str_util::trim_right(S.segy_file.SSGYINNAME)) + tail);
    log_file::logtext(sPath);
    return true;
}

}  // namespace

// Has to run after an import and before the CSV tables, which take their stations from FSSGY. The
// import leaves that array at zero.
void segy_project_tracexy(sections::store& S, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    namespace pn = sections::pn_intrp;
    status = 0;
    if (S.segy_file.NSGY < 1 || mod_data.NM < 1) {
        status = 1;
        return;
    }
    const auto last = static_cast<std::size_t>(mod_data.NM - 1);
    // The line's direction is the straight one from the first model column to the last, whatever
    // bends lie between. For dx 300 and dy 400, L is 500 and the unit vector (0.6, 0.8). A length
    // of 0.1 or less falls back to due east, which avoids dividing by zero.
    const float dx = mod_data.FXM[last] - mod_data.FXM[0], dy = mod_data.FYM[last] - mod_data.FYM[0];
    const float L = std::sqrt(dx * dx + dy * dy);
    const float ux = L > 0.1f ? dx / L : 1.0f, uy = L > 0.1f ? dy / L : 0.0f;
    // Distances along the line count the way the section's axis runs, which
    // is toward decreasing positions when the plot runs toward lower stations.
    const float sign = mod_data.FHM[last] < mod_data.FHM[0] ? -1.0f : 1.0f;
    // Sorted ends let the range test work for section positions that rise or fall along the model.
    const float hlo = std::min(mod_data.FHM[0], mod_data.FHM[last]), hhi = std::max(mod_data.FHM[0], mod_data.FHM[last]);
    // The extremes start far outside ordinary distances so that the first trace replaces both.
    S.segy_file.FSGYSEPMIN = 1.0e32f;
    S.segy_file.FSGYSEPMAX = -1.0e32f;
    float sum = 0.0f;
    S.segy_file.NSGYINRANGE = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(S.segy_file.NSGY); ++i) {
        // Projects the trace onto the line. With the direction (0.6, 0.8), a trace 60 east and 80
        // north of the first column lies 36 + 64 = 100 along it. If the positions run from 1000
        // down to 500, that becomes 1000 - 100 = 900.
        S.segy_file.FHSGY[i] = mod_data.FHM[0] + sign * (ux * (S.segy_file.FXSGY[i] - mod_data.FXM[0]) + uy * (S.segy_file.FYSGY[i] - mod_data.FYM[0]));
        S.segy_file.FSSGY[i] = pn::p1intrp1(S, mod_data.NM, mod_data.FHM, mod_data.FSM, S.segy_file.FHSGY[i]);
        float h = S.segy_file.FHSGY[i];
        // Both ends count as in range. Beyond them only the local h is moved to the nearer end, so
        // the separation is measured to the end of the model while FHSGY keeps the true
        // projection.
        if (hlo <= h && h <= hhi) ++S.segy_file.NSGYINRANGE;
        else h = std::max(hlo, std::min(h, hhi));
        // The separation is taken to the model's own position at h, so on a bent line it differs
        // from the distance to the straight line used for the projection.
        const float xm = pn::p1intrp1(S, mod_data.NM, mod_data.FHM, mod_data.FXM, h), ym = pn::p1intrp1(S, mod_data.NM, mod_data.FHM, mod_data.FYM, h);
        const float s = std::sqrt((S.segy_file.FXSGY[i] - xm) * (S.segy_file.FXSGY[i] - xm) + (S.segy_file.FYSGY[i] - ym) * (S.segy_file.FYSGY[i] - ym));
        S.segy_file.FSGYSEPMIN = std::min(S.segy_file.FSGYSEPMIN, s);
        S.segy_file.FSGYSEPMAX = std::max(S.segy_file.FSGYSEPMAX, s);
        sum += s;
    }
    // NSGY is at least 1 here because of the test at the top, so the division is defined.
    S.segy_file.FSGYSEPAVG = sum / static_cast<float>(S.segy_file.NSGY);
}

void segy_tracexy_csv(sections::store& S, std::string_view path, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    std::string sPath;
    if (!start_csv(S, path, "Writing ", " trace east,north,elevation,stn to", sPath, status)) return;
    std::string out = joined({"East", "North", "Elevation", "Station"});
    // The offsets are added back in double, since a float sum would lose the low digits of large
    // coordinates. Elevations were imported without an offset and go out unchanged.
    for (std::size_t i = 0; i < static_cast<std::size_t>(S.segy_file.NSGY); ++i)
        out += joined({str_util::str_write_xyzr8(static_cast<double>(S.segy_file.FXSGY[i]) + mod_data.IXOFFSET),
                       str_util::str_write_xyzr8(static_cast<double>(S.segy_file.FYSGY[i]) + mod_data.IYOFFSET),
                       str_util::str_write_xyzr4(S.segy_file.FZSGY[i]),
                       str_util::str_write_xyzr8(static_cast<double>(S.segy_file.FSSGY[i]) + mod_data.ISTNOFFSET)});
    status = write_csv(sPath, out);
}

void segy_gridxyz_csv(sections::store& S, std::string_view path, int32_t& status) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = S.segy_file.NSGY < 1 ? 1 : 0;
    // This error is logged only when there are positions to grid; without any, start_csv returns
    // status 1 quietly.
    if (S.segy_file.NSGY >= 1 && (mod_data.NM < 2 || mod_data.NPM < 2)) {
        log_file::sError[0] = "SEGY_GridXYZ_CSV.ERROR:";
        log_file::sError[1] = "Too few model columns for SEG-Y traces.";
        log_file::logerr(2);
        status = 1;
        return;
    }
    std::string sPath;
    if (!start_csv(S, path, "Writing gridded data ", " trace east,north to", sPath, status)) return;
    // The columns hold the quantity and its logarithm whichever of the two
    // the samples carry, labelled by the contour variable.
    const std::string var(str_util::trim_right(S.cnt_data.SCNTVAR));
    std::string out = joined({"Station", "Elevation", "log10(" + var + ")", var, "East", "North"});
    // The sample count is a setting, so it is held to the length of FTRACEDATA before it serves as
    // a loop limit.
    const auto npts = static_cast<std::size_t>(std::clamp(S.segy_file.NSGYPTS, 0, kMaxSamples));
    // Profiles are cached by column index alone, so ones left from earlier gridding could be
    // mistaken for those of the present section.
    detail::forget_profiles(S);
    for (std::size_t i = 0; i < static_cast<std::size_t>(S.segy_file.NSGY); ++i) {
        // Both sides are stations less ISTNOFFSET. The negated form also drops a station that is
        // not a number.
        if (!(S.segy_file.FSGYSTNMIN <= S.segy_file.FSSGY[i] && S.segy_file.FSSGY[i] <= S.segy_file.FSGYSTNMAX)) continue;
        // Fills FTRACEDATA and the trace's elevation in DSGYXYZ, so it has to come before the
        // sample loop.
        segy_grid_trace(S, S.segy_file.FSSGY[i], status);
        // These texts are the same on each row of a trace and are built once. East and north are
        // the imported position, not the point on the model line.
        const std::string sStn = str_util::str_write_xyzr8(static_cast<double>(S.segy_file.FSSGY[i]) + mod_data.ISTNOFFSET);
        const std::string sEast = str_util::str_write_xyzr8(static_cast<double>(S.segy_file.FXSGY[i]) + mod_data.IXOFFSET);
        const std::string sNorth = str_util::str_write_xyzr8(static_cast<double>(S.segy_file.FYSGY[i]) + mod_data.IYOFFSET);
        for (std::size_t j = 0; j < npts; ++j) {
            const float v = S.segy_file.FTRACEDATA[j];
            // With BSGYLOG10 a sample of 2 gives logarithm 2 and value 100; without it a sample of
            // 100 gives the same pair. A linear sample of zero or less keeps its value but has a
            // missing logarithm, and an unset sample is missing in both columns.
            float value = v, logv = kMissing;
            if (!is_set(v)) value = kMissing;
            else if (S.segy_file.BSGYLOG10) logv = v, value = std::pow(10.0f, v);
            else if (v > 0.0f) logv = std::log10(v);
            // Sample 0 lies at the trace's elevation and the others below it: from 350 with a step
            // of 5, sample 3 is at 335.
            const float dz = S.segy_file.FSGYDZ * static_cast<float>(j);
            out += joined({sStn, str_util::str_write_xyzr8(S.segy_file.DSGYXYZ[2] - static_cast<double>(dz)),
                           str_util::str_write_xyzr4(logv), str_util::str_write_xyzr4(value), sEast, sNorth});
        }
        if ((i + 1) % 200 == 0)
            log_file::logtext(std::to_string(i + 1) + "/" + std::to_string(S.segy_file.NSGY) + " traces written");
    }
    // The write result is kept apart so that a successful write does not replace the status left
    // by the gridding.
    const int32_t st = write_csv(sPath, out);
    if (st != 0) {
        status = st;
        return;
    }
    log_file::logtext(std::string(str_util::trim_right(str_util::cut(name_of(sPath), 64))) + " output complete.");
}

}  // namespace segy_file

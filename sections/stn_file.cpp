// Station files with station names, from the rows of the one station-file
// reader: one survey line or all of them, out-of-range and repeated stations
// dropped, and the whole file refused when two neighbouring stations share a
// place.
#include "sections/stn_file.h"

#include <cmath>
#include <variant>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "data_files/stn_file.h"
#include "kit/kit.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::stn_file {

namespace {

// Fills the shared error box from slot 0 with each line cut to 128 characters, then passes on the
// line count. With bFileOnly the lines go through logerr_file instead of logerr, which stn_read
// uses for range errors after the first.
void report(std::initializer_list<std::string> lines, bool bFileOnly = false) {
    int32_t n = 0;
    for (const auto& l : lines) log_file::sError[static_cast<std::size_t>(n++)] = str_util::cut(l, 128);
    if (bFileOnly) log_file::logerr_file(n);
    else log_file::logerr(n);
}

}  // namespace

// NSTN must be set before the call, because the arrays are sized from it. MSTN only grows: with
// MSTN 50 and NSTN 20 all arrays keep 50 entries. Everything held before is overwritten with zeros
// and empty names.
void stn_initialize(sections::store& S, int32_t& IERR) {
    IERR = 0;
    if (S.stn_file.MSTN < S.stn_file.NSTN) S.stn_file.MSTN = S.stn_file.NSTN;
    for (auto* v : {&S.stn_file.FSTNS, &S.stn_file.FSTNX, &S.stn_file.FSTNY, &S.stn_file.FSTNZ}) v->assign(static_cast<std::size_t>(S.stn_file.MSTN), 0.0f);
    S.stn_file.SSTNNAME.assign(static_cast<std::size_t>(S.stn_file.MSTN), std::string());
}

// Sorts by station number through one index list J, which then reorders all five arrays. A new
// per-station array has to be reordered here too, or its values would end up beside the wrong
// stations. Fewer than two stations need no sorting.
void stn_sort(sections::store& S, int32_t& IERR) {
    IERR = 0;
    if (S.stn_file.NSTN < 2) return;
    std::vector<int32_t> J(static_cast<std::size_t>(S.stn_file.NSTN));
    sort_util::sort2_r4(S.stn_file.NSTN, S.stn_file.FSTNS, J);
    sort_util::reorder_r4(S.stn_file.NSTN, J, S.stn_file.FSTNS);
    sort_util::reorder_r4(S.stn_file.NSTN, J, S.stn_file.FSTNX);
    sort_util::reorder_r4(S.stn_file.NSTN, J, S.stn_file.FSTNY);
    sort_util::reorder_r4(S.stn_file.NSTN, J, S.stn_file.FSTNZ);
    sort_util::reorder_cn(S.stn_file.NSTN, J, S.stn_file.SSTNNAME);
}

// Reads, filters, reduces, sorts and thins the stations in that order. NSTN is zeroed first, so
// every early return with status 1 leaves no station held. SSTNFILE comes back as the path
// actually opened, which may differ from the one passed in.
int32_t stn_read(sections::store& S, std::string& SSTNFILE, float FLINE) {
    S.stn_file.NSTN = 0;
    log_file::logtext(" ");
    log_file::logtext("Searching for file");
    log_file::logtext(SSTNFILE);
    std::string found = SSTNFILE;
    // The case lookup works on a copy. If it fails, the name is cleared before the selector opens,
    // so a name that is still blank afterwards counts as cancelled.
    if (!file_util::resolve_case(found)) {
        SSTNFILE.clear();
        kit::WSelectFile2("Optional station-location files|*.stn|", kit::sel_prompt | kit::sel_must_exist, SSTNFILE,
                          "Select optional .stn file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(SSTNFILE)) {
            log_file::logtext("Stn file import canceled.");
            return 1;
        }
        found = SSTNFILE;
    }
    SSTNFILE = found;
    const std::string name(str_util::trim_right(short_name(SSTNFILE)));
    namespace sf = ::stn_file;
    sf::layout how;
    how.columns.set(sf::cName).set(sf::cLine);
    // Easting and northing are not flagged as four-byte. They stay double until the mean position
    // has been taken off below.
    how.four_byte.set(sf::cStation).set(sf::cElev).set(sf::cLine);
    const sf::table t = sf::read_table(SSTNFILE, how, log_file::shown);
    if (t.status == 1) {
        report({"ERROR in opening", SSTNFILE});
        return 1;
    }
    if (t.status == 3) {
        log_file::logerr(log_file::message{text_encoding::refusal(t.kind, name)});
        return 1;
    }
    log_file::logtext("Reading station location data from " + name);
    // Unlike status 1 and 3, a read error part way does not end the import: the entries already in
    // the table are still used.
    if (t.status == 2) report({"ERROR while reading " + name + " near line " + str_util::str_write_i4(t.failed_line)});

    // The stations of the line asked for (every line when FLINE is missing)
    // that pass the range checks.
    const bool bOneLine = FLINE > missing_value::FSET_ABOVE;
    // These point into t.entries, so the table has to outlive the list and stay unchanged.
    std::vector<const sf::row*> kept;
    int32_t NOther = 0;
    bool bFirstRangeError = true;
    for (const sf::entry& e : t.entries) {
        if (const auto* l = std::get_if<sf::labels>(&e)) {
            if (l->valid)
                log_file::logtext("  Have found correct column labels, now reading numerical data.");
            else
                report({"ERROR: Missing station, easting, northing or elevation data on record " +
                            str_util::str_write_i4(l->record),
                        l->text});
            continue;
        }
        const sf::row& r = std::get<sf::row>(e);
        if (bOneLine && r.mapped[sf::cLine]) {
            const auto fl = static_cast<float>(r.value[sf::cLine]);
            if (std::fabs(fl - FLINE) > 10.0f * real_util::spacing(FLINE)) {
                ++NOther;
                continue;
            }
        }
        // The range check comes after the line filter, so rows of other lines raise no range
        // messages. The result nColumns means that no column is out of range.
        if (const std::size_t k = sf::out_of_range(r); k != sf::nColumns) {
            const std::string msg = sf::range_message(r, k, "(ES12.5)", name);
            if (bFirstRangeError) {
                if (k == sf::cElev) report({msg, "Spurious data will be dropped."});
                else report({msg});
                bFirstRangeError = false;
            } else {
                report({msg}, true);
            }
            continue;
        }
        kept.push_back(&r);
    }
    // Leaving here when nothing was kept also protects the mean below from a division by zero.
    if (kept.empty()) {
        const std::string sWhat =
            bOneLine ? "ERROR: No valid line " +
                           std::string(str_util::trim(fortran_format::write("(F0.1)", {FLINE}).value_or("*"))) +
                           " data recovered from " + name
                     : "ERROR: No valid data recovered from " + name;
        report({sWhat, "Expecting space or comma separated columns of station,easting,northing,elevation",
                "(and optional heading, pitch, roll, depth, line)."});
        return 1;
    }

    // Positions are held less the mean position, rounded, so that 4-byte
    // reals keep projected coordinates.
    double dSumX = 0.0, dSumY = 0.0;
    for (const sf::row* r : kept) {
        dSumX += r->value[sf::cEast];
        dSumY += r->value[sf::cNorth];
    }
    const auto NCount = static_cast<double>(kept.size());
    // With a mean easting of 512345.6 the origin becomes 512346, and an easting of 512350.25 is
    // held as 4.25. If the mean cannot be rounded, the origin is 0 and the positions are held
    // unreduced.
    S.stn_file.ISTNX0 = real_util::nint_i8(dSumX / NCount).value_or(0);
    S.stn_file.ISTNY0 = real_util::nint_i8(dSumY / NCount).value_or(0);
    // Has to precede stn_initialize, which takes the array size from NSTN.
    S.stn_file.NSTN = static_cast<int32_t>(kept.size());
    int32_t ist = 0;
    stn_initialize(S, ist);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const sf::row& r = *kept[k];
        const auto fs = static_cast<float>(r.value[sf::cStation]);
        S.stn_file.FSTNS[k] = fs;
        S.stn_file.FSTNX[k] = static_cast<float>(r.value[sf::cEast] - static_cast<double>(S.stn_file.ISTNX0));
        S.stn_file.FSTNY[k] = static_cast<float>(r.value[sf::cNorth] - static_cast<double>(S.stn_file.ISTNY0));
        S.stn_file.FSTNZ[k] = static_cast<float>(r.value[sf::cElev]);
        // Without a name column the station number, written with three decimals, serves as the
        // name.
        S.stn_file.SSTNNAME[k] = r.mapped[sf::cName] ? r.name : str_util::str_write_r4(fs, "(F14.3)");
    }

    stn_sort(S, ist);
    // Closes the gaps left by repeated stations in place; this relies on the sort having made them
    // neighbours. The first entry always stays, so n starts at 1. Stations 100, 100, 125 give: the
    // second is skipped, 125 moves to index 1 and n ends at 2. The write index never passes the
    // read index, so no unread entry is overwritten.
    int32_t n = 1;
    for (int32_t k = 1; k < S.stn_file.NSTN; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (std::fabs(S.stn_file.FSTNS[kk] - S.stn_file.FSTNS[kk - 1]) <= real_util::spacing(S.stn_file.FSTNS[kk])) continue;
        const auto d = static_cast<std::size_t>(n);
        S.stn_file.FSTNS[d] = S.stn_file.FSTNS[kk];
        S.stn_file.FSTNX[d] = S.stn_file.FSTNX[kk];
        S.stn_file.FSTNY[d] = S.stn_file.FSTNY[kk];
        S.stn_file.FSTNZ[d] = S.stn_file.FSTNZ[kk];
        S.stn_file.SSTNNAME[d] = S.stn_file.SSTNNAME[kk];
        ++n;
    }
    S.stn_file.NSTN = n;
    auto one = [](double v) { return std::string(str_util::trim(fortran_format::write("(F0.1)", {v}).value_or("*"))); };
    for (int32_t k = 1; k < S.stn_file.NSTN; ++k) {
        const auto a = static_cast<std::size_t>(k - 1), b = static_cast<std::size_t>(k);
        const float ex = S.stn_file.FSTNX[b] - S.stn_file.FSTNX[a], ey = S.stn_file.FSTNY[b] - S.stn_file.FSTNY[a];
        // Compares the squared distance, so the limit is 0.1 in position units. Offsets of 0.05
        // and 0.05 give 0.005 and refuse the file. Only neighbours in station order are compared,
        // and the origin is added back just for the message.
        if (ex * ex + ey * ey < 0.01f) {
            report({"WARNING: Near zero station separation between",
                    "Stn " + one(S.stn_file.FSTNS[a]) + " at " + one(S.stn_file.FSTNX[a] + static_cast<double>(S.stn_file.ISTNX0)) + " E, " +
                        one(S.stn_file.FSTNY[a] + static_cast<double>(S.stn_file.ISTNY0)) + " N and",
                    "Stn " + one(S.stn_file.FSTNS[b]) + " at " + one(S.stn_file.FSTNX[b] + static_cast<double>(S.stn_file.ISTNX0)) + " E, " +
                        one(S.stn_file.FSTNY[b] + static_cast<double>(S.stn_file.ISTNY0)) + " N, will drop this data."});
            log_file::logtext("Dropping all data from " + name + " due to zero station separation error.");
            S.stn_file.NSTN = 0;
            break;
        }
    }
    if (S.stn_file.NSTN >= 1) {
        log_file::logtext(str_util::str_write_i4(S.stn_file.NSTN) + " points read from " + name);
        return 0;
    }
    // Reached only when the separation check has set NSTN to 0, since at least one station was
    // left after thinning.
    report({"Stn_Read.WARNING: Found no valid data for line " + str_util::str_write_r4(FLINE, "(F14.3)") + " in " +
                name,
            "Skipped " + str_util::str_write_i4(NOther) + " points labeled for other lines."});
    return 1;
}

// Needs the ascending station order left by stn_read. With no stations held, or a station beyond
// 1.0e20 either way, as a missing-value mark would be, IERR is 1 and sName is left as it was.
void stn_get_sstnname(sections::store& S, float fStation, std::string& sName, int32_t& IERR) {
    IERR = 0;
    if (S.stn_file.NSTN == 0 || fStation < -1.0e20f || fStation > 1.0e20f) {
        IERR = 1;
        return;
    }
    // jBracket is handed in and kept in the store, so each lookup passes on the bracket found by
    // the previous one.
    pn_intrp::hunt_bracket(S.stn_file.NSTN, S.stn_file.FSTNS, fStation, S.stn_file.jBracket);
    const int32_t j = S.stn_file.jBracket;
    std::size_t k;
    // The bracket counts from 1: j between 1 and NSTN - 1 means the station lies between indices j
    // - 1 and j. Outside the held range the first or last name is given, however far away the
    // station is.
    if (j <= 0) k = 0;
    else if (j >= S.stn_file.NSTN) k = static_cast<std::size_t>(S.stn_file.NSTN - 1);
    else {
        const auto a = static_cast<std::size_t>(j - 1);
        // Between stations 100 and 125, a request for 110 compares 10 with 15 and takes 100, while
        // 112.5 compares equal and takes 125.
        k = (fStation - S.stn_file.FSTNS[a] < S.stn_file.FSTNS[a + 1] - fStation) ? a : a + 1;
    }
    sName = str_util::cut(S.stn_file.SSTNNAME[k], 16);
}

// Follows the same guard as the name lookup; on IERR 1 the three outputs are left unchanged.
void stn_get_dxyz(sections::store& S, float fStation, double& dx, double& dy, double& dz, int32_t& IERR) {
    IERR = 0;
    if (S.stn_file.NSTN == 0 || fStation < -1.0e20f || fStation > 1.0e20f) {
        IERR = 1;
        return;
    }
    // The origin is added back in double after interpolating. As a 4-byte real, a northing near
    // 5000000 could only move in steps of 0.5. Elevations were never reduced, so dz has no origin
    // to add.
    dx = static_cast<double>(pn_intrp::p1intrp1(S, S.stn_file.NSTN, S.stn_file.FSTNS, S.stn_file.FSTNX, fStation)) + static_cast<double>(S.stn_file.ISTNX0);
    dy = static_cast<double>(pn_intrp::p1intrp1(S, S.stn_file.NSTN, S.stn_file.FSTNS, S.stn_file.FSTNY, fStation)) + static_cast<double>(S.stn_file.ISTNY0);
    dz = pn_intrp::p1intrp0(S, S.stn_file.NSTN, S.stn_file.FSTNS, S.stn_file.FSTNZ, fStation);
}

}  // namespace sections::stn_file

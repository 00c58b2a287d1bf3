// Station files with station names: two passes (count, then read), one
// survey line or all of them, out-of-range and repeated stations dropped,
// and the whole file refused when two neighbouring stations share a place.
#include "sections/stn_file.h"

#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"

namespace sections::stn_file {

int32_t NSTN = 0, MSTN = 0;
std::vector<float> FSTNS, FSTNX, FSTNY, FSTNZ;
std::vector<std::string> SSTNNAME;
int64_t ISTNX0 = 0, ISTNY0 = 0;

namespace {

constexpr std::string_view labels[] = {"STATION", "EAST", "NORTH", "ELEV", "STN.NAME", "LINE"};
int32_t jBracket = 1;

void report(std::initializer_list<std::string> lines, bool bFileOnly = false) {
    int32_t n = 0;
    for (const auto& l : lines) log_file::sError[static_cast<std::size_t>(n++)] = str_util::cut(l, 128);
    if (bFileOnly) log_file::logerr_file(n);
    else log_file::logerr(n);
}

std::string e12(double v) { return fortran_format::write("(ES12.5)", {v}).value_or("*"); }

}  // namespace

void reset() {
    NSTN = MSTN = 0;
    ISTNX0 = ISTNY0 = 0;
    for (auto* v : {&FSTNS, &FSTNX, &FSTNY, &FSTNZ}) v->clear();
    SSTNNAME.clear();
    jBracket = 1;
}

void stn_initialize(int32_t& IERR) {
    IERR = 0;
    if (MSTN < NSTN) MSTN = NSTN;
    for (auto* v : {&FSTNS, &FSTNX, &FSTNY, &FSTNZ}) v->assign(static_cast<std::size_t>(MSTN), 0.0f);
    SSTNNAME.assign(static_cast<std::size_t>(MSTN), std::string());
}

void stn_sort(int32_t& IERR) {
    IERR = 0;
    if (NSTN < 2) return;
    std::vector<int32_t> J(static_cast<std::size_t>(NSTN));
    sort_util::sort2_r4(NSTN, FSTNS, J);
    sort_util::reorder_r4(NSTN, J, FSTNS);
    sort_util::reorder_r4(NSTN, J, FSTNX);
    sort_util::reorder_r4(NSTN, J, FSTNY);
    sort_util::reorder_r4(NSTN, J, FSTNZ);
    sort_util::reorder_cn(NSTN, J, SSTNNAME);
}

void stn_read(std::string& SSTNFILE, float FLINE, int32_t& IERR) {
    IERR = 0;
    NSTN = 0;
    std::vector<int32_t> KCOL = {1, 2, 3, 4, 0, 0};
    bool bAccepted = true;
    log_file::logtext(" ");
    log_file::logtext("Searching for file");
    log_file::logtext(SSTNFILE);
    std::string found = SSTNFILE;
    if (!file_util::resolve_case(found)) {
        SSTNFILE.clear();
        kit::WSelectFile2("Optional station-location files|*.stn|", kit::sel_prompt | kit::sel_must_exist, SSTNFILE,
                          "Select optional .stn file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(SSTNFILE)) {
            log_file::logtext("Stn file import canceled.");
            IERR = 1;
            return;
        }
        found = SSTNFILE;
    }
    SSTNFILE = found;
    const std::string name(str_util::trim_right(short_name(SSTNFILE)));
    std::ifstream in(SSTNFILE, std::ios::binary);
    if (!in) {
        report({"ERROR in opening", SSTNFILE});
        IERR = 1;
        return;
    }
    log_file::logtext("Reading station location data from " + name);
    const bool bOneLine = FLINE > -9.9e31f;
    std::vector<std::string> SLABEL(8), SFLD(8);
    std::vector<int32_t> JCOL(8);
    double dSumX = 0.0, dSumY = 0.0;
    int32_t NCount = 0;
    bool bFirstRangeError = true;

    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 1) {
            log_file::logtext("Counting station location data in");
            log_file::logtext(SSTNFILE);
        } else {
            log_file::logtext("Reading station location data.");
        }
        int32_t IRECORD = 0;
        NSTN = 0;
        int32_t NOther = 0;
        std::string raw;
        while (record_reader::read_record(in, raw)) {
            ++IRECORD;
            std::string rec = raw.substr(0, std::min<std::size_t>(raw.size(), 128));
            if (str_util::len_trim(rec) < 3) continue;
            rec = std::string(str_util::trim(rec));
            const auto c0 = static_cast<unsigned char>(rec[0]);
            if (c0 == '$' || c0 == '\\' || c0 == '/' || c0 == '!' || c0 == '"') continue;
            if (c0 >= 65 && c0 <= 122) {
                int32_t NFld = 0, istat = 0;
                str_util::str_column_labels(rec, false, false, 6, labels, KCOL, 8, NFld, JCOL, SLABEL, istat, 16);
                bAccepted = KCOL[0] >= 1 && KCOL[1] >= 1 && KCOL[2] >= 1 && KCOL[3] >= 1;
                if (bAccepted)
                    log_file::logtext("  Have found correct column labels, now reading numerical data.");
                else
                    report({"ERROR: Missing station, easting, northing or elevation data on record " +
                                str_util::str_write_i4(IRECORD),
                            rec});
                continue;
            }
            if (!bAccepted) continue;
            int32_t NFld = 0;
            str_util::str_parse_fld(rec, 8, NFld, SFLD, 32);
            auto fld = [&](int32_t k) -> std::string_view {
                const int32_t c = KCOL[static_cast<std::size_t>(k - 1)];
                return c >= 1 && c <= 8 ? std::string_view(SFLD[static_cast<std::size_t>(c - 1)]) : std::string_view();
            };
            auto lab = [&](int32_t k) -> std::string {
                const int32_t c = KCOL[static_cast<std::size_t>(k - 1)];
                return c >= 1 && c <= 8 ? SLABEL[static_cast<std::size_t>(c - 1)] : std::string();
            };
            float fs = 0, fz = 0, fl = 0;
            double dx = 0, dy = 0;
            int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
            str_util::fld_to_r4(IRECORD, rec, fld(1), lab(1), -1.0e32f, fs, i1);
            if (i1 != 0) continue;
            str_util::fld_to_r8(IRECORD, rec, fld(2), lab(2), -1.0e32, dx, i2);
            if (i2 != 0) continue;
            str_util::fld_to_r8(IRECORD, rec, fld(3), lab(3), -1.0e32, dy, i3);
            if (i3 != 0) continue;
            str_util::fld_to_r4(IRECORD, rec, fld(4), lab(4), -1.0e32f, fz, i4);
            if (i4 != 0) continue;
            std::string sName = KCOL[4] >= 1 ? str_util::cut(fld(5), 16) : str_util::str_write_r4(fs, "(F14.3)");
            if (KCOL[5] >= 1) {
                int32_t i5 = 0;
                str_util::fld_to_r4(IRECORD, rec, fld(6), lab(6), -1.0e32f, fl, i5);
                if (i5 != 0) continue;
                if (bOneLine && std::fabs(fl - FLINE) > 10.0f * real_util::spacing(FLINE)) {
                    ++NOther;
                    continue;
                }
            }
            const char* what = nullptr;
            double bad = 0;
            if (std::fabs(fs) > 1.0e12f) what = "Station", bad = fs;
            else if (std::fabs(dx) > 1.0e12) what = "Easting", bad = dx;
            else if (std::fabs(dy) > 1.0e12) what = "Northing", bad = dy;
            else if (std::fabs(fz) > 1.0e12f) what = "Elevation", bad = fz;
            if (what) {
                if (pass == 1) {
                    const std::string msg = std::string("ERROR: |") + what + "|=|" + e12(bad) + "| > 1.0E12 on " + name +
                                            " line " + str_util::str_write_i4(IRECORD);
                    if (bFirstRangeError) {
                        if (std::string_view(what) == "Elevation") report({msg, "Spurious data will be dropped."});
                        else report({msg});
                        bFirstRangeError = false;
                    } else {
                        report({msg}, true);
                    }
                }
                continue;
            }
            if (pass == 1) {
                ++NSTN;
                dSumX += dx;
                dSumY += dy;
                continue;
            }
            if (NSTN >= MSTN) {
                report({"ERROR: More than " + str_util::str_write_i4(MSTN) + " stations in " + name,
                        "Data will be skipped starting on line " + str_util::str_write_i4(IRECORD), rec});
                break;
            }
            const auto k = static_cast<std::size_t>(NSTN);
            FSTNS[k] = fs;
            FSTNX[k] = static_cast<float>(dx - static_cast<double>(ISTNX0));
            FSTNY[k] = static_cast<float>(dy - static_cast<double>(ISTNY0));
            FSTNZ[k] = fz;
            SSTNNAME[k] = sName;
            ++NSTN;
        }
        if (pass == 1) {
            NCount = NSTN;
            if (NCount == 0) {
                if (bOneLine)
                    report({"ERROR: No valid line " + std::string(str_util::trim(fortran_format::write("(F0.1)", {FLINE}).value_or("*"))) +
                                " data recovered from " + name,
                            "Expecting space or comma separated columns of station,easting,northing,elevation",
                            "(and optional heading, pitch, roll, depth, line)."});
                else
                    report({"ERROR: No valid data recovered from " + name,
                            "Expecting space or comma separated columns of station,easting,northing,elevation",
                            "(and optional heading, pitch, roll, depth, line)."});
                IERR = 1;
                NSTN = 0;
                return;
            }
            ISTNX0 = real_util::nint_i8(dSumX / NCount).value_or(0);
            ISTNY0 = real_util::nint_i8(dSumY / NCount).value_or(0);
            int32_t ist = 0;
            stn_initialize(ist);
            in.clear();
            in.seekg(0);
        } else if (NSTN == 0) {
            // Counted lines that did not come back (the file changed).
        }
        (void)NOther;
        if (pass == 2) {
            int32_t ist = 0;
            stn_sort(ist);
            int32_t n = NSTN >= 1 ? 1 : 0;
            for (int32_t k = 1; k < NSTN; ++k) {
                const auto kk = static_cast<std::size_t>(k);
                if (std::fabs(FSTNS[kk] - FSTNS[kk - 1]) <= real_util::spacing(FSTNS[kk])) continue;
                const auto d = static_cast<std::size_t>(n);
                FSTNS[d] = FSTNS[kk];
                FSTNX[d] = FSTNX[kk];
                FSTNY[d] = FSTNY[kk];
                FSTNZ[d] = FSTNZ[kk];
                SSTNNAME[d] = SSTNNAME[kk];
                ++n;
            }
            NSTN = n;
            auto one = [](double v) { return std::string(str_util::trim(fortran_format::write("(F0.1)", {v}).value_or("*"))); };
            for (int32_t k = 1; k < NSTN; ++k) {
                const auto a = static_cast<std::size_t>(k - 1), b = static_cast<std::size_t>(k);
                const float ex = FSTNX[b] - FSTNX[a], ey = FSTNY[b] - FSTNY[a];
                if (ex * ex + ey * ey < 0.01f) {
                    report({"WARNING: Near zero station separation between",
                            "Stn " + one(FSTNS[a]) + " at " + one(FSTNX[a] + static_cast<double>(ISTNX0)) + " E, " +
                                one(FSTNY[a] + static_cast<double>(ISTNY0)) + " N and",
                            "Stn " + one(FSTNS[b]) + " at " + one(FSTNX[b] + static_cast<double>(ISTNX0)) + " E, " +
                                one(FSTNY[b] + static_cast<double>(ISTNY0)) + " N, will drop this data."});
                    log_file::logtext("Dropping all data from " + name + " due to zero station separation error.");
                    NSTN = 0;
                    break;
                }
            }
            if (NSTN >= 1) {
                log_file::logtext(str_util::str_write_i4(NSTN) + " points read from " + name);
            } else {
                report({"Stn_Read.WARNING: Found no valid data for line " + str_util::str_write_r4(FLINE, "(F14.3)") +
                            " in " + name,
                        "Skipped " + str_util::str_write_i4(NOther) + " points labeled for other lines."});
                IERR = 1;
            }
        }
    }
}

void stn_get_sstnname(float fStation, std::string& sName, int32_t& IERR) {
    IERR = 0;
    if (NSTN == 0 || fStation < -1.0e20f || fStation > 1.0e20f) {
        IERR = 1;
        return;
    }
    pn_intrp::hunt_bracket(NSTN, FSTNS, fStation, jBracket);
    const int32_t j = jBracket;
    std::size_t k;
    if (j <= 0) k = 0;
    else if (j >= NSTN) k = static_cast<std::size_t>(NSTN - 1);
    else {
        const auto a = static_cast<std::size_t>(j - 1);
        k = (fStation - FSTNS[a] < FSTNS[a + 1] - fStation) ? a : a + 1;
    }
    sName = str_util::cut(SSTNNAME[k], 16);
}

void stn_get_dxyz(float fStation, double& dx, double& dy, double& dz, int32_t& IERR) {
    IERR = 0;
    if (NSTN == 0 || fStation < -1.0e20f || fStation > 1.0e20f) {
        IERR = 1;
        return;
    }
    dx = static_cast<double>(pn_intrp::p1intrp1(NSTN, FSTNS, FSTNX, fStation)) + static_cast<double>(ISTNX0);
    dy = static_cast<double>(pn_intrp::p1intrp1(NSTN, FSTNS, FSTNY, fStation)) + static_cast<double>(ISTNY0);
    dz = pn_intrp::p1intrp0(NSTN, FSTNS, FSTNZ, fStation);
}

}  // namespace sections::stn_file

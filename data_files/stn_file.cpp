#include "data_files/stn_file.h"

#include <array>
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
#include "numerics/survey_geometry.h"

namespace stn_file {

namespace {

constexpr std::array<std::string_view, 4> kVariables{"STATION", "EAST", "NORTH", "ELEV"};
constexpr std::array<std::string_view, 4> kRangeWords{"Station", "Easting", "Northing", "Elevation"};

std::string file_name(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return str_util::cut(path.substr(p > 0 ? p - 1 : 0), 64);
}

std::string fmt(std::string_view f, double v) {
    return fortran_format::write(f, {v}).value_or("*");
}

void box_or_file(int32_t nerr, int32_t nlines_box, int32_t nlines_file) {
    if (nerr < 2) log_file::logerr(nlines_box);
    else log_file::logerr_file(nlines_file);
}

bool comment(char ch) { return ch == '$' || ch == '\\' || ch == '/' || ch == '!' || ch == '"'; }
bool label_start(char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return u >= 65 && u <= 122;
}

}  // namespace

void stn_read(std::string& SSTNFILE, int32_t& NSTN, std::vector<double>& DSS,
              std::vector<double>& DXS, std::vector<double>& DYS, std::vector<double>& DZS,
              float& FSTNAZM, float& FSTNSCALE, int32_t& ierr) {
    NSTN = 0;
    ierr = 0;
    FSTNAZM = -1.0E32f;
    FSTNSCALE = -1.0E32f;
    DSS.clear();
    DXS.clear();
    DYS.clear();
    DZS.clear();
    std::vector<int32_t> KCOL{1, 2, 3, 4};
    std::vector<std::string> sLabel{"STATION", "EAST", "NORTH", "ELEV"};
    bool labels_valid = true;
    int32_t nerr = 0;

    std::string name = file_name(SSTNFILE);
    log_file::logtext("");
    log_file::logtext("Searching for file " + name);
    if (!file_util::file_exists(SSTNFILE)) {
        SSTNFILE.clear();
        kit::WSelectFile2("Optional stn file|*.stn|", kit::sel_prompt | kit::sel_must_exist,
                          SSTNFILE, "Select optional station locations file");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
            ierr = 1;
            return;
        }
        name = file_name(SSTNFILE);
    }
    std::ifstream in(SSTNFILE, std::ios::binary);
    if (!in) {
        log_file::sError[0] = "ERROR while opening " + name;
        log_file::sError[1] = str_util::cut(SSTNFILE, 128);
        log_file::logerr(2);
        ierr = 1;
        return;
    }
    log_file::logtext("Reading station location data from");
    log_file::logtext(SSTNFILE);

    const std::string fname(str_util::trim_right(name));
    int32_t iLine = 0;
    for (std::string raw; ++iLine, record_reader::read_record(in, raw);) {
        if (raw.size() > 128) raw.resize(128);
        if (str_util::len_trim(raw) < 2) continue;
        const std::string line(str_util::trim(raw));
        if (comment(line[0])) continue;
        if (label_start(line[0])) {
            std::vector<int32_t> kcol, jcol;
            std::vector<std::string> labels;
            int32_t nfld = 0, istat = 0;
            str_util::str_column_labels(line, false, false, 4, kVariables, kcol, 8, nfld, jcol,
                                        labels, istat, 16);
            bool all = kcol.size() >= 4;
            for (std::size_t v = 0; all && v < 4; ++v) all = kcol[v] > 0;
            if (!all) {
                log_file::sError[0] = "ERROR: Missing station, easting, northing or elevation data in:";
                log_file::sError[1] = line;
                log_file::logerr(2);
                labels_valid = false;
                continue;
            }
            KCOL = {kcol[0], kcol[1], kcol[2], kcol[3]};
            for (std::size_t v = 0; v < 4; ++v)
                sLabel[v] = str_util::str_upcase(labels[static_cast<std::size_t>(KCOL[v] - 1)]);
            labels_valid = true;
            log_file::logtext("Have found correct column labels, now reading numerical data.");
            continue;
        }
        if (!labels_valid) continue;
        std::vector<std::string> fld;
        int32_t nfld = 0;
        str_util::str_parse_fld(line, 8, nfld, fld, 32);
        std::array<double, 4> v{};
        bool ok = true;
        for (std::size_t k = 0; k < 4 && ok; ++k) {
            int32_t st = 0;
            const auto col = static_cast<std::size_t>(KCOL[k]);
            const std::string_view f = col >= 1 && col <= fld.size() ? std::string_view(fld[col - 1]) : "";
            str_util::fld_to_r8(iLine, line, f, sLabel[k], -1.0E32, v[k], st);
            ok = st == 0;
        }
        if (!ok) continue;
        bool in_range = true;
        for (std::size_t k = 0; k < 4 && in_range; ++k) {
            if (std::fabs(v[k]) <= 1.0E12) continue;
            in_range = false;
            ++nerr;
            log_file::sError[0] = "ERROR: |" + std::string(kRangeWords[k]) + "|=|" +
                                  fmt("(G12.5)", v[k]) + "| > 1.0E12 on " + fname + " line " +
                                  std::to_string(iLine);
            log_file::sError[1] = "Spurious data will be dropped.";
            box_or_file(nerr, k == 3 ? 2 : 1, 1);
        }
        if (!in_range) continue;
        DSS.push_back(v[0]);
        DXS.push_back(v[1]);
        DYS.push_back(v[2]);
        DZS.push_back(v[3]);
        ++NSTN;
    }

    if (NSTN == 0) {
        log_file::sError[0] = "ERROR: No valid data recovered from " + fname;
        log_file::sError[1] = "Expecting space or comma separated columns of";
        log_file::sError[2] = "station, easting, northing, elevation.";
        log_file::logerr(3);
        ierr = 1;
        return;
    }

    std::vector<int32_t> order(static_cast<std::size_t>(NSTN));
    sort_util::heapsort_r8(NSTN, DSS, order);
    for (auto* a : {&DSS, &DXS, &DYS, &DZS}) sort_util::reorder_r8(NSTN, order, *a);

    // One pass: a point at (nearly) the place of the last kept one, or at
    // (nearly) its station number, is dropped.
    std::size_t kept = 1;
    for (std::size_t j = 1; j < static_cast<std::size_t>(NSTN); ++j) {
        const std::size_t i = kept - 1;
        const float dx = static_cast<float>(DXS[j] - DXS[i]);
        const float dy = static_cast<float>(DYS[j] - DYS[i]);
        if (dx * dx + dy * dy < 0.001f) {
            ++nerr;
            if (nerr < 20) {
                auto f = [](double x) { return fmt("(F11.2)", x); };
                log_file::sError[0] = "WARNING: Near zero station separation between";
                log_file::sError[1] = "Stn" + f(DSS[j]) + " at" + f(DXS[j]) + " E," + f(DYS[j]) + " N and";
                log_file::sError[2] = "Stn" + f(DSS[i]) + " at" + f(DXS[i]) + " E," + f(DYS[i]) +
                                      " N, will drop this data.";
                box_or_file(nerr, 3, 3);
                log_file::logtext("Dropping (stn,x,y,z) data from " + fname +
                                  " due to stn-separation error.");
            }
            continue;
        }
        if (std::fabs(DSS[j] - DSS[i]) < 100.0 * real_util::spacing(DSS[i])) continue;
        DSS[kept] = DSS[j];
        DXS[kept] = DXS[j];
        DYS[kept] = DYS[j];
        DZS[kept] = DZS[j];
        ++kept;
    }
    NSTN = static_cast<int32_t>(kept);
    for (auto* a : {&DSS, &DXS, &DYS, &DZS}) a->resize(kept);

    if (NSTN >= 2) {
        const float dE = static_cast<float>(DXS.back() - DXS.front());
        const float dN = static_cast<float>(DYS.back() - DYS.front());
        if (std::sqrt(dE * dE + dN * dN) > 0.1f) FSTNAZM = survey_geometry::bearing_deg(dE, dN);
        std::vector<float> del(kept - 1);
        for (std::size_t k = 0; k + 1 < kept; ++k) {
            const float ex = static_cast<float>(DXS[k + 1] - DXS[k]);
            const float ny = static_cast<float>(DYS[k + 1] - DYS[k]);
            del[k] = std::sqrt(ex * ex + ny * ny) / static_cast<float>(DSS[k + 1] - DSS[k]);
        }
        // The median of the NSTN - 1 gaps, the upper middle one for an even count.
        const int32_t k = (NSTN + 1) / 2;
        int32_t st = 0;
        sort_util::selectk_r4(k, NSTN - 1, del, st);
        if (st == 0) FSTNSCALE = del[static_cast<std::size_t>(k - 1)];
    }
    log_file::logtext(std::to_string(NSTN) + " points read from " + fname);
}

}  // namespace stn_file

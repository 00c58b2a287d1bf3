#include "data_files/q_file.h"

#include <cmath>
#include <fstream>
#include <optional>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace q_file {

namespace {

constexpr std::size_t kLine = 128;

using data_line = q_data_line;

// A fixed-column number: blanks anywhere ignored, an all-blank field is 0.
template <class T>
std::optional<T> field(const std::string& line, std::size_t first, std::size_t width) {
    const std::string s = str_util::str_squish(line.substr(first - 1, width));
    if (s.empty()) return T{0};
    if (s.find_first_not_of("0123456789+-.eEdD") != std::string::npos) return std::nullopt;
    T v{};
    bool ok = false;
    if constexpr (std::is_same_v<T, int32_t>) ok = str_util::read_item_i4(s, v);
    else if constexpr (std::is_same_v<T, double>) ok = str_util::read_item_r8(s, v);
    else ok = str_util::read_item_r4(s, v);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<data_line> parse(const std::string& line) {
    const auto t = field<int32_t>(line, 1, 2);
    const auto s = field<double>(line, 3, 8);
    const auto c = field<float>(line, 11, 8);
    const auto v = field<float>(line, 19, 12);
    if (!t || !s || !c || !v) return std::nullopt;
    return data_line{*t, *s, *c, *v};
}

bool has_end(const std::string& line) { return line.substr(0, 10).find("9999.0") != std::string::npos; }

// In the data, "9999.0" ends them only on a line that is not itself a
// data record (a station such as 19999.0 stays data).
bool data_end(const std::string& line) {
    if (!has_end(line)) return false;
    const auto t = field<int32_t>(line, 1, 2);
    return !(t && (*t == 1 || *t == 2));
}

void error(std::initializer_list<std::string> lines) {
    std::size_t i = 0;
    for (const auto& l : lines) log_file::sError[i++] = str_util::cut(l, kLine);
    log_file::logerr(static_cast<int32_t>(lines.size()));
}

std::string file_name(const std::string& path) {
    const auto p = static_cast<std::size_t>(file_util::index_fname(path));
    return std::string(str_util::trim_right(str_util::cut(path.substr(p > 0 ? p - 1 : 0), 64)));
}

// One pass: header scan, then each data line to `take`; false when the
// header ended without data (failure flag).
template <class F>
bool scan(std::ifstream& in, const std::string& name, std::string_view start, F take) {
    bool typed = false;
    std::string line;
    log_file::logtext("Scanning for beginning of numerical data.");
    for (;;) {
        if (!record_reader::read_record(in, line)) return false;
        line.resize(kLine, ' ');
        log_file::logtext(" >" + std::string(str_util::trim_right(line)));
        const std::string up = str_util::str_upcase(line);
        if (up.find("MAGNITUDE") != std::string::npos || up.find("DBZ/DT") != std::string::npos)
            typed = true;
        if (has_end(up)) return false;
        if (up.compare(0, 3, "IIX") != 0) continue;
        if (!typed) {
            error({"ERROR: Could not find correct data type in " + name});
            return false;
        }
        break;
    }
    log_file::logtext(start);
    while (record_reader::read_record(in, line)) {
        line.resize(kLine, ' ');
        if (data_end(line)) break;
        const auto d = parse(line);
        if (!d) {
            error({"ERROR while reading data from:", line});
            continue;
        }
        if (!take(*d)) break;
    }
    return true;
}

}  // namespace

std::optional<q_data_line> q_parse_line(const std::string& line) {
    return parse(line.size() >= 30 ? line : line + std::string(30 - line.size(), ' '));
}
bool q_end_header(const std::string& line) { return has_end(line); }
bool q_end_data(const std::string& line) {
    return data_end(line.size() >= 30 ? line : line + std::string(30 - line.size(), ' '));
}

void q_count(const std::string& SQFILE, int32_t& status) {
    status = 0;
    int32_t ierr = 0;
    tmp_data::linelist_initialize(ierr);
    if (!file_util::file_exists(SQFILE)) {
        error({"ERROR: Could not find " + std::string(str_util::trim_right(SQFILE))});
        status = 1;
        return;
    }
    const std::string name = file_name(SQFILE);
    log_file::logtext(" ");
    log_file::logtext("Counting TEM data in file");
    log_file::logtext(SQFILE);
    std::ifstream in(SQFILE, std::ios::binary);

    const std::string sLine = str_util::cut(mdp_data::MdLine.sName, 16);
    const std::string sArray = str_util::cut(mdp_data::MdSurvey.sArray, 4);
    tmp_data::NLineList = 1;
    tmp_data::CLineList[0] =
        str_util::cut(str_util::str_squish(str_util::str_upcase(sLine)) + " " + sArray, 16);
    auto& entry = tmp_data::hLineList[0];
    entry = tmp_data::line_record{};
    entry.sLineName = sLine;
    entry.iSurveyArray = mdp_data::MdSurvey.iTemArray;

    int32_t count = 0;
    double last = -1.0E32;
    const bool ok = in && scan(in, name, "Counting numerical data.", [&](const data_line& d) {
        if (d.type == 2 && std::fabs(d.station - last) > 0.001) {
            last = d.station;
            ++count;
            ++entry.NStation;
            ++entry.nhtrn[2];
        }
        return true;
    });
    if (!ok || count == 0) {
        status = 1;
        error({"ERROR while reading " + name, "Found no valid data"});
        return;
    }
    log_file::logtext("Found 1 line and " + std::to_string(count) + " transients in " + name);
}

void q_read(const std::string& SQFILE, int32_t& status) {
    using namespace ivx_data;
    status = 0;
    NTrn = 0;
    const float area = tmp_data::fRxArea[2];
    const double vb = tmp_data::dStnVkrBeg, vi = tmp_data::dStnVkrInc, b = tmp_data::dStnBeg,
                 inc = tmp_data::dStnInc;
    if (!file_util::file_exists(SQFILE)) {
        error({"ERROR: Could not find " + std::string(str_util::trim_right(SQFILE))});
        status = 1;
        return;
    }
    const std::string name = file_name(SQFILE);
    log_file::logtext(" ");
    log_file::logtext("Reading TEM data from file");
    log_file::logtext(SQFILE);
    std::ifstream in(SQFILE, std::ios::binary);
    double last = -1.0E32;
    int32_t windows = 0;
    bool area_reported = false;
    const bool ok = in && scan(in, name, "Reading numerical data.", [&](const data_line& d) {
        if (d.type != 2) return true;
        // Without a coil area there is no normalisation: the values are not taken.
        if (!(area >= 0.001f)) {
            if (!area_reported) error({"ERROR: Rx.Area undefined in " + name});
            area_reported = true;
            return true;
        }
        if (std::fabs(d.station - last) > 0.001) {
            last = d.station;
            if (NTrn >= MTrn) {
                error({"WARNING: More than " + std::to_string(MTrn) + " soundings in " + name,
                       "Excess data will be dropped."});
                return false;
            }
            ++NTrn;
            hTrn[static_cast<std::size_t>(NTrn - 1)].DSRX = b + (d.station - vb) * inc / vi;
            windows = 0;
        }
        if (windows < MXTW) {
            auto& r = hTrn[static_cast<std::size_t>(NTrn - 1)];
            const auto w = static_cast<std::size_t>(windows++);
            r.NTW = windows;
            r.FTWC[w] = d.centre;
            r.FNVOBS[w] = 1000.0f * d.value / area;
            r.FNVERR[w] = 1.0f;
            r.INVWGT[w][2] = 1;
        }
        return true;
    });
    if (!ok || NTrn == 0) {
        status = 1;
        error({"ERROR while reading " + name});
    } else {
        const std::string n = std::to_string(NTrn);
        log_file::logtext(std::string(n.size() < 5 ? 5 - n.size() : 0, ' ') + n +
                          " soundings have been read from " + name);
    }
    iTemUnit = 2;
    TemUnits = STEMUNIT[1];
}

}  // namespace q_file

// The averaged TEM data file as the review program writes it: kept
// comments, the program line, the survey block, other programs' records,
// then per transient its records, a label line and one line per window.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/held_digits.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "review_app/avg_file.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

namespace review_app::avg_file {

namespace {

// The descriptor's text with every digit the value holds, or `missing`
// when the value is missing or the descriptor cannot write it.
std::string fmt4(std::string_view f, float v, bool is_set, std::string_view missing) {
    if (!is_set) return std::string(missing);
    const auto text = fortran_format::write(held_digits::format_for(v, f), {v});
    return text ? *text : std::string(missing);
}

constexpr std::array<std::size_t, 11> kMinWidth{3, 11, 11, 11, 13, 10, 8, 8, 11, 10, 13};

// Fields joined: every field but the last gets "," after its last
// non-blank and is padded to its minimum width; the last is right-trimmed.
std::string assemble(const std::vector<std::string>& f, bool labels) {
    std::string line;
    for (std::size_t k = 0; k < f.size(); ++k) {
        std::string s(str_util::trim_right(f[k]));
        if (labels) s = std::string(str_util::trim(s));
        if (k + 1 == f.size()) {
            line += s;
            break;
        }
        s += ",";
        if (!labels && k < kMinWidth.size() && s.size() < kMinWidth[k]) s.resize(kMinWidth[k], ' ');
        line += s;
    }
    return line;
}

}  // namespace

std::string avg_file_text(review_plots::review_store& rs, const kept_lines& kept) {
    auto& tmd = rs.tmd_data;
    bool ares = false, bmag = false;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        for (int32_t j = 0; j < std::min(t.NTW, tmd_data::MXTW); ++j) {
            ares = ares || t.fARes[j] > 1.0E-20f;
            bmag = bmag || t.fBmag[j] > 1.0E-20f;
        }
    }
    std::string out;
    for (const std::string& c : kept.sAvgCmt) out += std::string(str_util::trim(c)) + "\n";
    out += "\\ TEM data reviewed with VELTRIS v" + prg::current().sVersn + " on " +
           clock_util::ddmmyyyy(clock_util::now()) + "\n";
    int32_t st = 0;
    avg_write_tem_line_md(rs, out, st);
    for (const std::string& r : kept.sAvgMde) out += std::string(str_util::trim(r)) + "\n";
    // The labels of the columns written, from the file's description.
    namespace af = ::avg_file;
    std::vector<af::variable> written{af::vINDEX, af::vCENTER, af::vBEG, af::vEND,
                                      af::vMAG,   af::vERR,    af::vPERR, af::vWGT};
    if (ares) written.insert(written.end(), {af::vARES, af::vDEPTH});
    if (bmag) written.push_back(af::vBMAG);
    std::vector<std::string> labels;
    for (const af::variable v : written) labels.emplace_back(af::columns().columns[v].label);
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        tmd_data::Trn& t = tmd.hTrn[static_cast<std::size_t>(i)];
        avg_write_tem_trns_md(rs, t, out, st);
        // What the transient's file gave that the review does not use goes
        // back with it: other programs' records, then its other columns
        // after the review's.
        const tmd_data::kept_extras& x = t.hKept;
        for (const std::string& r : x.sRecords) out += std::string(str_util::trim(r)) + "\n";
        std::vector<std::string> own = labels;
        own.insert(own.end(), x.sLabels.begin(), x.sLabels.end());
        out += assemble(own, true) + "\n";
        for (int32_t j = 0; j < std::min(t.NTW, tmd_data::MXTW); ++j) {
            std::vector<std::string> f;
            f.push_back(fortran_format::write("(I2)", {j + 1}).value_or("**"));
            for (float v : {t.fTWCen[j], t.fTWBeg[j], t.fTWEnd[j]})
                f.push_back(fmt4("(ES10.4E1)", v, true, "**********"));
            f.push_back(fmt4("(ES12.5)", t.fuVmag[j], t.fuVmag[j] > missing_value::FSET_ABOVE, "           *"));
            f.push_back(fmt4("(ES9.2)", t.fuVerr[j], t.fuVerr[j] > missing_value::FSET_ABOVE, "        *"));
            f.push_back(fmt4("(F7.1)", t.fuVpct[j], t.fuVpct[j] > missing_value::FSET_ABOVE, "      *"));
            f.push_back(t.bSkipTrn || t.bSkip[j] ? " 0.0" : " 1.0");
            if (ares) {
                const bool has = t.fARes[j] > 1.0E-20f;
                f.push_back(fmt4("(ES10.3)", t.fARes[j], has, "           *"));
                if (has) {
                    t.fDepth[j] = 28.0f * std::sqrt(t.fTWCen[j] * t.fARes[j]);
                    // An imaging depth, recomputed on every save and read
                    // by no program: the layout's four digits are all it has.
                    const auto depth = fortran_format::write("(ES9.3E1)", {t.fDepth[j]});
                    f.push_back(depth ? *depth : std::string("          *"));
                } else {
                    f.push_back("        *");
                }
            }
            if (bmag) f.push_back(fmt4("(ES12.5)", t.fBmag[j], t.fBmag[j] > missing_value::FSET_ABOVE, "           *"));
            for (std::size_t c = 0; c < x.sLabels.size(); ++c) {
                const auto w = static_cast<std::size_t>(j);
                const bool has = w < x.sFields.size() && c < x.sFields[w].size() && !x.sFields[w][c].empty();
                f.push_back(has ? x.sFields[w][c] : "*");
            }
            out += assemble(f, false) + "\n";
        }
    }
    return out;
}

void avg_write(review_plots::review_store& rs, const std::string& sAvgFile, int32_t& istatus, const kept_lines& kept) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    if (tmd.NTrn < 1) {
        log_file::sError[0] = "AVG_Write.ERROR: No valid data present, NTrn<1";
        log_file::logerr(1);
        istatus = 1;
        return;
    }
    const auto p = static_cast<std::size_t>(file_util::index_fname(sAvgFile));
    const std::string name = str_util::cut(sAvgFile.substr(std::min(p > 0 ? p - 1 : 0, sAvgFile.size())), 64);
    log_file::logtext(" ");
    log_file::logtext("Writing data to " + name);
    log_file::logtext("Writing header block.");
    const std::string text = avg_file_text(rs, kept);
    std::string sError;
    // The whole file is in place or the old one is untouched; it keeps the
    // encoding it has (one a user saved as UTF-16).
    if (file_rewrite::rewrite_file(sAvgFile, text_encoding::encoded_like(sAvgFile, text), sError) != 0) {
        log_file::sError[0] = str_util::cut("ERROR opening file " + std::string(str_util::trim_right(sAvgFile)), 128);
        log_file::sError[1] = str_util::cut(sError, 128);
        log_file::logerr(2);
        istatus = 1;
        return;
    }
    log_file::logtext(std::to_string(tmd.NTrn) + " transients written to");
    log_file::logtext(name);
}

}  // namespace review_app::avg_file

/*
 * Fills, replaces and queries a table of percent points with their colours. cft_initialize stores
 * the built-in points in the caller's data first and then lets cft_read overwrite them, so a
 * failed read still leaves a usable table. cft_read gathers points in a local array, then sorts
 * them and drops repeated percents, because cft_get interpolates over ascending points. The table
 * lives in the data object passed in, and messages leave through the say callback.
 */
#include "review_plots/cft_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/pn_intrp.h"
#include "common/record_reader.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "common/text_encoding.h"

namespace cft_data {

namespace {

constexpr std::array<float, 5> fXClr{0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
constexpr std::array<float, 5> fRClr{0.0f, 0.0f, 0.0f, 255.0f, 255.0f};
constexpr std::array<float, 5> fGClr{0.0f, 255.0f, 255.0f, 255.0f, 0.0f};
constexpr std::array<float, 5> fBClr{255.0f, 255.0f, 0.0f, 0.0f, 0.0f};
constexpr std::array<float, 2> fdYdX0{0.0f, 0.0f};

// Text past this width is cut before the line is tested, so a comment mark beyond column 128
// neither skips the line nor spoils its numbers.
constexpr std::size_t kLineWidth = 128;

void load_builtin(data& S) {
    for (std::size_t k = 0; k < fXClr.size(); ++k) {
        S.fCFT[0][k] = fXClr[k];
        S.fCFT[1][k] = fRClr[k];
        S.fCFT[2][k] = fGClr[k];
        S.fCFT[3][k] = fBClr[k];
    }
    S.NCFT = static_cast<int32_t>(fXClr.size());
}

// Headers and comments: "ColorMap", a double quote, "!", "\" or "/"
// anywhere, or nothing but blanks.
bool skipped(std::string_view line) {
    // One mark discards the whole line, so 50 0 255 0 ! middle yields no point.
    return str_util::is_blank(line) || line.find("ColorMap") != std::string_view::npos ||
           line.find_first_of("\"!\\/") != std::string_view::npos;
}

// Percent, red, green, blue: the first four free-format numbers of the line.
bool read_point(std::string_view line, std::array<float, 4>& v) {
    int32_t nfld = 0;
    std::vector<std::string> fld;
    str_util::str_parse_fld(line, 8, nfld, fld);
    if (nfld < 4) return false;
    // Non-finite numbers have to be refused here: the limiting in cft_read would turn a NaN
    // percent into 100, since std::min(100, NaN) returns its first argument.
    for (std::size_t i = 0; i < 4; ++i)
        if (!str_util::read_item_r4(fld[i], v[i]) || !std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

void cft_initialize(data& S, std::string_view sClrFile, const log_file::report_to& say) {
    say({{"", "Initializing color fill tables"}, log_file::channel::log});
    load_builtin(S);
    int32_t iError = 0;
    cft_read(S, sClrFile, iError, say);
}

void cft_read(data& S, std::string_view sClrFile, int32_t& iError, const log_file::report_to& say) {
    iError = 0;
    int32_t nbad = 0;
    const std::string sName(sClrFile.substr(static_cast<std::size_t>(file_util::index_fname(sClrFile)) - 1, 64));

    std::string sPath(str_util::trim_right(sClrFile));
    if (sPath.empty() || !file_util::file_exists(sPath)) {
        std::string found;
        file_util::find_file(sName, found, iError);
        if (iError != 0) return;
        sPath = found;
    }
    say({{"Reading color-fill RGB values from", sPath}, log_file::channel::log});

    text_encoding::ifstream in(sPath);
    if (!in) {
        if (in.refused()) say({text_encoding::refusal(in.kind(), sName)});
        // The closing 2 covers a failed open that left errno at 0, so the caller cannot mistake it
        // for success.
        iError = in.refused() ? 2 : errno != 0 ? errno : 2;
        return;
    }

    // Points are gathered apart and take the table's place only when at
    // least one was read.
    std::array<std::array<float, MCFT>, 4> pts{};
    int32_t K = 0;
    int32_t iLine = 0;
    for (std::string rec; record_reader::read_record(in, rec);) {
        ++iLine;
        const std::string_view line = std::string_view(rec).substr(0, kLineWidth);
        if (skipped(line)) continue;
        std::array<float, 4> v{};
        if (!read_point(line, v)) {
            if (++nbad == 1) {
                say({{"CFT_Read.ERROR while reading " + sName,
                      "reading (percent_range,red,green,blue) values from line " + std::to_string(iLine),
                      std::string(line)}});
            }
            continue;
        }
        // Tested before storing, so K never indexes past the last slot; further points are dropped
        // without a message and iError stays 0.
        if (K == MCFT) break;
        pts[0][K] = std::max(std::min(100.0f, v[0]), 0.0f);
        for (std::size_t c = 1; c < 4; ++c) pts[c][K] = std::max(std::min(255.0f, v[c]), 0.0f);
        ++K;
    }

    if (K == 0) {
        say({{"CFT_Read.ERROR: Did not find any valid color-fill values in", std::string(sClrFile)},
             log_file::channel::error_file});
        iError = 1;
        return;
    }

    S.NCFT = K;
    S.fCFT = pts;
    std::array<int32_t, MCFT> jsort{};
    sort_util::heapsort_r4(S.NCFT, S.fCFT[0], jsort);
    // The order found from the percents is applied to all four columns, which keeps each colour
    // with its own percent.
    for (auto& col : S.fCFT) sort_util::reorder_r4(S.NCFT, jsort, col);

    // Packs the table in place, keeping the first point of each equal percent: 0, 50, 50, 100
    // becomes 0, 50, 100 with kept at 3. Points limited to the same end, such as 110 and 120, also
    // meet here as 100.
    int32_t kept = 1;
    for (int32_t k = 1; k < S.NCFT; ++k) {
        if (S.fCFT[0][k] > S.fCFT[0][kept - 1]) {
            for (auto& col : S.fCFT) col[kept] = col[k];
            ++kept;
        }
    }
    S.NCFT = kept;
}

void cft_get(const data& S, float fXX, int32_t& iRed, int32_t& iGreen, int32_t& iBlue) {
    std::array<int32_t, 3> rgb{0, 0, 0};
    if (S.NCFT > 0) {
        const std::span<const float> x(S.fCFT[0].data(), static_cast<std::size_t>(S.NCFT));
        for (std::size_t c = 1; c < 4; ++c) {
            float y = 0.0f;
            common::pn_intrp::p1intrp_r4(S.NCFT, x, std::span<const float>(S.fCFT[c].data(), x.size()), fdYdX0, fXX, y,
                                         common::pn_intrp::table_never_empty);
            // With the built-in table 62.5 percent lies midway between green and yellow, so red
            // comes to 127.5 and is rounded to 128.
            rgb[c - 1] = static_cast<int32_t>(std::lround(std::clamp(y, 0.0f, 255.0f)));
        }
    }
    iRed = rgb[0];
    iGreen = rgb[1];
    iBlue = rgb[2];
}

}  // namespace cft_data

// The title block: what the settings and the user left unset is filled from
// the job metadata, fixed defaults and the header of the model file.
#include <cmath>

#include "common/clock_util.h"
#include "common/str_util.h"
#include "sections/ipm_file.h"
#include "sections/m1d_file.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections {

namespace {

// Returns the position of the last set line, not how many are set: with only the first and fourth
// set the count is 4. Unset lines are turned into a blank on the way, so gaps print as empty
// lines.
template <std::size_t M>
int32_t count_set(std::array<std::string, M>& lines) {
    int32_t count = 0;
    for (std::size_t i = 0; i < M; ++i) {
        if (plt_text::is_unset(lines[i])) lines[i] = " ";
        else count = static_cast<int32_t>(i + 1);
    }
    return count;
}

// Counts up to the last line with visible text and leaves the lines untouched. Text, blank, text
// gives 3.
template <std::size_t M>
int32_t count_nonblank(const std::array<std::string, M>& lines) {
    int32_t count = 0;
    for (std::size_t i = 0; i < M; ++i)
        if (!str_util::is_blank(lines[i])) count = static_cast<int32_t>(i + 1);
    return count;
}

}  // namespace

// Fills defaults first, then lets the model file's header reader run, and counts last. Lines that
// are already set are passed over by the fills, so settings and user entries win over the
// defaults.
void update_tb_text(sections::store& S, std::string_view SMODFILE) {
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    fill_if_unset(plt_text.SLNTITLE[0], str_util::trim(plt_text.SJOBNAME), LLNTITLE);
    fill_if_unset(plt_text.SLNTITLE[1], "Line " + std::string(str_util::trim(plt_text.SLINENAME)), LLNTITLE);
    fill_if_unset(plt_text.STBTITLE[0], plt_text.SJOBFOR, LTBTITLE);
    fill_if_unset(plt_text.STBTITLE[1], std::string(str_util::trim_right(plt_text.SJOBNAME)) + " Line " + plt_text.SLINENAME, LTBTITLE);
    fill_if_unset(plt_text.STBTITLE[2], " ", LTBTITLE);
    fill_if_unset(plt_text.STBTEXT[0], str_util::is_blank(plt_text.SJOBBY) ? std::string("Kelto") : plt_text.SJOBBY, LTBTEXT);
    // Copies the line above it, so that one has to be filled first.
    fill_if_unset(plt_text.STBTEXT[1], plt_text.STBTEXT[0], LTBTEXT);
    fill_if_unset(plt_text.STBTEXT[2], clock_util::ddmmyyyy(clock_util::now()), LTBTEXT);
    set_scale_text(S);
    fill_if_unset(plt_text.STBTEXT[4], "Job " + plt_text.SJOBNUMBER, LTBTEXT);
    fill_if_unset(plt_text.STBTEXT[5], short_name(SMODFILE), LTBTEXT);
    fill_if_unset(plt_text.STBTEXT[6], " ", LTBTEXT);
    fill_if_unset(plt_text.STBTEXT[7], " ", LTBTEXT);
    static constexpr std::string_view labels[] = {"AUTHOR", "DRAWN", "DATE", "SCALE", "REPORT", "REF:"};
    for (std::size_t i = 0; i < 6; ++i) fill_if_unset(plt_text.STBLABEL[i], labels[i], LTBLABEL);

    using namespace mod_data;
    auto& mod_data = S.mod_data;
    // With no model columns this gives index 0 instead of -1, so FXM and FYM must hold at least
    // one entry even then.
    const auto last = static_cast<std::size_t>(std::max(mod_data.NM, 1) - 1);
    // The offset is added in double and the sum then narrowed to a 4-byte real. The four values
    // are the positions of the first and last model columns.
    const float fx1 = static_cast<float>(static_cast<double>(mod_data.FXM[0]) + mod_data.IXOFFSET);
    const float fy1 = static_cast<float>(static_cast<double>(mod_data.FYM[0]) + mod_data.IYOFFSET);
    const float fx2 = static_cast<float>(static_cast<double>(mod_data.FXM[last]) + mod_data.IXOFFSET);
    const float fy2 = static_cast<float>(static_cast<double>(mod_data.FYM[last]) + mod_data.IYOFFSET);
    // IMODHDR selects the header reader; other values than 1 to 4 read nothing. Only cases 1 and 4
    // are given the end positions.
    switch (S.cnt_data.IMODHDR) {
    case 1: m1d_file::get_mvx_nmlst(S, SMODFILE, fx1, fy1, fx2, fy2); break;
    case 2: m1d_file::get_ivx_nmlst(S, SMODFILE); break;
    case 3: ipm_file::get_dsk_nmlst(S, SMODFILE, S.cnt_data.BCNTRES, S.cnt_data.SCNTUNIT); break;
    case 4: mtm_file::get_mtm_nmlst(S, SMODFILE, fx1, fy1, fx2, fy2); break;
    default: break;
    }
    // Has to stay after the fills and the header readers: the counts must cover their text, and
    // count_set replaces the unset marks.
    plt_text.NLNTITLE = count_set(plt_text.SLNTITLE);
    plt_text.NTBTITLE = count_set(plt_text.STBTITLE);
    plt_text.NTBTEXT = count_set(plt_text.STBTEXT);
    plt_text.NTBLABEL = count_set(plt_text.STBLABEL);
    plt_text.NTBGLOSS = count_set(plt_text.STBGLOSS);
}

// Recounts without filling or changing any line. Trailing blank lines drop out of the counts here,
// so a block whose lines are all blank gets 0.
void update_tb_count(sections::store& S) {
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    plt_text.NLNTITLE = count_nonblank(plt_text.SLNTITLE);
    plt_text.NTBTITLE = count_nonblank(plt_text.STBTITLE);
    plt_text.NTBLABEL = count_nonblank(plt_text.STBLABEL);
    plt_text.NTBTEXT = count_nonblank(plt_text.STBTEXT);
    plt_text.NTBGLOSS = count_nonblank(plt_text.STBGLOSS);
}


}  // namespace sections

// Layered-model tables into the section data model: every run of rows of one
// station becomes a model column and a plot column, every row a pixel.
#include <array>
#include <cmath>
#include <fstream>

#include "common/column_spec.h"
#include "common/file_report.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "inversion_files/files_shared.h"
#include "sections/m1d_file.h"
#include "sections/mod_data.h"
#include "sections/section_grid.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::m1d_file {

namespace {

using ivx_data::files::m1d_col;

// Pantero's view of the file: these columns, matched in this order; before
// any label line the fields come in this order up to RSNS, and a label line
// must give the first five. Seen comes from a label line only; its 0 marks
// the layers below the deepest one the data see, which are not drawn
// (without it every row is).
constexpr std::array<m1d_col, 11> kColumns{
    m1d_col::mStation, m1d_col::mEast, m1d_col::mNorth, m1d_col::mZinv, m1d_col::mResInv, m1d_col::mRes0,
    m1d_col::mRerr0,   m1d_col::mDzW,  m1d_col::mRerr,  m1d_col::mRsns, m1d_col::mSeen};
enum col : std::size_t { cStation, cEast, cNorth, cZinv, cResInv, cSeen = 10 };
static_assert(kColumns[cSeen] == m1d_col::mSeen && kColumns[cResInv] == m1d_col::mResInv);

const column_spec::kind& m1d_kind() {
    static const column_spec::kind k = [] {
        column_spec::kind x = ivx_data::files::m1d_columns(kColumns, 10, 5);
        // Messages name a field by the file's label, or before any label
        // line by the column's upper-case name.
        x.file_labels_in_messages = true;
        x.whole_rows = true;
        for (column_spec::column& c : x.columns) c.label = c.name;
        return x;
    }();
    return k;
}

// Whether a resistivity read (status ierr, from the field sText) can be
// one: above zero and a number. An empty field or "*" is a missing value,
// which is no fault; an infinity is read as no value but was given.
bool resistivity(float f, int32_t ierr, std::string_view sText) {
    if (ierr == -1) return str_util::is_blank(sText) || sText.find('*') != std::string_view::npos;
    return ierr == 0 && f > 0.0f && std::isfinite(f);
}

// A station can stand in a section once: a sounding of a station met
// before (at another place, or later in the file) is left out, and named.
// Columns in station order, those of one station in file order.
void drop_repeated_stations(sections::store& S, const std::string& name, const log_file::report_to& say) {
    auto& m = S.mod_data;
    const auto at = [&](std::size_t c) {
        return str_util::str_write_r8(static_cast<double>(m.FXM[c]) + m.IXOFFSET, "(F14.2)") + ", " +
               str_util::str_write_r8(static_cast<double>(m.FYM[c]) + m.IYOFFSET, "(F14.2)");
    };
    int32_t n = 0, NLeft = 0;
    std::size_t kept = 0;
    std::string sFirst;
    for (int32_t i = 0; i < m.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (n > 0 && std::fabs(m.FSM[c] - m.FSM[kept]) <= 0.001f) {
            const std::string sStation = str_util::str_write_r8(static_cast<double>(m.FSM[c]) + m.ISTNOFFSET, "(F14.3)");
            log_file::logtext("Station " + sStation + " at " + at(c) + " is given again in " + name +
                              " (first at " + at(kept) + "): left out");
            if (NLeft++ == 0) sFirst = "station " + sStation + " at " + at(c) + ", first given at " + at(kept);
            continue;
        }
        kept = static_cast<std::size_t>(n);
        if (n != i) {
            for (auto* v : {&m.FSM, &m.FXM, &m.FYM, &m.FZM, &m.FSPM, &m.FXPM, &m.FYPM}) (*v)[kept] = (*v)[c];
            m.NYP[kept] = m.NYP[c], m.IJBEG[kept] = m.IJBEG[c], m.IJEND[kept] = m.IJEND[c];
        }
        ++n;
    }
    m.NM = n;
    if (NLeft == 0) return;
    // The kept columns' pixels close up (their runs follow each other).
    int32_t NPXL = 0;
    for (std::size_t c = 0; c < static_cast<std::size_t>(n); ++c) {
        const int32_t first = NPXL + 1;
        for (int32_t k = m.IJBEG[c]; k <= m.IJEND[c]; ++k) {
            const auto p = static_cast<std::size_t>(k - 1), q = static_cast<std::size_t>(NPXL++);
            for (auto* v : {&m.FZPM, &m.FRPM, &m.FPPM, &m.FRSM, &m.FPSM}) (*v)[q] = (*v)[p];
        }
        m.IJBEG[c] = first;
        m.IJEND[c] = NPXL;
    }
    m.NPXL = NPXL;
    if (NLeft > 0)
        say({{"WARNING: " + str_util::str_write_i4(NLeft) + (NLeft == 1 ? " sounding" : " soundings") + " of " + name +
                  " at a station given before; the section draws each station once",
              "and leaves the " + std::string(NLeft == 1 ? "other" : "others") + " out. The first: " + sFirst + "."}});
}

}  // namespace

void m1d_read(sections::store& S, std::string_view sPath, int32_t& status, const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = S.mod_data;
    status = 0;
    clear_model(S);
    const std::string SMODFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMODFILE);
    log_file::logtext(" ");
    log_file::logtext("Reading numerical data from");
    log_file::logtext(SMODFILE);

    text_encoding::ifstream in(SMODFILE);
    if (!in) {
        say(file_report::not_opened(in, SMODFILE, name, {"ERROR in opening", SMODFILE}));
        status = 1;
        return;
    }

    double dCurrent = static_cast<double>(kMissing), dCurrentX = dCurrent, dCurrentY = dCurrent;
    int32_t NSkipped = 0;
    // Values that cannot be a resistivity are blanks of the section: each is
    // logged, the first also reported.
    int32_t NBad = 0;
    std::string sFirstBad;
    column_spec::reader rd(m1d_kind());
    column_spec::read_lines(in, rd, [&](column_spec::reader& r, int32_t) {
        int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
        const double DSMK = r.r8(cStation, say, &i1);
        const double DXMK = r.r8(cEast, say, &i2);
        const double DYMK = r.r8(cNorth, say, &i3);
        const float FZMK = r.r4(cZinv, say, &i4);
        int32_t i5 = 0;
        float FRESK = r.r4(cResInv, say, &i5);
        if (r.i4(cSeen, say) == 0) return true;
        // A row without its position belongs to no column (it would
        // otherwise open a column at the missing value).
        if (i1 != 0 || i2 != 0 || i3 != 0 || i4 != 0) {
            ++NSkipped;
            return true;
        }
        room_for_pixels(S, static_cast<std::size_t>(mod_data.NPXL) + 1);
        // A station given again at another place is another sounding.
        if (std::fabs(DSMK - dCurrent) > 0.001 || std::fabs(DXMK - dCurrentX) > 0.001 ||
            std::fabs(DYMK - dCurrentY) > 0.001) {
            room_for_columns(S, static_cast<std::size_t>(mod_data.NM) + 1);
            if (mod_data.NM == 0) {
                mod_data.ISTNOFFSET = coordinate_offset(DSMK);
                mod_data.IXOFFSET = coordinate_offset(DXMK);
                mod_data.IYOFFSET = coordinate_offset(DYMK);
            }
            ++mod_data.NM;
            dCurrent = DSMK, dCurrentX = DXMK, dCurrentY = DYMK;
            const auto m = static_cast<std::size_t>(mod_data.NM - 1);
            mod_data.FSM[m] = static_cast<float>(DSMK - mod_data.ISTNOFFSET);
            mod_data.FXM[m] = static_cast<float>(DXMK - mod_data.IXOFFSET);
            mod_data.FYM[m] = static_cast<float>(DYMK - mod_data.IYOFFSET);
            mod_data.FZM[m] = FZMK;
            mod_data.FSPM[m] = mod_data.FSM[m];
            mod_data.FXPM[m] = mod_data.FXM[m];
            mod_data.FYPM[m] = mod_data.FYM[m];
            mod_data.NYP[m] = 0;
            mod_data.IJBEG[m] = mod_data.NPXL + 1;
        }
        if (!resistivity(FRESK, i5, r.text(cResInv))) {
            const std::string sWhere = "station " + str_util::str_write_r8(DSMK, "(F14.3)") + ", elevation " +
                                       str_util::str_write_r4(FZMK, "(F14.3)");
            log_file::logtext("Resistivity " + std::string(str_util::trim(r.text(cResInv))) + " at " + sWhere +
                              " is no resistivity: left blank");
            if (NBad++ == 0) sFirstBad = sWhere;
            FRESK = kMissing;
        }
        const auto p = static_cast<std::size_t>(mod_data.NPXL);
        mod_data.FZPM[p] = FZMK;
        mod_data.FRPM[p] = FRESK;
        mod_data.FPPM[p] = 0.0f;
        mod_data.FRSM[p] = 100.0f;
        mod_data.FPSM[p] = 100.0f;
        ++mod_data.NPXL;
        const auto m = static_cast<std::size_t>(mod_data.NM - 1);
        ++mod_data.NYP[m];
        mod_data.IJEND[m] = mod_data.NPXL;
        return true;
    }, say);
    // Rows left out are the user's data: they are reported, not only logged.
    if (NSkipped > 0)
        say({{"WARNING: Skipped " + str_util::str_write_i4(NSkipped) + " rows without a station in " + name,
              "(a station, easting, northing or elevation that is missing or no number)."}});
    if (NBad > 0) {
        say({{"WARNING: " + str_util::str_write_i4(NBad) + " model " + (NBad == 1 ? "value" : "values") + " in " + name +
                  " cannot be a resistivity (zero, negative or no number);",
              "the section leaves them blank. The first is at " + sFirstBad + "."}});
    }
    order_columns(S);
    drop_repeated_stations(S, name, say);
    mod_data.NPM = mod_data.NM;
    room_for_posts(S, static_cast<std::size_t>(mod_data.NM));
    mod_data.NPSTN = mod_data.NM;
    for (int32_t i = 0; i < mod_data.NM; ++i) mod_data.FSPSTN[static_cast<std::size_t>(i)] = mod_data.FSM[static_cast<std::size_t>(i)];
    if (mod_data.NM >= 2) {
        log_file::logtext(str_util::str_write_i4(mod_data.NM) + " stations with a total of " + str_util::str_write_i4(mod_data.NPXL) +
                          " points have been read.");
    } else {
        // Reported, so that it reaches the log, the error file and the box
        // (a run without a screen has no other way to say why it ended).
        say({{"ERROR: At least 2 stations are required.",
              name + " gives " + std::to_string(mod_data.NM) + (mod_data.NM == 1 ? " station." : " stations.")}});
        mod_data.NPXL = 0;
        mod_data.NPM = 0;
        status = 1;
    }
}

}  // namespace sections::m1d_file

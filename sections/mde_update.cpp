// Writing the settings back into the survey's .mde file. The file is shared
// with the data programs: every line of theirs is kept as it stands, and
// Pantero's records are replaced by one new block at the end. The new file
// is written whole beside the old one and renamed over it, so a failure
// leaves the old file as it was.
#include <fstream>
#include <set>
#include <sstream>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/held_digits.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/real_util.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "kit/kit.h"
#include "sections/export_kinds.h"
#include "sections/mde_file.h"
#include "sections/mod_data.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace sections::mde_file {

namespace {

// A setting in its format, widened to every digit its value holds: a file
// saved with nothing changed gives back an elevation of -200.125 m or a
// scale of 5000.5, not the format's rounding of them.
std::string num(std::string_view fmt, float v) {
    return fortran_format::write(held_digits::format_for(v, fmt), {v}).value_or("*");
}
std::string inum(std::string_view fmt, int32_t v) { return fortran_format::write(fmt, {v}).value_or("*"); }
std::string fixed(int32_t w, int32_t d, float v) {
    return num("(F" + std::to_string(w) + "." + std::to_string(d) + ")", v);
}
std::string trimmed(std::string_view s) { return std::string(str_util::trim_right(s)); }

// The key of a Pantero record as the block writes it: upper case, blanks
// removed, without "$", "!$" and the prefix.
std::string record_key(std::string_view line) {
    const auto colon = line.find(':');
    const auto eq = line.find('=');
    if (colon == std::string_view::npos || eq == std::string_view::npos || colon > eq) return {};
    return str_util::str_upcase(str_util::str_squish(line.substr(colon + 1, eq - colon - 1)));
}

// A Pantero record whose key the new block writes: it is replaced. Every
// other line of the shared file stays, the automatic-mode switch included.
bool is_replaced_record(std::string_view rec, const std::set<std::string>& written) {
    const std::size_t lt = str_util::len_trim(rec);
    if (lt < 3) return false;
    const std::size_t dollar = rec.substr(0, 4).find('$');
    const std::size_t s = dollar == std::string_view::npos ? 1 : dollar + 2;
    const std::size_t eqp = rec.find('=');
    const std::size_t e = eqp == std::string_view::npos ? 1 : eqp + 2;
    const std::size_t cp = rec.find(':');
    const std::size_t c = cp == std::string_view::npos ? 0 : cp + 1;
    if (e < s || c <= s + 1) return false;
    const std::string head = str_util::str_upcase(rec.substr(s - 1, e - s + 1));
    return head.find("PANTERO") != std::string::npos && written.count(record_key(rec)) != 0;
}

}  // namespace

std::string settings_block(sections::store& S, std::string_view sDate) {
    auto& plt_limits = S.plt_limits;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    auto& cnt_data = S.cnt_data;
    const std::string P = "$PANTERO: ";
    std::ostringstream o;
    auto line = [&](const std::string& s) { o << s << '\n'; };
    const bool bIpm = cnt_data.IMODHDR == 3;
    const int32_t iexport = S.run_options.IEXPORT;

    line(P + "Version = " + trimmed(prg::current().sVersn) + " applied " + std::string(sDate));
    if (const export_kinds::kind* k = export_kinds::of_code(iexport); k != nullptr && !k->settings.empty())
        line(P + "PlotExport = " + std::string(k->settings));
    const int32_t iu = plt_limits.ILENGTHUNIT == 2 ? 2 : 1;
    line(P + "LengthUnit = " + (iu == 2 ? std::string("ft") : std::string("m")));
    for (int n = 1; n <= 2; ++n) line(P + "LNTitle" + std::to_string(n) + " = " + trimmed(plt_text.SLNTITLE[n - 1]));
    line(P + "BrgLeft  = " + trimmed(plt_text.SBRGLEFT));
    line(P + "BrgRight = " + trimmed(plt_text.SBRGRIGHT));
    for (int n = 1; n <= 5; ++n) {
        const std::string& t = plt_text.STBTITLE[n - 1];
        if (bIpm && n == 5) {
            // Rebuilt for the variable chosen at each load: kept as a comment.
            if (t.find("Resistivity") != std::string::npos || t.find("IP") != std::string::npos)
                line("!" + P + "TBTitle5 = " + trimmed(t));
            continue;
        }
        line(P + "TBTitle" + std::to_string(n) + " = " + trimmed(t));
    }
    for (int n = 1; n <= 6; ++n) line(P + "TBLabel" + std::to_string(n) + " = " + trimmed(plt_text.STBLABEL[n - 1]));
    for (int n = 1; n <= 8; ++n) line(P + "TBText" + std::to_string(n) + " = " + trimmed(plt_text.STBTEXT[n - 1]));
    for (int n = 1; n <= 20; ++n) {
        const std::string& t = plt_text.STBGLOSS[n - 1];
        const std::string nn = inum("(I2.2)", n);
        if (bIpm && n == 10) {
            if (t.find("ResSmth") != std::string::npos || t.find("IPSmth") != std::string::npos)
                line("!" + P + "TBGLOSS10 = " + trimmed(t));
            continue;
        }
        line(P + "TBGLOSS" + nn + " = " + trimmed(t));
    }
    line(P + "XScale =" + num("(G12.4E1)", plt_limits.FXSCALE) + "   Horizontal scale  (plot X-axis)");
    line(P + "YScale =" + num("(G12.4E1)", plt_limits.FYSCALE) + "   Vertical scale    (plot Y-axis)");
    line(P + "YSize  =" + fixed(12, 2, plt_limits.FYSIZE) + "   Minimum plot height (cm)");
    // A fractional station window keeps its decimals, whatever the labels show.
    const int32_t idec = std::max(0, std::min(3, S.mod_data.ISTNDEC));
    line(P + "StnLeft  =" + fixed(10, std::max(idec, real_util::nreqdec(plt_limits.FSTNLEFT)), plt_limits.FSTNLEFT) +
         "   First station on left edge of plot");
    line(P + "StnRight =" + fixed(10, std::max(idec, real_util::nreqdec(plt_limits.FSTNRIGHT)), plt_limits.FSTNRIGHT) +
         "   Last station on right edge of plot");
    line(P + "StnInc   =" + fixed(10, 2, plt_limits.FSTNINC) + "   Station interval (stn #)");
    line(P + "StnDec   =" + inum("(I7)", S.mod_data.ISTNDEC) + "      # station-number decimals (0 to 3)");
    line(P + "XPostType=" + inum("(I7)", plt_limits.IXPOSTTYPE) +
         "      1=post stn_#, 2=eastings, 3=northings, 4=Stn.Name");
    line(P + "ElvMin   =" + fixed(10, 2, plt_limits.FELVMIN) + "   Minimum elevation (plot Y-axis)");
    line(P + "ElvMax   =" + fixed(10, 2, plt_limits.FELVMAX) + "   Maximum elevation (plot Y-axis)");
    line(P + "ElvInc   =" + fixed(10, 2, plt_limits.FELVINC) + "   Elevation tick interval");
    line(cnt_data.BDRAWTOPO ? P + "DrawTopo =      yes    Draw line along topographic profile."
                   : P + "DrawTopo =      no     Do not draw line along topographic profile.");
    line(S.gs_cfg.BLOGGSGRD ? P + "LogGSGrd =      yes    Geosoft resistivity grd data in log10(ohm-m)"
                           : P + "LogGSGrd =      no     Geosoft resistivity grd data in ohm-m");
    std::string cnt = P + "CntVar = " + trimmed(cnt_data.SCNTVAR);
    if (cnt.size() < 34) cnt.resize(34, ' ');
    line(cnt + "Contour variable (resistivity or IP)");
    line(P + "CRmin  =" + fixed(12, 2, cnt_data.FCRMIN) + "   Res contour color minimum (log10(ohm-m))");
    line(P + "CRmax  =" + fixed(12, 2, cnt_data.FCRMAX) + "   Res contour color maximum (log10(ohm-m))");
    line(P + "CRinc  =" + fixed(12, 2, cnt_data.FCRINC) + "   Res contour interval (log10(ohm-m))");
    line(P + "CRdec  =" + inum("(I9)", cnt_data.ICRDEC) + "      # res-contour-label decimals (0 to 3)");
    line(cnt_data.BCRREV ? P + "CRrev  =       yes     Reverse resistivity color fill order"
                : P + "CRrev  =       no      Do not reverse resistivity color fill order");
    line(plt_limits.BSCUTOFF ? P + "SCutoff=       yes     Apply sensitivity cutoff depth limit"
                  : P + "SCutoff=       no      Do not apply sensitivity cutoff depth limit");
    line(P + "RSCutoff =" + fixed(10, 2, plt_limits.FRSCUTOFF) + "   Resistivity-sensitivity cutoff (percent)");
    if (bIpm) {
        line(P + "CPmin  =" + fixed(12, 2, cnt_data.FCPMIN) + "   IP contour color minimum (IPUnits)");
        line(P + "CPmax  =" + fixed(12, 2, cnt_data.FCPMAX) + "   IP contour color maximum (IPUnits)");
        line(P + "CPinc  =" + fixed(12, 2, cnt_data.FCPINC) + "   IP contour interval (IPUnits)");
        line(P + "CPdec  =" + inum("(I9)", cnt_data.ICPDEC) + "      # IP-contour-label decimals (0 to 3)");
        line(P + "PSCutoff =" + fixed(10, 2, plt_limits.FPSCUTOFF) + "   IP-sensitivity cutoff (percent)");
    }
    line(cnt_data.BCPREV ? P + "CPrev  =       yes     Reverse Zphz color fill order"
                : P + "CPrev  =       no      Do not reverse Zphz color fill order");
    return o.str();
}

std::string settings_now(sections::store& S) { return settings_block(S, ""); }

void mde_update(sections::store& S, std::string_view sPath, int32_t& status, bool bAsk) {
    status = 0;
    const std::string SMDEFILE = trimmed(sPath);
    if (SMDEFILE.empty()) {
        status = 1;
        return;
    }
    const auto t = clock_util::now();
    const std::string SDATE = fortran_format::write("(I4.4,'/',I2.2,'/',I2.2)", {t.year, t.month, t.day}).value_or("");
    const std::string name = short_name(SMDEFILE);
    const std::string block = settings_block(S, SDATE);

    std::string content, tail;
    // The file is written back whole in the encoding it has: its lines and
    // the settings written anew never mix two. One it cannot read is left.
    const text_encoding::whole_file in =
        file_util::file_exists(SMDEFILE) ? text_encoding::read_whole(SMDEFILE) : text_encoding::whole_file{};
    if (!file_util::file_exists(SMDEFILE)) {
        log_file::logtext("Writing PANTERO modes into");
        log_file::logtext(SMDEFILE);
    } else if (in.status == 3) {
        log_file::sError[0] =
            "MDE_Update.ERROR: " + trimmed(name) + " is " + text_encoding::describe(in.kind) + "; the settings are not written";
        log_file::sError[1] = "into it. Save it as plain text (ASCII or UTF-8) to keep them there.";
        log_file::logerr(2);
        status = 1;
        return;
    } else {
        if (bAsk) {
            kit::WMessageBox(kit::box_yes_no, kit::icon_question, 1, "Should " + trimmed(name) + " be updated?",
                             "Update *.mde");
            if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok) return;
        }
        log_file::logtext("Updating PANTERO modes in");
        log_file::logtext(SMDEFILE);
        if (in.status != 0) {
            log_file::sError[0] = "MDE_Update.ERROR while trying to open";
            log_file::sError[1] = SMDEFILE;
            log_file::logerr(2);
            status = 1;
            return;
        }
        std::set<std::string> written;
        std::istringstream b(block);
        for (std::string l; std::getline(b, l);) written.insert(record_key(l));
        const std::string& old = in.text;
        // The lines as every reader of the file takes them (the one record
        // reader), each written back with its own bytes and line end, so that
        // every line of the other programs stays as it was. Whatever follows
        // the end the reader sees (a Ctrl-Z) stays after the new block.
        std::istringstream lines(old);
        std::size_t pos = 0;
        for (std::string rec; record_reader::read_record(lines, rec);) {
            const std::streampos at = lines.tellg();
            const std::size_t end = at == std::streampos(-1) ? old.size() : static_cast<std::size_t>(at);
            const std::string_view raw(old.data() + pos, end - pos);
            pos = end;
            if (is_replaced_record(rec, written)) continue;
            content += raw;
            if (raw.empty() || (raw.back() != '\n' && raw.back() != '\r')) content += '\n';
        }
        tail = old.substr(std::min(pos, old.size()));
    }
    content += block;
    content += tail;
    std::string sErr;
    // Texts the file holds longer than Pantero keeps go back cut: the file
    // as it was is kept first (an older copy is never replaced).
    if (S.mde_file.BTEXTCUT && file_util::file_exists(SMDEFILE)) {
        std::string sBackup;
        if (file_rewrite::keep_backup(SMDEFILE, sBackup, sErr) != 0) {
            log_file::sError[0] = "MDE_Update.ERROR: " + trimmed(name) + " holds texts longer than Pantero keeps, and";
            log_file::sError[1] = "could not be kept before the rewrite (" + sErr + "): the settings are not written.";
            log_file::logerr(2);
            status = 1;
            return;
        }
        log_file::logtext("The " + trimmed(name) + " that was there is kept as " + short_name(sBackup));
        S.mde_file.BTEXTCUT = false;
    }
    if (file_rewrite::rewrite_file(SMDEFILE, text_encoding::encoded(content, in.kind), sErr) != 0) {
        log_file::sError[0] = "MDE_Update.ERROR while writing";
        log_file::sError[1] = SMDEFILE;
        log_file::logerr(2);
        status = 1;
    }
}

}  // namespace sections::mde_file

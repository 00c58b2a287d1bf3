// The options of Pantero's command line: the Geosoft export on exit, the
// contour variable, the export type and the automatic export-and-stop mode.
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "sections/mde_file.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"

namespace sections {

namespace {

// Trailing blanks are dropped, so an argument of blanks alone comes back empty.
std::string argument(int32_t i) {
    std::string s;
    kit::IOsArgument(i, s);
    return std::string(str_util::trim_right(s));
}

// The switch is found in either case and anywhere within the first 32 characters.
bool holds_geosoft(std::string_view arg) {
    return str_util::str_upcase(arg.substr(0, std::min<std::size_t>(arg.size(), 32))).find("-GEOSOFT") !=
           std::string::npos;
}

// Whether argument i carries an option for parse_cmdline_args: not the model
// file (argument 1 unless it is an option) and not the Geosoft switch.
bool examined(int32_t i, const std::string& arg) {
    // An empty first argument counts as the model file's place and is passed over too.
    if (i == 1 && (arg.empty() || arg[0] != '-')) return false;
    return !holds_geosoft(arg);
}

// 1-based start of an option's value: after the first "=" or ":", else 1.
int32_t value_start(std::string_view s) {
    // Positions are counted from 1, with 0 for a sign that is absent. "-CNTV=RES" has its "=" at
    // 6, so the value starts at 7; "-BAUTO" has neither sign and gives 1. With both signs present
    // the later one counts.
    const auto e = s.find('=');
    const auto c = s.find(':');
    const int32_t ie = e == std::string_view::npos ? 0 : static_cast<int32_t>(e) + 1;
    const int32_t ic = c == std::string_view::npos ? 0 : static_cast<int32_t>(c) + 1;
    return std::max(1, std::max(ie, ic) + 1);
}

// At most four characters are taken, so "RESIST" is seen as "RESI". A start past the end gives an
// empty text; iv must be at least 1.
std::string value4(std::string_view s, int32_t iv) {
    const auto p = static_cast<std::size_t>(iv - 1);
    std::string v = p < s.size() ? std::string(s.substr(p, 4)) : std::string();
    return v;
}

}  // namespace

// Looks for the Geosoft switch alone, from argument 2 on, and logs each argument it passes. The
// other options are left to parse_cmdline_args.
void cl_arg_parse(bool& BEXPORTGEOSOFT, int32_t& IERROR) {
    BEXPORTGEOSOFT = false;
    IERROR = 0;
    const int32_t N = kit::WInfoSystem(kit::SystemArgCount);
    if (N < 2) return;
    log_file::logtext("Parsing command-line arguments");
    for (int32_t i = 2; i <= N; ++i) {
        const std::string arg = argument(i);
        log_file::logtext(arg);
        if (holds_geosoft(arg)) BEXPORTGEOSOFT = true;
    }
    log_file::logtext(" ");
}

// The three results change only when an option asks for it, so the caller sets their defaults
// beforehand.
void parse_cmdline_args(sections::store& S, std::string& SCNTVAR, bool& BCNTRES, bool& BAUTO) {
    const int32_t N = kit::WInfoSystem(kit::SystemArgCount);
    bool bFirst = true;
    for (int32_t i = 1; i <= N; ++i) {
        const std::string arg = argument(i);
        if (!examined(i, arg)) continue;
        const std::string SCLARG = str_util::str_upcase(str_util::cut(arg, 64));
        const int32_t iv = value_start(SCLARG);
        // The heading is logged once, ahead of the first option, and not at all when there is
        // none.
        if (bFirst) {
            log_file::logtext(" ");
            log_file::logtext("Parsing command line arguments:");
            bFirst = false;
        }
        // The first name that matches decides: an argument holding both CNTV and PLOT is read as a
        // contour variable only.
        if (SCLARG.find("CNTV") != std::string::npos) {
            const std::string v = value4(SCLARG, iv);
            // Naming a contour variable also switches on the automatic mode.
            if (v.find("RES") != std::string::npos) {
                SCNTVAR = "Resistivity";
                BCNTRES = true;
                BAUTO = true;
                log_file::logtext(" CNTVAR=" + SCNTVAR);
            } else if (v.find("IP") != std::string::npos) {
                SCNTVAR = "IP";
                BCNTRES = false;
                BAUTO = true;
                log_file::logtext(" CNTVAR=IP");
            } else {
                log_file::sError[0] = "WARNING: Do not recognize contour variable in " + SCLARG;
                log_file::logerr(1);
            }
        } else if (SCLARG.find("PLOT") != std::string::npos) {
            int32_t ist = 0;
            mde_file::mde_get_iexport(S, SCLARG, iv, ist);
        } else if (SCLARG.find("BAUTO") != std::string::npos) {
            BAUTO = true;
        } else {
            log_file::sError[0] = "WARNING: Do not recognize command line argument " + SCLARG;
            log_file::logerr(1);
        }
    }
    if (!bFirst) log_file::logtext(" ");
}

// Tells, without logging or changing a setting, whether parse_cmdline_args would switch BAUTO on.
// Its tests repeat that routine's order and have to be changed together with it.
bool command_line_wants_auto() {
    const int32_t N = kit::WInfoSystem(kit::SystemArgCount);
    for (int32_t i = 1; i <= N; ++i) {
        const std::string arg = argument(i);
        if (!examined(i, arg)) continue;
        const std::string s = str_util::str_upcase(str_util::cut(arg, 64));
        if (s.find("CNTV") != std::string::npos) {
            const std::string v = value4(s, value_start(s));
            // An unknown variable does not end the search; a later argument may still ask for the
            // automatic mode.
            if (v.find("RES") != std::string::npos || v.find("IP") != std::string::npos) return true;
        } else if (s.find("PLOT") == std::string::npos && s.find("BAUTO") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace sections

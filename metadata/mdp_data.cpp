/*
 * Holds the run's current metadata records and applies single text lines to them. A line enters
 * through mdp_from_mde, which cuts out key and value and turns away lines that are not records or
 * carry another program's prefix. mdp_read_value then splits the value into fields, resolves the
 * key through de_alias and passes both to the reader of the key's group, which writes into the
 * matching global record. The Tx, Rx and Ch readers also see MdUnit as it stands at that moment,
 * so the order of lines can matter to them.
 */
#include "metadata/mdp_data.h"

#include <algorithm>

#include "common/log_file.h"
#include "common/prg.h"
#include "metadata/ch_mdata.h"
#include "metadata/gps_mdata.h"
#include "metadata/grid_mdata.h"
#include "metadata/job_mdata.h"
#include "metadata/line_mdata.h"
#include "metadata/orba_mdata.h"
#include "metadata/rx_mdata.h"
#include "metadata/stn_mdata.h"
#include "metadata/survey_mdata.h"
#include "metadata/tx_mdata.h"
#include "metadata/unit_mdata.h"
#include "metadata/vkr_mdata.h"

namespace mdp_data {

mdd_data::Job_MD MdJob;
mdd_data::Survey_MD MdSurvey;
mdd_data::Unit_MD MdUnit;
mdd_data::Grid_MD MdGrid;
mdd_data::Line_MD MdLine;
mdd_data::Stn_MD MdStn;
mdd_data::Vkr_MD MdVkr;
mdd_data::Gps_MD MdGps;
mdd_data::Orba_MD MdOrba;
mdd_data::Tx_MD MdTx;
mdd_data::Rx_MD MdRx;
mdd_data::Ch_MD MdChn;

// Assigns fresh records, so error counters go too, while mdp_initialize_md leaves the counters to
// bResetError. MdOrba is reset here whatever the program.
void reset() {
    MdJob = {};
    MdSurvey = {};
    MdUnit = {};
    MdGrid = {};
    MdLine = {};
    MdStn = {};
    MdVkr = {};
    MdGps = {};
    MdOrba = {};
    MdTx = {};
    MdRx = {};
    MdChn = {};
    // The kept axis result is a separate static of the helpers, not part of a record, so it needs
    // its own reset.
    reset_hprcmp();
}

namespace {

// Upper case without trailing blanks, the form in which prefixes and group names are compared
// below.
std::string own_name() { return str_util::str_upcase(str_util::trim_right(prg::current().sPrgName)); }

}  // namespace

std::string de_alias(std::string_view CNAME) {
    const std::string key = str_util::cut(CNAME, 32);
    for (const auto& row : CALIAS) {
        const int cmp = str_util::compare_padded(key, row[0]);
        // Relies on the ascending order of CALIAS: the first row above the key ends the search. A
        // row added out of order could be missed.
        if (cmp < 0) break;
        if (cmp == 0) {
            // Pantero takes the target in the table; the other programs are turned aside before it
            // is used.
            if (row[0] == "LAB.NAME" && !prg::is(prg::id::pantero)) return "CH.LABNAME";
            return std::string(row[1]);
        }
    }
    return key;
}

// The values follow the member order of records. MdOrba is not among them, so restore_records
// leaves the multiplexer record as it is.
records current_records() { return {MdJob, MdSurvey, MdUnit, MdGrid, MdLine, MdStn, MdVkr, MdGps, MdTx, MdRx, MdChn}; }

void restore_records(const records& r) {
    MdJob = r.job, MdSurvey = r.survey, MdUnit = r.unit, MdGrid = r.grid;
    MdLine = r.line, MdStn = r.stn, MdVkr = r.vkr, MdGps = r.gps;
    MdTx = r.tx, MdRx = r.rx, MdChn = r.ch;
}

void mdp_initialize(int32_t& ierr) { mdp_initialize_md(ierr, true); }

void mdp_initialize_md(int32_t& ierr, bool bResetError) {
    ierr = 0;
    job_mdata::job_md_initialize(MdJob, bResetError);
    survey_mdata::survey_md_initialize(MdSurvey, bResetError);
    unit_mdata::unit_md_initialize(MdUnit, bResetError);
    grid_mdata::grid_md_initialize(MdGrid, bResetError);
    line_mdata::line_md_initialize(MdLine, bResetError);
    stn_mdata::stn_md_initialize(MdStn, bResetError);
    vkr_mdata::vkr_md_initialize(MdVkr, bResetError);
    gps_mdata::gps_md_initialize(MdGps, bResetError);
    // The ORBA group is dispatched in Pantero alone, so elsewhere its record is not touched here.
    if (prg::is(prg::id::pantero)) orba_mdata::orba_md_initialize(MdOrba, bResetError);
    tx_mdata::tx_md_initialize(MdTx, bResetError);
    rx_mdata::rx_md_initialize(MdRx, bResetError);
    ch_mdata::ch_md_initialize(MdChn, bResetError);
}

void mdp_from_mde(int32_t iRecord, std::string_view sRecordAsRead, int32_t iPriority, int32_t& ierr,
                  const log_file::report_to& say) {
    ierr = 0;
    // A tab (as editors put around "=") parts the key, "=" and the values
    // as a blank does.
    std::string sTabless(sRecordAsRead);
    std::replace(sTabless.begin(), sTabless.end(), '\t', ' ');
    const std::string_view sRecord = sTabless;
    const auto dollar = sRecord.find('$');
    const auto eq = sRecord.find('=');
    // The "$" has to stand before the first "="; text ahead of the "$" is ignored. "$Rx.Length =
    // 50, 25" gives the key "Rx.Length" and the value "50, 25".
    if (dollar == std::string_view::npos || eq == std::string_view::npos || dollar > eq) {
        ierr = 1;
        return;
    }
    const bool pantero = prg::is(prg::id::pantero), veltris = prg::is(prg::id::veltris);
    std::string key;
    // A ":" among the values (a clock time) is not a prefix.
    const auto colon = sRecord.substr(0, eq).find(':');
    if (colon != std::string_view::npos) {
        // A ":" ahead of the "$" gives an empty prefix, which matches no program, so the line ends
        // with status 2.
        const std::string prefix =
            colon > dollar ? str_util::cut(str_util::str_upcase(str_util::trim(
                                               sRecord.substr(dollar + 1, colon - dollar - 1))),
                                           32)
                           : std::string();
        const std::string name = own_name();
        bool own = false;
        // TEM is a prefix shared by the programs other than Pantero and Veltris. It is not their
        // own name, so own stays false and the key is taken further down without the prefix.
        if (prefix == "TEM" && !pantero && !veltris) {
            own = false;
        } else if (veltris) {
            own = !prefix.empty() && prefix == name;
        } else if (pantero) {
            own = !prefix.empty() && prefix.find(name) != std::string::npos;
        } else {
            // The padding supplies the blank after a name at the end of the prefix. For a program
            // named ABC the prefix "X ABC" matches and "ABCD" does not.
            std::string padded = prefix;
            padded.resize(32, ' ');
            own = !prefix.empty() && padded.find(name + " ") != std::string::npos;
        }
        const std::string k(str_util::trim(sRecord.substr(colon + 1, eq - colon - 1)));
        if (prefix == "TEM" && !pantero && !veltris) {
            key = str_util::cut(k, 32);
        } else if (own) {
            // The program's own prefix becomes the group: key K under prefix P is looked up as
            // "P.K". It reaches a record through an alias, or directly if P is itself a group
            // name.
            key = str_util::cut(prefix + "." + str_util::cut(k, 32), 32);
        } else {
            ierr = 2;
            return;
        }
    } else {
        key = str_util::cut(str_util::trim(sRecord.substr(dollar + 1, eq - dollar - 1)), 32);
    }
    const std::string value(str_util::trim(sRecord.substr(eq + 1)).substr(0, 2048));
    // "*" marks a missing value: a value of nothing else says nothing.
    if (str_util::is_blank(value) ||
        (!pantero && value.find_first_not_of("*,;:") == std::string::npos)) {
        // In Pantero a value such as "*,*" does not end here but goes on to the reader.
        ierr = 1;
        return;
    }
    // The key goes on in its written case; mdp_read_value raises a copy for the lookup and keeps
    // this spelling for the readers.
    mdp_read_value(iRecord, sRecord, key, value, iPriority, ierr, say);
}

void mdp_read_value(int32_t iRecord, std::string_view sRecord, std::string_view sKey,
                    std::string_view sValue, int32_t iPriority, int32_t& ierr, const log_file::report_to& say) {
    ierr = 0;
    std::vector<std::string> sField;
    int32_t NField = 0;
    // Fields whole: a group's reader keeps what it has room for, and names a
    // text it cuts.
    str_util::str_to_fld(sValue, ",;", 128, NField, sField, say);
    if (NField < 1) return;
    // Makes the span passed to the readers agree with NField, which they receive beside it.
    sField.resize(static_cast<std::size_t>(NField));
    const std::string CNAME = de_alias(str_util::str_upcase(str_util::trim(sKey)));
    const auto dot = CNAME.find('.');
    std::string CGROUP, CKEYWORD;
    // The first dot parts group and keyword: "RX.LENGTH" gives "RX" and "LENGTH". Without a dot,
    // or with a leading one, the program's name is the group and the whole text the keyword.
    if (dot == std::string::npos || dot == 0) {
        CGROUP = own_name();
        CKEYWORD = CNAME;
    } else {
        CGROUP = CNAME.substr(0, dot);
        CKEYWORD = CNAME.substr(dot + 1);
    }
    // Reached by a key such as "Rx." and by a line with nothing between "$" and "=".
    if (str_util::is_blank(CKEYWORD)) {
        say({{"MDP_Read_Value.WARNING: No keyword name in " + std::string(str_util::trim_right(sKey)) + " from line",
              str_util::cut(sRecord, 128)}});
        ierr = 1;
        return;
    }
    const std::string key(str_util::trim_right(sKey));
    const std::span<const std::string> f(sField);
// The leading arguments common to the readers, in the order of their parameters. It expands to
// local names of this function, so renaming one of them means changing it here too.
#define MD_ARGS iRecord, sRecord, key, CKEYWORD, NField, f, iPriority, say
    if (CGROUP == "HEADER") ierr = 0;
    else if (CGROUP == "JOB") job_mdata::job_md_read(MD_ARGS, MdJob, ierr);
    else if (CGROUP == "SURVEY") survey_mdata::survey_md_read(MD_ARGS, MdSurvey, ierr);
    else if (CGROUP == "UNIT") unit_mdata::unit_md_read(MD_ARGS, MdUnit, ierr);
    else if (CGROUP == "GRID") grid_mdata::grid_md_read(MD_ARGS, MdGrid, ierr);
    else if (CGROUP == "LINE") line_mdata::line_md_read(MD_ARGS, MdLine, ierr);
    else if (CGROUP == "STN") stn_mdata::stn_md_read(MD_ARGS, MdStn, ierr);
    else if (CGROUP == "VKR") vkr_mdata::vkr_md_read(MD_ARGS, MdVkr, ierr);
    else if (CGROUP == "GPS") gps_mdata::gps_md_read(MD_ARGS, MdGps, ierr);
    else if (CGROUP == "ORBA" && prg::is(prg::id::pantero)) {
        // The multiplexer's connection texts hold ";" as text: commas only.
        std::vector<std::string> comma;
        int32_t n = 0;
        str_util::str_to_fld(sValue, ",", 128, n, comma, say, 128);
        comma.resize(static_cast<std::size_t>(std::max(n, 0)));
        // Without a field the multiplexer record stays as it was and the status is 0. Outside
        // Pantero an ORBA key falls through to status 3.
        if (n >= 1)
            orba_mdata::orba_md_read(iRecord, sRecord, key, CKEYWORD, n,
                                     std::span<const std::string>(comma), iPriority, say, MdOrba, ierr);
    } else if (CGROUP == "CH") ch_mdata::ch_md_read(MD_ARGS, MdChn, MdUnit, ierr);
    else if (CGROUP == "TX") tx_mdata::tx_md_read(MD_ARGS, MdTx, MdUnit, ierr);
    else if (CGROUP == "RX") rx_mdata::rx_md_read(MD_ARGS, MdRx, MdUnit, ierr);
    else ierr = 3;
#undef MD_ARGS
}

}  // namespace mdp_data

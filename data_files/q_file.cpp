// The front end's soundings of a raw .q file: the first block, its vertical
// component, a sounding per change of station.
#include "data_files/q_file.h"

#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "data_files/text_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace q_file {

namespace {

log_file::message error(std::initializer_list<std::string> lines) {
    log_file::message m;
    for (const auto& l : lines) m.lines.push_back(str_util::cut(l, 128));
    return m;
}

// The first block's data records, after the header echoed to the log; null
// when the header ends without data or names no dB/dt data.
const block* first_block(const table& t, const std::string& name, const log_file::report_to& say) {
    say({{"Scanning for beginning of numerical data."}, log_file::channel::log});
    // Null without a message here and for a header that has no "IIX" line; both callers then
    // report that they found nothing.
    if (t.blocks.empty()) return nullptr;
    const block& b = t.blocks.front();
    bool typed = false;
    for (const numbered& h : b.header) {
        say({{" >" + std::string(str_util::trim_right(h.text))}, log_file::channel::log});
        const std::string up = str_util::str_upcase(h.text);
        // One header line with either text is enough, in upper or lower case. The loop runs on
        // after a match so that the whole header reaches the log.
        if (up.find("MAGNITUDE") != std::string::npos || up.find("DBZ/DT") != std::string::npos) typed = true;
    }
    if (!b.labelled) return nullptr;
    if (!typed) {
        say(error({"ERROR: Could not find correct data type in " + name}));
        return nullptr;
    }
    return &b;
}

}  // namespace

int32_t q_count(tmp_data::first_pass& fp, kept_file& kept, const std::string& SQFILE, const log_file::report_to& say) {
    int32_t ierr = 0;
    tmp_data::linelist_initialize(fp, ierr);
    // Emptied before the first test that can fail, so that a failed count does not leave an
    // earlier file's blocks for q_read to take as its own.
    kept = kept_file{};
    if (!file_util::file_exists(SQFILE)) {
        say(error({"ERROR: Could not find " + std::string(str_util::trim_right(SQFILE))}));
        return 1;
    }
    const std::string name(str_util::trim_right(text_file::file_name(SQFILE)));
    say({{" ", "Counting TEM data in file", SQFILE}, log_file::channel::log});
    // q_read compares this path with its own to decide whether the blocks can be used again, so
    // path and file must be set together.
    kept.path = SQFILE;
    kept.file = read_table(SQFILE);
    if (kept.file.status == 3) {
        say({text_encoding::refusal(kept.file.kind, name)});
        return 1;
    }

    const std::string sLine = str_util::cut(mdp_data::MdLine.sName, 16);
    const std::string sArray = str_util::cut(mdp_data::MdSurvey.sArray, 4);
    fp.NLineList = 1;
    fp.CLineList[0] = str_util::cut(str_util::str_squish(str_util::str_upcase(sLine)) + " " + sArray, 16);
    auto& entry = fp.hLineList[0];
    entry = tmp_data::line_record{};
    entry.sLineName = sLine;
    entry.iSurveyArray = mdp_data::MdSurvey.iTemArray;

    // Not fatal: the blocks before the failed line are kept and are still counted below.
    if (kept.file.status == 2)
        say(error({"ERROR while reading " + name + " near line " + std::to_string(kept.file.failed_line)}));
    int32_t count = 0;
    const block* b = kept.file.status == 1 ? nullptr : first_block(kept.file, name, say);
    if (b) {
        say({{"Counting numerical data."}, log_file::channel::log});
        // Stands for "no station yet", so that the first vertical record starts a sounding. Only
        // neighbouring records are compared: stations 100, 100, 125, 100 count as three soundings,
        // because a station that is returned to starts a new one.
        double last = missing_value::DMISSING;
        for (const data_line& d : b->data) {
            // Reported here once: the read goes over the same lines again.
            if (!d.value) {
                say(error({"ERROR while reading data from:", d.text}));
                continue;
            }
            if (d.value->type == 2 && std::fabs(d.value->station - last) > 0.001) {
                last = d.value->station;
                ++count;
                ++entry.NStation;
                // Index 2 is the z component, the same place as in fRxArea.
                ++entry.nhtrn[2];
            }
        }
    }
    if (count == 0) {
        say(error({"ERROR while reading " + name, "Found no valid data"}));
        return 1;
    }
    say({{"Found 1 line and " + std::to_string(count) + " transients in " + name}, log_file::channel::log});
    return 0;
}

// Needs the station scaling and the coil area in fp to be set beforehand. It splits the records
// into soundings by the same rule as q_count, so both agree on number and order unless the MTrn
// limit or an undefined area cuts the read short.
int32_t q_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, kept_file& kept, const std::string& SQFILE,
               const log_file::report_to& say) {
    cf.NTrn = 0;
    const float area = fp.fRxArea[2];
    const double vb = fp.dStnVkrBeg, vi = fp.dStnVkrInc, b0 = fp.dStnBeg,
                 inc = fp.dStnInc;
    if (!file_util::file_exists(SQFILE)) {
        say(error({"ERROR: Could not find " + std::string(str_util::trim_right(SQFILE))}));
        return 1;
    }
    cf.iTemUnit = 2;
    cf.TemUnits = ivx_data::STEMUNIT[1];
    const std::string name(str_util::trim_right(text_file::file_name(SQFILE)));
    say({{" ", "Reading TEM data from file", SQFILE}, log_file::channel::log});
    // The same path means the blocks of the count are used without opening the file again; any
    // other path is read here and replaces what was kept.
    const bool counted = kept.path == SQFILE;
    if (!counted) {
        kept.path = SQFILE;
        kept.file = read_table(SQFILE);
    }
    const block* b = kept.file.status == 1 ? nullptr : first_block(kept.file, name, say);
    double last = missing_value::DMISSING;
    int32_t windows = 0;
    bool area_reported = false;
    if (b) {
        say({{"Reading numerical data."}, log_file::channel::log});
        for (const data_line& line : b->data) {
            if (!line.value) {
                if (!counted) say(error({"ERROR while reading data from:", line.text}));
                continue;
            }
            const q_data_line& d = *line.value;
            if (d.type != 2) continue;
            // Without a coil area there is no normalisation: the values are not taken.
            if (!(area >= 0.001f)) {
                // Said once for the file, not for each record. Every vertical record is then
                // passed over, so NTrn stays 0 and the status is 1. The negated test also catches
                // an area that is not a number.
                if (!area_reported) say(error({"ERROR: Rx.Area undefined in " + name}));
                area_reported = true;
                continue;
            }
            if (std::fabs(d.station - last) > 0.001) {
                last = d.station;
                // Tested before NTrn grows, so the index into hTrn stays below MTrn. The soundings
                // already read are kept and the status is still 0.
                if (cf.NTrn >= cf.MTrn) {
                    say(error({"WARNING: More than " + std::to_string(cf.MTrn) + " soundings in " + name,
                           "Excess data will be dropped."}));
                    break;
                }
                ++cf.NTrn;
                // A linear change from the file's station numbers to line coordinates. With vb =
                // 100, vi = 1, b0 = 0 and inc = 25, station 104 becomes 0 + 4 * 25 / 1 = 100.
                cf.hTrn[static_cast<std::size_t>(cf.NTrn - 1)].DSRX = b0 + (d.station - vb) * inc / vi;
                windows = 0;
            }
            // Windows beyond MXTW are passed over, which keeps w inside the sounding's arrays; the
            // next change of station starts again at 0.
            if (windows < ivx_data::MXTW) {
                auto& r = cf.hTrn[static_cast<std::size_t>(cf.NTrn - 1)];
                // The postfix step gives w the 0-based slot and leaves windows as the count, which
                // NTW takes next.
                const auto w = static_cast<std::size_t>(windows++);
                r.NTW = windows;
                r.FTWC[w] = d.centre;
                // From uV/A to nV/(A m^2): 1000 nV to the uV, divided by the coil area in m^2. A
                // value of 2.5 with an area of 10000 becomes 0.25.
                r.FNVOBS[w] = 1000.0f * d.value / area;
                r.FNVERR[w] = 1.0f;
                r.INVWGT[w][2] = 1;
            }
        }
    }
    if (cf.NTrn == 0) {
        say(error({"ERROR while reading " + name}));
        return 1;
    }
    const std::string n = std::to_string(cf.NTrn);
    // Pads the count to five characters, so 42 is written with three blanks before it; longer
    // numbers are left whole.
    say({{std::string(n.size() < 5 ? 5 - n.size() : 0, ' ') + n + " soundings have been read from " + name},
         log_file::channel::log});
    return 0;
}

}  // namespace q_file

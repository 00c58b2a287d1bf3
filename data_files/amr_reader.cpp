// AMIRA data files: logical records and the count pass.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/list_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "data_files/amr_file.h"
#include "data_files/amr_pass.h"
#include "metadata/enm_data.h"
#include "metadata/tmp_data.h"

namespace amr_file {

namespace detail {
amr_state count_start;
}  // namespace detail

namespace {

constexpr std::size_t kRecord = 1024;
using detail::box;
using detail::file_name;
using detail::kLabels;
enum label { STATION = 1, LINE = 2, COMPONENT = 10, CH1 = 12 };

// "/keyword:value"; false when the keyword is not 1..31 characters.
bool slash_record(int32_t iLine, const std::string& rec, int32_t& imerr) {
    const std::string rest = rec.substr(1);
    const auto p = rest.find_first_of(":=");
    if (p == std::string::npos || p < 1 || p > 31) return false;
    amr_read_keyword_value(iLine, rest.substr(0, p), rest.substr(p + 1, 256), imerr);
    return true;
}

}  // namespace

void amr_get_line(std::istream& in, int32_t& iLine, std::string& SRECORD, int32_t& ios) {
    SRECORD.clear();
    ios = 0;
    int32_t joins = 1;
    std::string line;
    for (;;) {
        ++iLine;
        if (!record_reader::read_record(in, line)) {
            // A record continued into the end of the file is still a record.
            ios = SRECORD.empty() ? -1 : 0;
            return;
        }
        if (line.size() > kRecord) line.resize(kRecord);
        if (str_util::is_blank(line)) continue;
        SRECORD = str_util::cut(std::string(str_util::trim_right(SRECORD)) + line, kRecord);
        const std::size_t n = str_util::len_trim(SRECORD);
        const std::size_t from = n > 3 ? n - 3 : 0;
        const auto amp = SRECORD.find('&', from);
        if (amp == std::string::npos || amp >= n) return;
        SRECORD[amp] = ' ';
        if (++joins > 4) return;
    }
}

void amr_count(const std::string& SAMRFILE, int32_t& status) {
    status = 0;
    int32_t ierr = 0;
    tmp_data::linelist_initialize(ierr);
    const std::string name = file_name(SAMRFILE);
    std::ifstream in;
    if (!detail::open_data(SAMRFILE, "Counting data in", in)) {
        status = 1;
        return;
    }
    amr_initialize();
    state.CHANNELFILE = file_util::sibling_name(SAMRFILE, ".chn");
    amr_from_md();
    // The read pass starts from here again, so both meet the same header.
    detail::count_start = state;

    log_file::logtext("Reading header lines.");
    std::vector<int32_t> kcol, jcol;
    std::vector<std::string> slabel;
    int32_t iLine = 0, ios = 0;
    std::string rec;
    bool stopped = false, labels = false;
    while (!labels && !stopped) {
        amr_get_line(in, iLine, rec, ios);
        if (ios < 0) {
            box({"ERROR: Did not locate expected column labels in " + name});
            status = 1;
            return;
        }
        if (iLine == 1 || str_util::is_blank(rec)) continue;
        rec = std::string(str_util::trim(rec));
        if (rec.rfind("/ ", 0) == 0 || rec[0] == '\\' || rec[0] == '!') continue;
        if (rec[0] == '/') {
            int32_t imerr = 0;
            if (slash_record(iLine, rec, imerr) && imerr >= 2) stopped = true;
            continue;
        }
        const auto sep = rec.find_first_of(":=");
        if (sep != std::string::npos && sep >= 1) {
            int32_t st = 0;
            amr_read_keyword_record(iLine, rec, st);
            if (st >= 2) stopped = true;  // a data type other than TEM
            continue;
        }
        const auto c = static_cast<unsigned char>(rec[0]);
        if (c < 65 || c > 122) continue;
        int32_t nfld = 0, istat = 0;
        str_util::str_column_labels_alias_list(rec, false, true, NALIAS, CALIAS, 12, kLabels, kcol, 128,
                                               nfld, jcol, slabel, istat, 16);
        std::vector<std::string> lines;
        for (int l : {STATION, CH1})
            if (kcol[static_cast<std::size_t>(l - 1)] == 0)
                lines.push_back("WARNING: Could not find " + std::string(kLabels[static_cast<std::size_t>(l - 1)]) + " column.");
        if (!lines.empty()) {
            lines.push_back("In: " + rec);
            for (std::size_t i = 0; i < lines.size(); ++i) log_file::sError[i] = str_util::cut(lines[i], 128);
            log_file::logerr(static_cast<int32_t>(lines.size()));
            status = 1;
            return;
        }
        labels = true;
    }

    int32_t count = 0, entry = 0;
    bool full_reported = false;
    std::string prevName = "!@&#%^$*()", prevArray = "$%*&";
    if (!stopped) log_file::logtext("Counting numerical data.");
    while (!stopped) {
        amr_get_line(in, iLine, rec, ios);
        if (ios < 0) break;
        if (str_util::len_trim(rec) < 2) continue;
        rec = std::string(str_util::trim(rec));
        if (rec[0] == '\\' || rec[0] == '!') continue;
        if (rec[0] == '/') {
            int32_t imerr = 0;
            if (slash_record(iLine, rec, imerr) && imerr >= 2) break;
            continue;
        }
        std::vector<std::string> f;
        int32_t nf = 0;
        str_util::str_parse_fld(rec, 128, nf, f);
        auto field = [&](int l) -> const std::string* {
            const int32_t col = kcol[static_cast<std::size_t>(l - 1)];
            return col >= 1 && col <= nf ? &f[static_cast<std::size_t>(col - 1)] : nullptr;
        };
        if (const std::string* lf = field(LINE)) {
            state.LINE = str_util::cut(*lf, 16);
            double d = 0;
            std::string sfx;
            int32_t st = 0;
            amr_read_stn_fld(iLine, *lf, d, sfx, 1, st);
            if (st == 0) state.DLINE = d;
        }
        if (const std::string* cf = field(COMPONENT)) {
            state.COMPONENT = str_util::cut(str_util::str_upcase(*cf), 2);
            int32_t st = 0;
            amr_keyword_cmp_enumeration(st);
        }
        // A, U, V and unnamed components are not counted; I and C count as z.
        if (state.IRXCMP < 1 || state.IRXCMP > 5) continue;
        const int32_t cmp = state.IRXCMP > 3 ? 3 : state.IRXCMP;
        const std::string sLine = str_util::cut(state.LINE, 16);
        const int32_t array = std::clamp(state.ITEMCFG, 1, 6);
        const std::string sArray(enm_data::CTemArray[static_cast<std::size_t>(array - 1)]);
        if (sLine != prevName || sArray != prevArray) {
            prevName = sLine;
            prevArray = sArray;
            const std::string key =
                str_util::cut(std::string(str_util::trim_right(str_util::str_squish(str_util::str_upcase(sLine)))) + " " + sArray, 16);
            int32_t pos = 0, st = 0;
            list_util::list_append_sn(key, tmp_data::NLineList, tmp_data::CLineList, pos, st, 16);
            if (st == 2) {
                if (!full_reported)
                    box({"WARNING: More than 32 survey lines in " + name + "; further lines are ignored."});
                full_reported = true;
                entry = 0;
            } else {
                entry = pos;
                auto& e = tmp_data::hLineList[static_cast<std::size_t>(pos - 1)];
                e.sLineName = sLine;
                e.iSurveyArray = array;
            }
        }
        if (entry == 0) continue;
        ++count;
        auto& e = tmp_data::hLineList[static_cast<std::size_t>(entry - 1)];
        ++e.NStation;
        ++e.nhtrn[static_cast<std::size_t>(cmp - 1)];
    }

    const std::string found = "Found " + std::to_string(tmp_data::NLineList) + " lines and " +
                              std::to_string(count) + " TEM transients.";
    if (tmp_data::NLineList > 0 && count > 0) {
        log_file::logtext(found);
    } else {
        box({"AMR_Count.WARNING: found no TEM data", found});
        status = 1;
    }
    tmp_data::fRxArea = state.FRXAREA;
    int32_t st = 0;
    amr_txv_to_txcenter(st);
    auto& len = state.FTXLENGTH;
    if (len[0] <= 0.0f && len[1] <= 0.0f && state.TXAREA > 0.0f) len[0] = len[1] = std::sqrt(state.TXAREA);
    if (len[0] <= 0.0f) len[0] = len[1];
    if (len[1] <= 0.0f) len[1] = len[0];
    amr_to_ivx_namelist(st);
}

}  // namespace amr_file

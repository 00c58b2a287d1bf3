/*
 * Reads the Unit keywords, each of which selects an entry of an enumeration table. unit_md_read
 * looks the keyword up in kKeys, passes the gate of the matching priority and lets apply_enum fill
 * in the value, priority and error counter that the entry points to. PHASE may also set the sign
 * convention, and a keyword left unmatched ends in unknown.
 */
#include "metadata/unit_mdata.h"

#include "common/str_util.h"
#include "metadata/enm_data.h"
#include "metadata/md_keyword.h"

namespace unit_mdata {

namespace {

struct unit_key {
    std::string_view keyword;
    // A function and not the table itself, so that tables of different sizes fit one entry type.
    enm_data::keys (*table)();
    std::string_view label;
    int32_t Unit_MD::*value;
    int32_t Unit_MD::*priority;
    int32_t Unit_MD::*counter;
};

// Wraps a fixed table in a function of the common type; entries such as CBunit supply such a
// function themselves.
template <const auto& T>
enm_data::keys tab() { return T; }

const unit_key kKeys[] = {
    {"LENGTH", tab<enm_data::CLengthUnit>, "Unit.Length", &Unit_MD::iLength, &Unit_MD::lLength,
     &Unit_MD::NErrLength},
    {"TIME", tab<enm_data::CTimeUnit>, "Unit.Time", &Unit_MD::iTime, &Unit_MD::lTime,
     &Unit_MD::NErrTime},
    {"V", tab<enm_data::CVUnit>, "Unit.V", &Unit_MD::iVmag, &Unit_MD::lVmag, &Unit_MD::NErrVmag},
    {"E", tab<enm_data::CEUnit>, "Unit.E", &Unit_MD::iEfield, &Unit_MD::lEfield,
     &Unit_MD::NErrEfield},
    {"B", enm_data::CBunit, "Unit.B", &Unit_MD::iBfield, &Unit_MD::lBfield, &Unit_MD::NErrBfield},
    {"PHASE", tab<enm_data::CPhaseUnit>, "Unit.Phase", &Unit_MD::iPhase, &Unit_MD::lPhase,
     &Unit_MD::NErrPhase},
    {"PHASESIGN", tab<enm_data::CPhaseSign>, "Unit.PhaseSign", &Unit_MD::iPhaseSign,
     &Unit_MD::lPhaseSign, &Unit_MD::NErrPhaseSign},
    {"DBDT", tab<enm_data::CdBdTUnit>, "Unit.dBdt", &Unit_MD::idBdt, &Unit_MD::ldBdt,
     &Unit_MD::NErrdBdt},
    {"RES", enm_data::CResUnit, "Unit.Res", &Unit_MD::iRes, &Unit_MD::lRes, &Unit_MD::NErrRes},
    {"IP", tab<enm_data::CIPUnit>, "Unit.IP", &Unit_MD::iIP, &Unit_MD::lIP, &Unit_MD::NErrIP},
};

}  // namespace

void unit_md_initialize(Unit_MD& hUnit, bool bResetError) {
    const bool pantero = md_keyword::pantero();
    mdd_data::reset_record<Unit_MD, mdd_data::Unit_MD_counters>(hUnit, bResetError || pantero);
    // Has to come after the reset, which would otherwise put the general default back.
    if (pantero) hUnit.iEfield = 1;
}

void unit_md_read(int32_t iRecord, std::string_view sRecord, std::string_view sName,
                  std::string_view CKeyword, int32_t NField, std::span<const std::string> sField,
                  int32_t iPriority, const log_file::report_to& say, Unit_MD& hUnit, int32_t& iErr) {
    const md_keyword::record_call c{iRecord, sRecord, sName, CKeyword, NField, sField, iPriority, &say};
    iErr = 0;
    const bool pantero = md_keyword::pantero();
    for (const auto& k : kKeys) {
        if (!c.is(k.keyword)) continue;
        // Leaving the loop, instead of returning, sends the keyword on to the unknown report
        // below.
        if (pantero && k.value == &Unit_MD::iPhaseSign) break;  // no phase sign there
        // A refused record is no error: iErr stays 0. For PHASE this also leaves the sign field
        // unread.
        if (!md_keyword::gate(hUnit.*k.priority, iPriority)) return;
        iErr = md_keyword::apply_enum(c, k.table(), k.label, hUnit.*k.value, hUnit.*k.priority,
                                      hUnit.*k.counter);
        // A second PHASE field names the sign convention; it passes the
        // sign's own gate so a lower source cannot lower its priority.
        if (k.value == &Unit_MD::iPhase && NField >= 2 && !pantero &&
            md_keyword::gate(hUnit.lPhaseSign, iPriority)) {
            const std::string f2 = str_util::str_upcase(c.field(2));
            // Only the first two letters count, in either case: "ip" gives 2, and any other text
            // gives 1.
            hUnit.iPhaseSign = f2.rfind("IP", 0) == 0 ? 2 : 1;
            hUnit.lPhaseSign = iPriority;
        }
        return;
    }
    iErr = md_keyword::unknown(c, "Unit_MD_Read", hUnit.NErrUnknown);
}

}  // namespace unit_mdata

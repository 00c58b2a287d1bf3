/*
 * Applies one receiver keyword at a time to a Vkr_MD record. vkr_md_read goes through the text,
 * enumeration, card and number tables in turn and returns at the first match; keywords with rules
 * of their own follow as separate branches, and the rest is reported as unknown. Table entries
 * hold member pointers or a binding function, so one loop serves all fields of a kind. Values are
 * guarded by priorities tested through gate, some of which are shared between keywords.
 */
#include "metadata/vkr_mdata.h"

#include <algorithm>

#include "common/limits.h"
#include "common/str_util.h"
#include "metadata/enm_data.h"

namespace vkr_mdata {

using namespace md_keyword;

namespace {

using out = range_rule::out;
using cards = std::array<std::string, mdd_data::kChn>;

struct text_key {
    std::string_view keyword;
    std::string Vkr_MD::*value;
    int32_t Vkr_MD::*priority;
    // Passed to apply_text together with the field; a new entry needs the width its value is meant
    // to have.
    std::size_t width;
};
const text_key kTexts[] = {
    {"FILE", &Vkr_MD::sFile, &Vkr_MD::lFile, 64},
    {"PROGVER", &Vkr_MD::sSWVersion, &Vkr_MD::lSWVersion, 16},
    {"SN", &Vkr_MD::sSN, &Vkr_MD::lSN, 16},
    {"FPSN", &Vkr_MD::sFPSN, &Vkr_MD::lFPSN, 16},
    {"OPERATOR", &Vkr_MD::sOperator, &Vkr_MD::lOperator, 32},
    {"TCARDSN", &Vkr_MD::sTCardSN, &Vkr_MD::lTCardSN, 16},
    {"SYNC", &Vkr_MD::sSync, &Vkr_MD::lSync, 16},
    {"DATE", &Vkr_MD::sDate, &Vkr_MD::lDate, 16},
    {"GAINMETHOD", &Vkr_MD::sGainMethod, &Vkr_MD::lGainMethod, 16},
};

// Adding an enumerated keyword takes only a new row: the loop in vkr_md_read hands these members
// to apply_enum.
struct enum_key {
    std::string_view keyword;
    enm_data::keys (*table)();
    std::string_view label;
    int32_t Vkr_MD::*value;
    int32_t Vkr_MD::*priority;
    int32_t Vkr_MD::*counter;
};
template <const auto& T>
enm_data::keys tab() { return T; }
const enum_key kEnums[] = {
    {"TYPE", enm_data::CVkrType, "VKR.Type", &Vkr_MD::iType, &Vkr_MD::lType, &Vkr_MD::NErrType},
    {"SIGSOURCE", tab<enm_data::CVkrSigSrc>, "VKR.SigSource", &Vkr_MD::iSignalSource,
     &Vkr_MD::lSigSrc, &Vkr_MD::NErrSigSrc},
    {"ACQMETHOD", tab<enm_data::CAcqMethod>, "VKR.AcqMethod", &Vkr_MD::iAcqMethod,
     &Vkr_MD::lAcqMethod, &Vkr_MD::NErrAcqMethod},
    {"GAINMODE", tab<enm_data::CGainMode>, "VKR.GainMode", &Vkr_MD::iGainMode, &Vkr_MD::lGainMode,
     &Vkr_MD::NErrGainMode},
};

struct card_key {
    std::string_view keyword;
    cards Vkr_MD::*value;
    int32_t Vkr_MD::*priority;
    // True when the number of fields in the record also tells how many cards there are.
    bool sets_count;
};
// The serial numbers and the card types set the card count; versions and features only describe
// cards and leave it alone.
const card_key kCards[] = {
    {"ADCARDSN", &Vkr_MD::sADCardSN, &Vkr_MD::lADCardSN, true},
    {"ADCARDVER", &Vkr_MD::sADCardVR, &Vkr_MD::lADCardVR, false},
    {"ADCARDFEAT", &Vkr_MD::sADCardFE, &Vkr_MD::lADCardAT, false},
    {"CARDTYPE", &Vkr_MD::sCardType, &Vkr_MD::lCardType, true},
};

struct number {
    number_key key;
    // Gives the value, priority and error counter inside the record passed in, so the table itself
    // holds no state.
    target (*bind)(Vkr_MD&);
};
const number kNumbers[] = {
    {{"CALVOLTS", conv::r4, 1.0, true,
      {.lo = 0, .hi = 20, .t1 = " < 0 or > ", .print_lo = false, .t2 = "", .unit = " volts",
       .f3 = form::f2}},
     [](Vkr_MD& v) { return target{&v.fCalVolt, &v.lCalVolt, &v.NErrCalVolt}; }},
    {{"BAT", conv::r4, 1.0, true,
      {.lo = 0, .hi = 20, .lo_open = true, .t1 = " <= 0 or > ", .print_lo = false, .t2 = "",
       .unit = " volts", .f3 = form::f2}},
     [](Vkr_MD& v) { return target{&v.fBat, &v.lBat, &v.NErrBat}; }},
    {{"AMP", conv::r4, 1.0, true,
      {.lo = 0, .hi = 100, .t1 = " < 0 or > ", .print_lo = false, .t2 = "", .unit = " amp",
       .f3 = form::f2}},
     [](Vkr_MD& v) { return target{&v.fAmp, &v.lAmp, &v.NErrAmp}; }},
    {{"TEMP", conv::r4, 0.0, true,
      {.lo = -100, .hi = 100, .t2 = " or > ", .unit = " deg C", .f3 = form::f2}},
     [](Vkr_MD& v) { return target{&v.fTemp, &v.lTemp, &v.NErrTemp}; }},
    {{"HUMID", conv::r4, 0.0, true,
      {.lo = 0, .hi = 100, .t2 = " or > ", .unit = " %", .f3 = form::f1}},
     [](Vkr_MD& v) { return target{&v.fHumid, &v.lHumid, &v.NErrHumid}; }},
    {{"NUMCARD", conv::i4, 1.0, true,
      {.lo = 1, .hi = 16, .t1 = " < 1 or > ", .print_lo = false, .t2 = "", .f2 = form::i0,
       .f3 = form::i0}},
     [](Vkr_MD& v) { return target{&v.NCard, &v.lNCard, &v.NErrNCard}; }},
};

warn_ctx warner(const record_call& c) { return {head("Vkr_MD_Read", false, 0), c.to}; }

// NUMBER, CH, ADCARDSND: one integer per card.
int32_t card_numbers(const record_call& c, std::array<int32_t, mdd_data::kChn>& a,
                     std::string_view prefix, const range_rule* r, int32_t* NErr) {
    // Fields beyond MXChn are dropped, which keeps the subscript inside the arrays.
    const int32_t n = std::min(c.NField, tem_limits::MXChn);
    int32_t status = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const std::string lab = label(prefix, i);
        double x = 0.0;
        status = convert(c, conv::i4, c.field(i), lab, 0.0, 1, x);
        // A blank field leaves its card's earlier number in place, and the loop goes on with the
        // next card.
        if (status == -1) continue;
        // r and NErr go together: NErr is dereferenced only when there is a rule, so a caller
        // without one may pass null for both.
        if (r) check(*r, warner(c), lab, lab, x, false, *NErr);
        // The number travels as a double, which holds any 32-bit integer exactly, so the cast back
        // loses nothing.
        a[static_cast<std::size_t>(i - 1)] = static_cast<int32_t>(x);
    }
    return status;
}

}  // namespace

void vkr_md_initialize(Vkr_MD& hVkr, bool bResetError) {
    mdd_data::reset_record<Vkr_MD, mdd_data::Vkr_MD_counters>(hVkr, bResetError || pantero());
    // These values must be set after the reset, which would overwrite them with the general
    // defaults.
    if (pantero()) {
        hVkr.dBlk = {mdd_data::dMissing, mdd_data::dMissing};
        hVkr.dHour = mdd_data::dMissing;
    }
}

void vkr_md_read(MD_READER_ARGS, Vkr_MD& v, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    iErr = 0;
    // The card count taken from a record is limited here as well, so NCard cannot exceed MXChn
    // through the card keywords.
    const int32_t n = std::min(NField, tem_limits::MXChn);
    for (const auto& k : kTexts)
        if (c.is(k.keyword)) {
            iErr = apply_text(c, v.*k.value, v.*k.priority, k.width);
            return;
        }
    for (const auto& k : kEnums)
        if (c.is(k.keyword)) {
            iErr = apply_enum(c, k.table(), k.label, v.*k.value, v.*k.priority, v.*k.counter);
            return;
        }
    for (const auto& k : kCards)
        if (c.is(k.keyword)) {
            if (!gate(v.*k.priority, iPriority)) return;
            // The priority is taken before the fields are looked at, unlike in SETUP and BLK,
            // where a blank record leaves it unchanged.
            v.*k.priority = iPriority;
            // Cards beyond the fields given keep their earlier text: a record with two fields
            // changes cards 1 and 2 only.
            for (int32_t i = 1; i <= n; ++i)
                (v.*k.value)[static_cast<std::size_t>(i - 1)] = str_util::cut(c.field(i), 16);
            // Written directly, without consulting or raising lNCard, the priority that guards
            // NUMCARD.
            if (k.sets_count) v.NCard = n;
            return;
        }
    for (const auto& k : kNumbers)
        if (c.is(k.key.keyword)) {
            iErr = apply_number(c, warner(c), k.key, k.bind(v));
            return;
        }
    // The integer form of the card serial numbers. It shares lADCardSN with the text form, so the
    // two compete under one priority although they fill different arrays. No range rule applies,
    // hence the two null arguments.
    if (c.is("ADCARDSND")) {
        if (!gate(v.lADCardSN, iPriority)) return;
        v.lADCardSN = iPriority;
        v.NCard = n;
        iErr = card_numbers(c, v.iADCardSN, "VKR.ADCardSND[", nullptr, nullptr);
    } else if (c.is("NUMBER")) {
        if (!gate(v.lBox, iPriority)) return;
        v.lBox = iPriority;
        // A box number out of range is replaced by 0 under this rule and counted in NErrBox.
        const range_rule r{.lo = 0, .hi = mdd_data::I4MAX, .on_out = out::set, .set_to = 0,
                           .t2 = " or > ", .f2 = form::i0, .f3 = form::i0};
        iErr = card_numbers(c, v.iBox, "VKR.NUMBER[", &r, &v.NErrBox);
    } else if (c.is("CH")) {
        if (!gate(v.lChn, iPriority)) return;
        v.lChn = iPriority;
        const range_rule r{.lo = 0, .hi = 16, .t2 = " or > ", .f2 = form::i0, .f3 = form::i0};
        iErr = card_numbers(c, v.iChn, "VKR.Ch[", &r, &v.NErrChn);
    } else if (c.is("SETUP")) {
        if (!gate(v.lSetup, iPriority)) return;
        double x = 0.0;
        // The fallback is the negative of the largest integer, far from any ordinary setup number,
        // so 0 remains usable as a real value.
        iErr = convert(c, conv::i4, c.field(1), c.K(), -mdd_data::I4MAX, 1, x);
        // Stands before the test for a blank, so a blank field raises the counter too, although
        // the stored setup number is kept.
        if (iErr != 0) ++v.NErrSetup;
        if (iErr == -1) return;
        v.lSetup = iPriority;
        v.iSetup = static_cast<int32_t>(x);
    } else if (c.is("TIME")) {
        if (!gate(v.lTime, iPriority)) return;
        v.lTime = iPriority;
        // The text is kept as written beside the decoded hour, and it is stored even if the
        // decoding below fails.
        v.sTime = str_util::cut(c.field(1), 16);
        // Starts from the present hour and works on a copy; dHour is replaced only when the status
        // is not -1.
        double h = v.dHour;
        str_util::fld_to_r8time(iRecord, sRecord, c.field(1), "Gps.Time", 0.0, h, iErr, c.say());
        if (iErr != -1) v.dHour = h;
    } else if (c.is("BLK")) {
        if (!gate(v.lBlk, iPriority)) return;
        const range_rule r{.lo = 0.0, .hi = 1.0E32, .on_out = out::set, .set_to = 0.0,
                           .t1 = " <= 0 or > ", .print_lo = false, .t2 = "", .f2 = form::f2,
                           .f3 = form::f2};
        // Records whether this record really supplied the first value, which the copy after the
        // loop depends on.
        bool first = false;
        for (int32_t i = 1; i <= std::min(NField, 2); ++i) {
            double x = 0.0;
            iErr = convert(c, conv::r8, c.field(i), c.K(), 0.0, 1, x);
            if (iErr == -1) continue;
            v.lBlk = iPriority;
            const std::string lab = label("VKR.Blk[", i);
            check(r, warner(c), lab, lab, x, false, v.NErrBlk);
            v.dBlk[static_cast<std::size_t>(i - 1)] = x;
            if (i == 1) first = true;
        }
        // One value serves for both: the single field 0.5 gives 0.5 and 0.5. If that field is
        // blank, nothing is copied and the second value stays as it was.
        if (NField == 1 && first) v.dBlk[1] = v.dBlk[0];
    } else {
        iErr = unknown(c, "Vkr_MD_Read", v.NErrUnknown);
    }
}

}  // namespace vkr_mdata

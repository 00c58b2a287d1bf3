/*
 * Resets the station-numbering record and applies its keywords one at a time. Numeric keywords are
 * driven by a table that ties a keyword's conversion and range rule to the value, priority and
 * error counter it writes, so one loop serves them all. The text keyword is handled apart, ahead
 * of that loop.
 */
#include "metadata/stn_mdata.h"

namespace stn_mdata {

using namespace md_keyword;

namespace {

using out = range_rule::out;

// Positions, signed increments (checked by magnitude, sign kept) and
// positive unit scales.
const range_rule kPosition{.lo = -9.9E9, .hi = 9.9E9, .t2 = " or > "};
const range_rule kBeg{.lo = -9.9E9, .hi = 9.9E9, .eq = " =", .t2 = " or > "};
// The limits apply to the size without the sign: -5 is in range, while -1.0E-8 is too small and is
// brought to 1.0E-6 in size but stays negative.
const range_rule kIncrement{.lo = 1.0E-6, .hi = 9.9E9, .magnitude = true,
                            .on_out = out::clamp_keep_sign, .pre2 = "Abs|", .eq = "| = ",
                            .show_magnitude = true, .t2 = " or > "};
const range_rule kScale{.lo = 1.0E-6, .hi = 9.9E9, .on_out = out::clamp_magnitude, .eq = " =",
                        .t2 = " or > ", .unit = " m/stn#"};

// Member pointers let one constant table serve whichever record the reader is given. The three
// pointers of a row must belong to the same quantity, since the compiler can't tell a swapped pair
// of the same type.
struct stn_key {
    number_key key;
    double Stn_MD::*value;
    int32_t Stn_MD::*priority;
    int32_t Stn_MD::*counter;
};

const stn_key kKeys[] = {
    {{"NUMBER", conv::r8, 0.0, true, kPosition}, &Stn_MD::dNumber, &Stn_MD::lNumber,
     &Stn_MD::NErrNumber},
    {{"VKRBEG", conv::r8, 0.0, true, kPosition}, &Stn_MD::dStnVkrBeg, &Stn_MD::lStnVkrBeg,
     &Stn_MD::NErrStnVkrBeg},
    {{"VKREND", conv::r8, 0.0, true, kPosition}, &Stn_MD::dStnVkrEnd, &Stn_MD::lStnVkrEnd,
     &Stn_MD::NErrStnVkrEnd},
    {{"VKRINC", conv::r8, 1.0, true, kIncrement}, &Stn_MD::dStnVkrInc, &Stn_MD::lStnVkrInc,
     &Stn_MD::NErrStnVkrInc},
    {{"VKRUNITSCALE", conv::r8, 1.0, true, kScale}, &Stn_MD::dStnVkrUnit, &Stn_MD::lStnVkrUnit,
     &Stn_MD::NErrStnVkrUnit},
    {{"BEG", conv::r8, 0.0, true, kBeg}, &Stn_MD::dStnBeg, &Stn_MD::lStnBeg, &Stn_MD::NErrStnBeg},
    {{"INC", conv::r8, 1.0, true, kIncrement}, &Stn_MD::dStnInc, &Stn_MD::lStnInc,
     &Stn_MD::NErrStnInc},
    {{"UNITSCALE", conv::r8, 1.0, true, kScale}, &Stn_MD::dStnUnit, &Stn_MD::lStnUnit,
     &Stn_MD::NErrStnUnit},
    {{"LEFT", conv::r8, 0.0, true, kPosition}, &Stn_MD::dStnLeft, &Stn_MD::lStnLeft,
     &Stn_MD::NErrStnLeft},
    {{"RIGHT", conv::r8, 0.0, true, kPosition}, &Stn_MD::dStnRight, &Stn_MD::lStnRight,
     &Stn_MD::NErrStnRight},
};

}  // namespace

void stn_md_initialize(Stn_MD& hStn, bool bResetError) {
    mdd_data::reset_record<Stn_MD, mdd_data::Stn_MD_counters>(hStn, bResetError || pantero());
}

void stn_md_read(MD_READER_ARGS, Stn_MD& s, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    iErr = 0;
    if (c.is("NAME")) {
        iErr = apply_text(c, s.sName, s.lName, 16);
        return;
    }
    for (const auto& k : kKeys)
        if (c.is(k.key.keyword)) {
            iErr = apply_number(c, {head("Stn_MD_Read", false, 0), c.to}, k.key,
                                target{&(s.*k.value), &(s.*k.priority), &(s.*k.counter)});
            return;
        }
    // Reached only when neither the text keyword nor a table row matched. The status goes back to
    // the caller, whereas the survey reader drops it.
    iErr = unknown(c, "Stn_MD_Read", s.NErrUnknown);
}

}  // namespace stn_mdata

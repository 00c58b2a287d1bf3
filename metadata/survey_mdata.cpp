/*
 * Resets the survey record and applies its keywords through one chain of tests. Survey type and
 * array are matched here against enumeration lists, while the other stored values go through the
 * shared keyword helpers. The array depends on state left by the type, so a type record has to be
 * applied before the array record that relies on it.
 */
#include "metadata/survey_mdata.h"

#include "common/str_util.h"
#include "metadata/enm_data.h"

namespace survey_mdata {

using namespace md_keyword;

void survey_md_initialize(Survey_MD& hSurvey, bool bResetError) {
    mdd_data::reset_record<Survey_MD, mdd_data::Survey_MD_counters>(hSurvey,
                                                                    bResetError || pantero());
    // Type 6 belongs to neither pair tested under ARRAY, so with these defaults an array record is
    // matched against the IP list.
    if (pantero()) {
        hSurvey.iAcqMethod = 5;
        hSurvey.sType = "CR";
        hSurvey.iType = 6;
        hSurvey.sArray = "D-D";
    }
}

void survey_md_read(MD_READER_ARGS, Survey_MD& s, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    iErr = 0;
    // In Pantero the datum, projection and zone keywords fail their tests and end in the last
    // branch, counted as unrecognised.
    const bool old = pantero();
    if (c.is("ACQMETHOD")) {
        iErr = apply_enum(c, enm_data::CAcqMethod, "Survey.AcqMethod", s.iAcqMethod, s.lAcqMethod,
                          s.NErrAcqMethod);
    } else if (c.is("TYPE")) {
        if (!gate(s.lType, iPriority)) return;
        // The priority is taken before the text is matched, so a type that fails to match still
        // holds it.
        s.lType = iPriority;
        s.sType = str_util::cut(str_util::str_upcase(c.field(1)), 8);
        // These three spellings skip the list and share type 4, so a later array record fills
        // iCsamtArray.
        if (s.sType == "NSAMT" || s.sType == "AMT" || s.sType == "MT") {
            s.iType = 4;
        } else {
            int32_t st = 0;
            str_util::str_to_ienumeration(c.field(1), "Survey.Type", enm_data::CSurveyType,
                                          s.iType, st);
            if (st != 0) ++s.NErrType;
        }
        // The version is read from the same field as the type. Its status is what the caller gets;
        // a type that failed to match shows only in NErrType.
        str_util::fld_to_i4version(iRecord, sRecord, c.field(1), "Survey.Type", s.iVersion,
                                   s.iVersion, iErr, c.say());
    } else if (c.is("ARRAY")) {
        if (!gate(s.lArray, iPriority)) return;
        s.lArray = iPriority;
        s.sArray = str_util::cut(c.field(1), 8);
        int32_t st = 0;
        // The array is read with the survey type in force when it arrives.
        if (s.iType == 1 || s.iType == 2)
            str_util::str_to_ienumeration(c.field(1), "Survey.Array", enm_data::CTemArray,
                                          s.iTemArray, st);
        else if (s.iType == 3 || s.iType == 4)
            str_util::str_to_ienumeration(c.field(1), "Survey.Array", enm_data::CCsamtArray,
                                          s.iCsamtArray, st);
        else
            str_util::str_to_ienumeration(c.field(1), "Survey.Array", enm_data::CIPArray,
                                          s.iIPArray, st);
        if (st != 0) ++s.NErrArray;
        iErr = st;
    } else if (c.is("SPREAD")) {
        iErr = apply_text(c, s.sSpread, s.lSpread, 16);
    } else if (c.is("DATUM") && !old) {
        iErr = apply_text(c, s.sUTMDatum, s.lUTMDatum, 32);
    } else if (c.is("PROJ") && !old) {
        iErr = apply_text(c, s.sUTMProj, s.lUTMProj, 32);
    } else if (c.is("UTMZONE") && !old) {
        // The zone is checked without its sign, so -13 passes as 13 does, while 61 is out of range
        // and gives 0.
        const number_key k{"", conv::i4, 0.0, true,
                           {.lo = 1, .hi = 60, .magnitude = true, .on_out = range_rule::out::set,
                            .set_to = 0, .eq = " = abs|", .t1 = "| < 1 or > 60",
                            .print_lo = false, .t2 = "", .print_hi = false, .f2 = form::i0,
                            .f3 = form::i0}};
        iErr = apply_number(c, {head("Survey_MD_Read", true, iRecord), c.to}, k,
                            target{&s.iUTMZone, &s.lUTMZone, &s.NErrUTMZone});
    } else if (c.is("DIRECTION")) {
        // Accepted without storing or counting anything, which keeps it out of the unrecognised
        // branch.
        iErr = 0;
    } else {
        unknown(c, "Survey_MD_Read", s.NErrUnknown);
        iErr = 0;
    }
}

}  // namespace survey_mdata

/*
 * Reads the survey line's records: a chain of keyword tests picks the field and hands its value,
 * priority and error counter to a shared apply function, whose status goes back in iErr.
 */
#include "metadata/line_mdata.h"

#include "metadata/enm_data.h"

namespace line_mdata {

using namespace md_keyword;

void line_md_initialize(Line_MD& hLine, bool bResetError) {
    mdd_data::reset_record<Line_MD, mdd_data::Line_MD_counters>(hLine, bResetError || pantero());
}

void line_md_read(MD_READER_ARGS, Line_MD& l, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    // Shared by NUMBER and AZIMUTH; unlike the GPS reader's warnings, it is built without the
    // record number.
    const warn_ctx w{head("Line_MD_Read", false, 0), c.to};
    iErr = 0;
    if (c.is("NAME")) {
        iErr = apply_text(c, l.sName, l.lName, 16);
    } else if (c.is("DIRECTION")) {
        // Each text has its own width: 4 characters here, 8 for SPREAD, 16 for NAME.
        iErr = apply_text(c, l.sDirection, l.lDirection, 4);
    } else if (c.is("SPREAD")) {
        iErr = apply_text(c, l.sSpread, l.lSpread, 8);
    } else if (c.is("NUMBER")) {
        const number_key k{"", conv::r8, 0.0, true, {.lo = -9.9E9, .hi = 9.9E9, .t2 = " or > "}};
        iErr = apply_number(c, w, k, target{&l.dNumber, &l.lNumber, &l.NErrNumber});
    } else if (c.is("AZIMUTH")) {
        const number_key k{"", conv::r4azimuth, 90.0, true,
                           {.lo = -360.0, .hi = 360.0, .eq = " =", .t2 = " or > ",
                            .f3 = form::f1}};
        iErr = apply_number(c, w, k, target{&l.fAzimuth, &l.lAzimuth, &l.NErrAzimuth});
    } else if (c.is("TYPE")) {
        // Stores the position in the key table: "MEANDER" gives 2.
        iErr = apply_enum(c, enm_data::CLineType, "Line.Type", l.iType, l.lType, l.NErrType);
    } else {
        iErr = unknown(c, "Line_MD_Read", l.NErrUnknown);
    }
}

}  // namespace line_mdata

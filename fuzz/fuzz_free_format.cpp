// The free-format number reader, the text-to-value conversions, the record
// splitters, the column-label matching and the column-spec reader.
#include "common/column_spec.h"
#include "common/str_util.h"
#include "fuzz/harness.h"

#include <sstream>

namespace {

// Drives the text-parsing helpers with one input taken whole: first as a single number or logical,
// then as a delimited record, then as a stream of lines read through a small column table. Results
// are mostly dropped, since the run looks for crashes and hangs. The table gives the column reader
// a required real, an aliased column and an integer with a fallback.
const column_spec::kind& table() {
    // Built on the first call and kept for the process, so the returned reference stays valid
    // across inputs.
    static const column_spec::kind k = [] {
        column_spec::kind t;
        t.columns = {
            {.label = "Stn", .name = "STN", .required = true, .type = column_spec::value_type::real8, .fixed = 1,
             .edit = "(F14.3)"},
            {.label = "Val", .name = "VAL", .aliases = {"OLD"}, .fixed = 2, .edit = "(ES12.4E1)"},
            {.label = "N", .name = "N", .type = column_spec::value_type::int4, .fallback = 1, .fixed = 3},
        };
        return t;
    }();
    return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state();
    const std::string_view in = fuzz_harness::text(data, size);
    fuzz_harness::run([&] {
        int32_t i4 = 0, ierr = 0;
        int64_t i8 = 0;
        float r4 = 0.0f;
        double r8 = 0.0;
        bool l = false;
        str_util::read_item_i4(in, i4);
        str_util::read_item_i8(in, i8);
        str_util::read_item_r4(in, r4);
        str_util::read_item_r8(in, r8);
        str_util::str_to_i4(in, 0, i4, ierr);
        str_util::str_to_i8(in, 0, i8, ierr);
        str_util::str_to_r4(in, 0.0f, r4, ierr);
        str_util::str_to_r8(in, 0.0, r8, ierr);
        str_util::str_to_l4(in, false, l, ierr);
        str_util::str_to_i4index(in, i4, ierr);
        // A value read is written back and read again.
        if (str_util::read_item_r8(in, r8)) {
            // The E3 in the format leaves three exponent digits, enough for a double such as
            // 1E-300. The value read back is not compared with r8.
            double back = 0.0;
            str_util::read_item_r8(str_util::str_write_r8(r8, "(1P,G24.16E3)"), back);
        }

        int32_t NFld = 0;
        std::vector<std::string> fld;
        str_util::str_parse_fld(in, 16, NFld, fld, 32);
        str_util::csv_to_fld(in, 16, NFld, fld, log_file::shown, 32);
        str_util::str_to_fld(in, ";|", 16, NFld, fld, log_file::shown);
        std::vector<float> vr4;
        std::vector<double> vr8;
        // Besides ordinary columns, the list holds 17, one above the 16 passed with it, and 0, to
        // try the edges of the column lookup.
        const std::vector<int32_t> kcol{1, 2, 3, 17, 0};
        str_util::str_column_r4values(in, 16, NFld, 5, kcol, vr4);
        str_util::str_column_r8values(in, 16, NFld, 5, kcol, vr8);

        std::istringstream stream{std::string(in)};
        column_spec::reader rd(table());
        // The indexes 0, 1 and 2 follow the order of the columns in table(), so a change there
        // must be matched here.
        column_spec::read_lines(stream, rd, [](column_spec::reader& r, int32_t) {
            (void)r.r8(0, log_file::shown);
            (void)r.r4(1, log_file::shown);
            (void)r.i4(2, log_file::shown);
            (void)column_spec::row(r.spec(), {r.r8(0, log_file::shown), r.r4(1, log_file::shown), r.i4(2, log_file::shown)});
            return true;
        }, log_file::shown);
    });
    return 0;
}

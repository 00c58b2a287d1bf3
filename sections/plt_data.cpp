#include "sections/plt_data.h"

#include "common/real_util.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "sections/mod_data.h"
#include "sections/store.h"

namespace sections {
}  // namespace sections

namespace plt_limits {
void reset(sections::store& S) { S.plt_limits = {}; }
}  // namespace plt_limits

namespace plt_text {

void set(std::string& entry, std::string_view text, std::size_t width) {
    entry = str_util::cut(text, width);
}

void fill_if_unset(std::string& entry, std::string_view text, std::size_t width) {
    if (is_unset(entry)) set(entry, text, width);
}

void set_scale_text(sections::store& S) {
    const auto n = real_util::nint_i8(S.plt_limits.FXSCALE);
    set(S.plt_text.STBTEXT[3], "1:" + (n ? str_util::str_write_i8(*n) : std::string("*")), LTBTEXT);
}

void reset(sections::store& S) { S.plt_text = {}; }

}  // namespace plt_text

namespace cnt_data {
void reset(sections::store& S) { S.cnt_data = {}; }
}  // namespace cnt_data

namespace gs_cfg {
void reset(sections::store& S) { S.gs_cfg = {}; }
}  // namespace gs_cfg

namespace surfer_cfg {
void reset(sections::store& S) { S.surfer_cfg = {}; }
}  // namespace surfer_cfg

namespace run_options {
void reset(sections::store& S) { S.run_options = {}; }
}  // namespace run_options

namespace sections {
void reset_data_model(sections::store& S) {
    mod_data::reset(S);
    S.plt_limits = {};
    S.plt_text = {};
    S.cnt_data = {};
    S.gs_cfg = {};
    S.surfer_cfg = {};
    S.run_options = {};
    S.grd_data = {};
}
}  // namespace sections

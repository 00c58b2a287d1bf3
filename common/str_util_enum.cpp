// Enumerated keywords of str_util: match a text to one entry of a list,
// asking the user (through the chooser the front end sets, dialog 106 of
// screen/str_util_enum_dialog.cpp) when the text does not decide.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"

namespace str_util {
namespace {

constexpr std::size_t kKeyWidth = 64;
constexpr std::size_t kPlaces = 32;

// Answers the user gave, oldest first, shared by every list.
struct remembered {
    std::array<std::string, kPlaces> CAlias;  // the text, upper case, cut to 64
    std::array<int32_t, kPlaces> ialias{};    // index chosen, or minus the preselected one on Cancel
    std::size_t count = 0;
};
remembered& memory() {
    static remembered m;
    return m;
}

void remember(const std::string& s, int32_t iValue, int32_t ierr) {
    auto& m = memory();
    if (m.count == kPlaces) {
        std::move(m.CAlias.begin() + 1, m.CAlias.end(), m.CAlias.begin());
        std::move(m.ialias.begin() + 1, m.ialias.end(), m.ialias.begin());
        --m.count;
    }
    m.CAlias[m.count] = cut(s, kKeyWidth);
    m.ialias[m.count] = ierr == 0 ? iValue : -iValue;
    ++m.count;
}

enumeration_chooser& chooser() {
    static enumeration_chooser c;
    return c;
}

}  // namespace

void set_enumeration_chooser(enumeration_chooser c) { chooser() = std::move(c); }

void reset_enumeration_memory() { memory() = remembered{}; }

void reset() {
    reset_enumeration_memory();
    reset_date_memory();
}

void str_to_ienumeration(std::string_view sText, std::string_view sLabel,
                         std::span<const std::string_view> CEnumeration, int32_t& iValue,
                         int32_t& ierr) {
    ierr = 1;
    if (is_blank(sText) || sText.find('*') != std::string_view::npos) {
        ierr = -1;
        return;
    }
    const std::string s = str_upcase(trim(sText));
    const auto n = static_cast<int32_t>(CEnumeration.size());
    const bool keeps_answers = !prg::is(prg::id::veltris);

    if (keeps_answers) {
        const auto& m = memory();
        for (std::size_t i = 0; i < m.count; ++i) {
            if (trim_right(m.CAlias[i]) != s) continue;
            if (m.ialias[i] < 1) {
                ierr = 2;
                return;
            }
            // An answer given for a longer list does not index this one.
            if (m.ialias[i] <= n) {
                iValue = m.ialias[i];
                ierr = 0;
                return;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (equal_trimmed(CEnumeration[static_cast<std::size_t>(i)], s)) {
            iValue = i + 1;
            ierr = 0;
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (s.find(trim_right(CEnumeration[static_cast<std::size_t>(i)])) != std::string::npos) {
            iValue = i + 1;
            ierr = 0;
            return;
        }
    }
    if (n < 1) {  // nothing the user could pick
        ierr = 2;
        return;
    }
    if (!chooser()) {  // no one to ask: nothing matched
        ierr = 1;
        return;
    }
    chooser()(s, sLabel, CEnumeration, iValue, ierr);
    if (keeps_answers) remember(s, iValue, ierr);
}

}  // namespace str_util

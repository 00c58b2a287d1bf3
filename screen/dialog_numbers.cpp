/*
 * Fills number fields and remembers, by field id, the text the dialog then shows. Reading back
 * leaves the caller's value alone while that text is unchanged, so digits the format cut off are
 * not lost.
 */
#include "screen/dialog_numbers.h"

#include "kit/kit.h"

namespace dialog_numbers {

void fields::put_real(int id, float v, std::string_view sFormat) {
    kit::WDialogPutReal(id, v, sFormat);
    kit::WDialogGetString(id, shown_[id]);
}

void fields::put_double(int id, double v, std::string_view sFormat) {
    kit::WDialogPutDouble(id, v, sFormat);
    kit::WDialogGetString(id, shown_[id]);
}

void fields::blank(int id) {
    kit::WDialogPutString(id, "");
    shown_[id].clear();
}

bool fields::as_shown(int id) const {
    std::string s;
    kit::WDialogGetString(id, s);
    const auto it = shown_.find(id);
    // An id this object never filled has no entry, so its field is read as a number.
    return kit::InfoError(kit::ErrorCode) == 0 && it != shown_.end() && it->second == s;
}

void fields::take_real(int id, float& v) const {
    if (as_shown(id)) return;
    float x = v;
    kit::WDialogGetReal(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}

void fields::take_double(int id, double& v) const {
    if (as_shown(id)) return;
    double x = v;
    kit::WDialogGetDouble(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}

}  // namespace dialog_numbers

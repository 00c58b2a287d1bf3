// Number formats that keep the digits a value holds. The review and the
// control file write their values with the formats of each column and
// record, which were chosen for the digits instruments give; a value read
// with more digits (a base frequency of 256.41 Hz, an error of 3.04 %,
// window or waveform times of six digits) or computed by the review (an
// average, a merged error) would be cut to them on every save, and the cut
// digits would reach the inversion.
#pragma once

#include <string>
#include <string_view>

namespace held_digits {

// The format of one real item (ESw.d[Ee], Fw.d, [kP,]Gw.d[Ee]) widened so
// that it shows every significant digit the 4-byte value holds (at most
// seven, trailing zeros not counted), and never fewer digits than the
// format itself shows. Any other format text, and a zero or non-finite
// value, give the format unchanged.
std::string format_for(float v, std::string_view sFormat);
// The same for an 8-byte value, which holds fifteen significant digits of
// the decimal it was read from.
std::string format_for(double v, std::string_view sFormat);

// The value written by the compact writer (str_util::str_write_r4: no
// filler blanks, no trailing decimal zeros) in that widened format: a
// record's value. A field widened past the writer's 16 characters keeps its
// digits there ("10025.02" for 10025.02 under 1P,G14.4), where the widened
// field itself would not be written at all.
std::string compact(float v, std::string_view sFormat);

}  // namespace held_digits

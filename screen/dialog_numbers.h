// The number fields of a dialog, read back as they were filled: what a
// dialog shows is read again on its Continue, so a value shown with fewer
// digits than it holds (a base frequency of 16.6667 Hz shown as 16.67, a
// 12.5 m coil's 156.25 m^2 shown as 156.2) would come back cut. A field
// left as it was shown keeps the value it was filled with; a field the
// user changed gives what was typed.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace dialog_numbers {

class fields {
public:
    // Fill a field of the current dialog with the value in the format.
    void put_real(int id, float v, std::string_view sFormat);
    void put_double(int id, double v, std::string_view sFormat);
    // Empty a field that has no value to show (greyed, or never given): left
    // empty, it keeps the value held.
    void blank(int id);
    // Set v from the field, unless it holds the text it was filled with or
    // cannot be read (then v stays).
    void take_real(int id, float& v) const;
    void take_double(int id, double& v) const;

private:
    bool as_shown(int id) const;
    std::map<int, std::string> shown_;
};

}  // namespace dialog_numbers

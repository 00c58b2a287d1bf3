// Record splitters of str_util.
#include <string>

#include "common/log_file.h"
#include "common/str_util.h"

namespace str_util {
namespace {

// Grows the list to n entries when it is shorter but never shrinks it. Entries past n are emptied
// too, so no text from an earlier record survives.
void clear_fields(std::vector<std::string>& sField, std::size_t n) {
    if (sField.size() < n) sField.resize(n);
    for (auto& f : sField) f.clear();
}

// Field text from 0-based [b, e) of s, cut to the element width.
std::string field_text(std::string_view s, std::size_t b, std::size_t e, std::size_t width) {
    // Two separators in a row meet here with e == b and give an empty field.
    if (e <= b) return {};
    std::string_view t = s.substr(b, e - b);
    if (t.size() > width) t = t.substr(0, width);
    return std::string(trim_right(t));
}

void warn_too_many(int32_t mfld, const log_file::report_to& report) {
    report({{"WARNING: more than " + std::to_string(mfld) + " columns in csv file.",
             "Extra columns will be dropped."}});
}

// Serves csv_to_fld and str_to_fld. A separator between double quotes is ordinary text, so "a,b",c
// holds two fields. A separator as the last character closes the field before it and opens no
// other: a,b, gives two.
void separator_split(std::string_view sRecord, std::string_view ssep, int32_t mfld,
                     int32_t& NFld, std::vector<std::string>& sField, const log_file::report_to& report,
                     std::size_t width) {
    NFld = 0;
    if (mfld < 0) mfld = 0;
    sField.assign(static_cast<std::size_t>(mfld), std::string());
    const std::size_t L = len_trim(sRecord);
    std::size_t start = 0;
    bool inq = false;
    for (std::size_t k = 0; k < L; ++k) {
        const char c = sRecord[k];
        if (c == '"') inq = !inq;
        if (inq) continue;
        const bool sep = ssep.find(c) != std::string_view::npos;
        if (!sep && k + 1 != L) continue;
        // Tested only when one more field is about to be stored, so a record with exactly mfld
        // fields raises no warning.
        if (NFld == mfld) {
            warn_too_many(mfld, report);
            break;
        }
        // On a separator the field ends before k; on the last character, k still belongs to it. In
        // a,bc the second field is closed at k = 3 as [2, 4).
        sField[static_cast<std::size_t>(NFld++)] = field_text(sRecord, start, sep ? k : k + 1, width);
        start = k + 1;
    }
    // Quotes go last because the scan needs them to find the separators. They therefore count
    // towards width.
    for (int32_t i = 0; i < NFld; ++i) str_strip_quotes(sField[static_cast<std::size_t>(i)]);
}

}  // namespace

// Splits at commas and at runs of blanks. Two commas in a row enclose an empty field, so a,,b
// gives three, while a run of blanks counts as one separator. Fields beyond mfld are dropped
// without a message.
void str_parse_fld(std::string_view sRecord, int32_t mfld, int32_t& NFld,
                   std::vector<std::string>& sField, std::size_t width) {
    NFld = 0;
    if (mfld < 0) mfld = 0;
    clear_fields(sField, static_cast<std::size_t>(mfld));
    if (is_blank(sRecord)) return;

    // Working copy: left-adjusted, tabs as blanks, one blank past its end.
    std::string w(trim(sRecord));
    for (char& c : w)
        if (c == '\t') c = ' ';
    // The added blank closes the last field, since the loop below stores a field only on reaching
    // a separator.
    w = std::string(trim_right(w)) + ' ';
    // No blank stays before a comma, so "a , b" splits as "a,b".
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] != ',') continue;
        for (std::size_t j = i; j > 0 && w[j - 1] == ' '; --j) std::swap(w[j - 1], w[j]);
    }

    const std::size_t end = len_trim(w) + 1;  // one past the last non-blank
    std::size_t start = 0;
    bool inq = false;
    bool after_sep = true;
    for (std::size_t j = 0; j < end; ++j) {
        const char c = w[j];
        // An opening quote marks the field as begun, so an empty pair "" between blanks still
        // counts as a field.
        if (c == '"') {
            inq = !inq;
            if (inq) after_sep = false;
            continue;
        }
        if (inq) continue;
        if (c == ',') {
            if (NFld == mfld) break;
            sField[static_cast<std::size_t>(NFld++)] = field_text(w, start, j, width);
            start = j + 1;
            after_sep = true;
        } else if (c == ' ') {
            if (!after_sep) {
                if (NFld == mfld) break;
                sField[static_cast<std::size_t>(NFld++)] = field_text(w, start, j + 1, width);
                after_sep = true;
            }
            // Moves past each blank of a run, so the next field starts at its first character.
            start = j + 1;
        } else {
            after_sep = false;
        }
    }

    for (int32_t i = 0; i < NFld; ++i) {
        std::string& f = sField[static_cast<std::size_t>(i)];
        // Unquoted fields are already free of outer blanks. In the others each quote turns into a
        // blank, and the trim then removes only the outer ones.
        if (f.find('"') == std::string::npos) continue;
        for (char& c : f)
            if (c == '"') c = ' ';
        f = std::string(trim(f));
    }
}

void csv_to_fld(std::string_view sRecord, int32_t mfld, int32_t& NFld,
                std::vector<std::string>& sField, const log_file::report_to& report, std::size_t width) {
    separator_split(sRecord, ",", mfld, NFld, sField, report, width);
}

void str_to_fld(std::string_view sRecord, std::string_view ssep, int32_t mfld, int32_t& NFld,
                std::vector<std::string>& sField, const log_file::report_to& report, std::size_t width) {
    separator_split(sRecord, ssep, mfld, NFld, sField, report, width);
}

}  // namespace str_util

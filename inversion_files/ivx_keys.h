// The keys of the namelist group &KASPERO, each described once: its name,
// where a control file holds it, its default, its range and how a read
// brings it there, how the file writes it, and how the survey dialog names
// and shows it. The namelist reader and writer, the settings' initialiser and
// checks, and the dialogs that edit the settings all read this one table.
#pragma once

#include "inversion_files/ivx_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ivx_data::keys {

// Where a control file holds a key's value.
using member = std::variant<std::string control_file::*, float control_file::*, double control_file::*,
                            int32_t control_file::*, std::array<std::string, MXHEADER> control_file::*,
                            std::array<float, MXTXWF> control_file::*, std::array<float, MXLAYER> control_file::*>;

// How a read brings a value into its range.
enum class rule : std::uint8_t {
    kept,       // taken as read
    limited,    // brought into lo..hi; each value moved is noted
    if_set,     // as limited, a missing value staying missing
    magnitude,  // its magnitude, then as limited
    sized,      // brought into lo..hi without a note: a size of the file, not a setting
    checked,    // normalised by its own check (the unit and type texts, the waveform)
    legacy,     // an older key, read only: it stands for a current one
};

// How the file writes a value.
enum class form : std::uint8_t {
    none,    // never written (older keys, the prior model's layer count)
    number,  // with sFormat
    held,    // with sFormat widened to the digits the value holds
    whole,   // degrees: a whole number as one, a fraction with the digits it holds; a missing value is left out
    text,    // between cQuote, embedded ones doubled
};

struct key {
    std::string_view sName;      // as written; read in any case
    member where;
    double dDefault = 0.0;       // numbers: every element (the unit and type texts: the index of their name)
    std::size_t nLength = 0;     // texts: the characters the file keeps
    bool bUserText = false;      // a text the user wrote: one read longer than nLength is named, and its file kept whole
    rule limit = rule::kept;
    double lo = 0.0, hi = 0.0;   // the range of rule limited, if_set, magnitude and sized
    form written = form::none;
    std::string_view sFormat = {};  // numbers: the edit descriptor written with
    char cQuote = '"';           // texts: the delimiter written with
    // The survey dialog: the field's name in messages, the unit that follows
    // its range, the format the value is shown with.
    std::string_view sLabel = {}, sUnit = {}, sShown = {};
};

// Every key, in the order of the group.
std::span<const key> all();
// The key held in m (every member of the table has one).
const key& of(member m);

// The number of elements of the key's value (1 for a scalar).
int32_t size_of(const key& k);

// v brought into the key's range.
template <class T>
T in_range(const key& k, T v) {
    return std::clamp(v, static_cast<T>(k.lo), static_cast<T>(k.hi));
}

// A value as the file writes it (form number, held or whole); "*" for a
// missing one.
std::string number_text(const key& k, float v);
std::string number_text(const key& k, double v);
std::string number_text(const key& k, int32_t v);

// "Name=value" of the key held in m, the value as given: for a writer of
// the group in a layout of its own (Quola's control file of a model).
std::string item(member m, std::string_view sValue);
// "Name=" and the text between the key's quote marks, embedded ones doubled.
std::string text_item(member m, std::string_view sText);
// "Name(i)=" and the text of element i (1-based) of a list of texts.
std::string text_item(member m, int32_t i, std::string_view sText);

}  // namespace ivx_data::keys

// The namelist block notation of the control, model and header files:
//
//   &GROUP
//   Name=value, Name2='text', Array=1,2,3
//   Name3(2)="o""k"
//   /
//
// Lines before the group line are skipped. The group line is "&" or "$" and
// the group name, any case. Items are name=value, separated by commas, blanks
// or line ends; names are compared in ASCII upper case. Character values
// stand in single or double quotes with the delimiter doubled inside. An array
// item takes a list that fills elements from the first (or from the subscript
// given, name(i)=...); a shorter list leaves the other elements alone. A real
// value "*" alone reads as missing (-1.0E32). "!" outside quotes starts a
// comment. "/" outside quotes, "&END" or "$END" closes the group; nothing
// after the "/" on its line is read, and the stream is left at the next line,
// so a data block that follows can be read from the same stream.
//
// Repeat counts (3*1.5, 2*), null values (",,") and texts without quotes are
// accepted when the group's syntax allows them. Anything that cannot be
// assigned fails the read at its line: the items assigned before it keep
// their values, the rest keep what they held, and the caller gets the line to
// quote in its own message.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace namelist {

// Where an item's values go: the first of NSize consecutive elements.
using target = std::variant<int32_t*, float*, double*, std::string*, bool*>;

struct item {
    std::string sName;           // as the group spells it; matched case-blind
    target pValue;               // first element of the variable
    int32_t NSize = 1;           // number of elements (1 for a scalar)
    std::size_t NLength = 0;     // texts: declared length, longer values are cut; 0 = no limit
    bool bSubscript = true;      // whether name(i)= is accepted
    int32_t* pNRead = nullptr;   // if set: raised to the highest element assigned (caller zeroes it)
};

struct syntax {
    bool bRepeat = true;    // r*v and r* (r null values)
    bool bNull = true;      // empty values (two separators in a row) keep the element as it was
    bool bBareText = true;  // character values without quotes, up to a blank, comma, "/" or line end
};

enum class fault {
    none,
    no_group,       // end of file before the group line
    end_of_file,    // end of file before the group was closed
    unknown_name,   // a name not in the item table, or no "=" after a name
    bad_subscript,  // a subscript on an item that takes none, or outside the item's size
    bad_value,      // a value of the wrong type or form (also a refused notation)
    too_many,       // more values than the item has elements
};

struct outcome {
    int32_t status = 0;        // 0 read; 1 failed
    fault kind = fault::none;
    int32_t iLine = 0;         // failing line, counted from the first line the reader took
    std::string sLine;         // its text (line end removed)
    std::string sName;         // the item being read when it failed (blank if none)
    std::string sAfterEnd;     // read: what follows the close on its line (after "/", "&END" or "$END")
    std::vector<std::string> sComments;  // read: the group's comments, each from its "!" to its line's end
};

// Reads the group sGroup from the stream's current position.
outcome read_group(std::istream& in, std::string_view sGroup, const std::vector<item>& items,
                   const syntax& opts = {});

// A character value in the delimiter cDelim (' or "), ready to be written:
// embedded delimiters doubled, line breaks and other control bytes written as
// blanks, so that no text can end the value early or start another item.
std::string quote(std::string_view sValue, char cDelim = '"');

}  // namespace namelist

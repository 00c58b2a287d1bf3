// Reading text files record by record. Files made on Windows end their lines
// in CR LF; the CR is no part of the record, so such files read exactly as
// files with plain LF line ends. A UTF-8 byte-order mark before the first
// record is dropped, and a record starting with Ctrl-Z (0x1A) ends the file.
#pragma once

#include <istream>
#include <string>

namespace record_reader {

// The next line of the stream without its line end (LF, or CR LF); false at
// the end of the stream (a last line without a line end is still returned).
bool read_record(std::istream& in, std::string& sRecord);

}  // namespace record_reader

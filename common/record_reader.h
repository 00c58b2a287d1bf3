// Reading text files record by record. A line ends at LF, at CR LF (files
// made on Windows) or at a CR alone (files of old Macintosh programs and of
// some instrument loggers); the line end is no part of the record, so such
// files read exactly as files with plain LF line ends. A UTF-8 byte-order
// mark before the first record is dropped, and a record starting with
// Ctrl-Z (0x1A) ends the file. Every reader of outside text takes its lines
// from here, from a file opened as text_encoding::ifstream (which reads
// UTF-16 as UTF-8 and refuses text it cannot read).
#pragma once

#include <istream>
#include <string>

namespace record_reader {

// The next line of the stream without its line end (LF, CR LF or CR); false
// at the end of the stream (a last line without a line end is still
// returned). A record has no length limit but the memory's.
bool read_record(std::istream& in, std::string& sRecord);

}  // namespace record_reader

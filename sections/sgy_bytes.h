// Byte-level helpers shared by the SEG-Y writer, the trace-position import
// and the listing: big-endian fields, checked rounding, the header records
// to and from their file images.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "sections/sgy_file.h"
#include "sections/store_fwd.h"

namespace segy_file::detail {

// Halves away from zero; NaN and values outside the field give 0.
int32_t nint32(double v);
int16_t nint16(double v);
// The trace header's scalar for values that share it: -100 (centimetres)
// when all of them fit a 4-byte field so, else -10, else 1.
int32_t position_scalar(std::initializer_list<double> values);

void put_be(std::string& s, std::size_t pos, uint32_t v, int nbytes);
// Two's-complement big-endian integer of 1, 2 or 4 bytes.
int32_t get_be(const unsigned char* p, int nbytes);
float get_f32(const unsigned char* p);

// 0-based place in ITH of the trace-header element that starts at byte
// (1-based within the trace header).
int th_index(int byte);
// Header records to their file images and back.
std::string trace_header_image(sections::store& S);
void trace_header_from(sections::store& S, const unsigned char* p240);
std::string reel_header_image(sections::store& S);
void reel_header_from(sections::store& S, const unsigned char* p400);
// The field of the binary header that starts at byte b (3213..3599).
int16_t& i2rh_at(sections::store& S, int byte);

// Sets columns 5-80 of a text-header line, keeping columns 1-4 as they are.
void put_text(sections::store& S, int line, std::string_view text);
// Drops the cached column profiles (a changed model or log10 choice).
void forget_profiles(sections::store& S);
// The steps the last export widened (store parts).
cap_note& trace_cap(sections::store& S);   // the station increment between traces
cap_note& sample_cap(sections::store& S);  // the sample interval
// Reports a failed write of path through the error box.
void report_write_failure(const std::string& path, const std::string& reason);

}  // namespace segy_file::detail

// Reading other people's SEG-Y files: the trace positions for the export
// (segy_read_tracexy) and the listing of the headers and the first trace
// (segy_read0). Every count in such a file is untrusted: the sample size
// comes from the format code, extended text headers are skipped, at most the
// buffer's 2048 samples are kept, and nothing is read past the file's end.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/mod_data.h"
#include "sections/sgy_bytes.h"
#include "sections/sgy_file.h"
#include "sections/store.h"

namespace segy_file {

namespace {

using detail::get_be;

// The file as a byte stream with its size known, so that a count that runs
// past the end is seen before anything is read.
class sgy_input {
public:
    // The size is taken once by seeking to the end, and every later bounds check rests on it. A
    // failed tellg gives -1, which makes the open count as failed. errno is zeroed first so that
    // open_error cannot report a value left by an earlier call.
    bool open(const std::string& path) {
        errno = 0;
        in_.open(path, std::ios::binary);
        if (!in_) return false;
        in_.seekg(0, std::ios::end);
        size_ = static_cast<long long>(in_.tellg());
        rewind();
        return size_ >= 0;
    }
    // The error flags are cleared before the seek, because a stream in a failed state ignores
    // seekg. pos_ has to go back together with the stream or the bounds checks would be wrong.
    void rewind() {
        in_.clear();
        in_.seekg(0);
        pos_ = 0;
    }
    // A request that would pass the end is refused before any byte is consumed, and pos_ moves
    // only after a complete read.
    bool read(unsigned char* p, long long n) {
        if (n < 0 || pos_ + n > size_) return false;
        in_.read(reinterpret_cast<char*>(p), static_cast<std::streamsize>(n));
        if (!in_) return false;
        pos_ += n;
        return true;
    }
    // Seeking beyond the end of a file need not fail by itself, so the comparison with size_ is
    // what detects a truncated file here.
    bool skip(long long n) {
        if (n < 0 || pos_ + n > size_) return false;
        in_.seekg(static_cast<std::streamoff>(n), std::ios::cur);
        pos_ += n;
        return static_cast<bool>(in_);
    }
    bool fits(long long n) const { return n >= 0 && pos_ + n <= size_; }

private:
    std::ifstream in_;
    long long size_ = 0, pos_ = 0;
};

// Text and binary headers into SSEGYH, I4RH, I2RH; extended text headers
// skipped. False when the file ends inside them.
bool read_headers(sections::store& S, sgy_input& f) {
    unsigned char buf[3600];
    if (!f.read(buf, 3600)) return false;
    // Some writers put ASCII text in the text header.
    const bool bAscii = buf[0] == 'C';
    for (std::size_t i = 0; i < 40; ++i) {
        std::string l(reinterpret_cast<const char*>(buf + 80 * i), 80);
        if (!bAscii) {
            // Trailing 0x20 bytes are ASCII blanks, since the EBCDIC blank is 0x40. They are left
            // out of the conversion: a line of 60 EBCDIC bytes padded with 20 ASCII blanks has
            // only its first 60 bytes translated, and an entirely blank line stays as it is.
            const auto last = l.find_last_not_of(' ');
            std::string head = l.substr(0, last == std::string::npos ? 0 : last + 1);
            ebcdic_to_str(head);
            l.replace(0, head.size(), head);
        }
        S.segy_file.SSEGYH[i] = l;
    }
    detail::reel_header_from(S, buf + 3200);
    // The revision is compared as an unsigned 16-bit number, so a high top bit does not make it
    // negative. With 2 extended headers 6400 more bytes are skipped and the first trace header
    // starts at offset 10000; a zero or negative count skips nothing.
    const auto rev = static_cast<uint16_t>(detail::i2rh_at(S, 3501));
    const int32_t next = detail::i2rh_at(S, 3505);
    if (rev >= 0x0100 && next > 0) return f.skip(3200LL * next);
    return true;
}

int32_t format_code(sections::store& S) { return detail::i2rh_at(S, 3225); }

// Bytes per sample for the format code, 0 for a code we cannot read.
int bytes_per_sample(int32_t code) {
    // The callers must refuse a size of 0 before reading samples, because with 0 bytes per sample
    // any count would seem to fit in the file.
    switch (code) {
    case 1: case 2: case 4: case 5: return 4;
    case 3: return 2;
    case 8: return 1;
    default: return 0;
    }
}

// IBM floats have a sign bit, a 7-bit exponent of 16 biased by 64, and a 24-bit fraction. For
// 0x42640000 the exponent is 66 - 64 = 2 and the fraction 0.390625, giving 0.390625 * 256 = 100;
// 0xC2640000 gives -100.
float ibm_to_float(uint32_t u) {
    const double m = static_cast<double>(u & 0x00FFFFFFu) / 16777216.0;
    const int e = static_cast<int>((u >> 24) & 0x7F) - 64;
    const double v = m * std::pow(16.0, e);
    return static_cast<float>((u & 0x80000000u) ? -v : v);
}

float decode(const unsigned char* p, int32_t code) {
    switch (code) {
    case 1: return ibm_to_float(static_cast<uint32_t>(get_be(p, 4)));
    case 5: return detail::get_f32(p);
    case 2: case 4: return static_cast<float>(get_be(p, 4));
    case 3: return static_cast<float>(get_be(p, 2));
    default: return static_cast<float>(get_be(p, 1));
    }
}

// The count comes from each trace's own header, so traces of different lengths can follow one
// another. A negative count is left to the callers: the import stops there, the listing takes it
// as 0.
int32_t sample_count(sections::store& S) { return S.segy_file.ITH[static_cast<std::size_t>(detail::th_index(115))]; }

// The samples of the trace whose header was just read: the first 2048 into
// FTRACEDATA, the rest skipped. False when the file ends inside them.
bool read_samples(sections::store& S, sgy_input& f, int32_t ns, int32_t code) {
    const int bps = bytes_per_sample(code);
    // The whole trace must be present before anything is stored. With 3000 four-byte samples,
    // 12000 bytes must remain; 8192 are read and 3808 skipped, which leaves the stream at the next
    // trace header.
    if (!f.fits(static_cast<long long>(ns) * bps)) return false;
    const int32_t nkeep = std::min(ns, kMaxSamples);
    std::array<unsigned char, 4 * kMaxSamples> buf;
    if (!f.read(buf.data(), static_cast<long long>(nkeep) * bps)) return false;
    // Entries beyond nkeep are not touched and may still hold an earlier trace, so readers of
    // FTRACEDATA must stop at the trace's own count.
    for (std::size_t i = 0; i < static_cast<std::size_t>(nkeep); ++i)
        S.segy_file.FTRACEDATA[i] = decode(buf.data() + i * static_cast<std::size_t>(bps), code);
    return f.skip(static_cast<long long>(ns - nkeep) * bps);
}

// The five arrays of the imported table at n entries each.
void size_table(sections::store& S, int32_t n) {
    // assign also overwrites old entries, so nothing of an earlier import survives. FHSGY and
    // FSSGY stay zero until segy_project_tracexy fills them.
    for (auto* v : {&S.segy_file.FXSGY, &S.segy_file.FYSGY, &S.segy_file.FZSGY, &S.segy_file.FHSGY, &S.segy_file.FSSGY}) v->assign(static_cast<std::size_t>(n), 0.0f);
}

// The import and the listing share these buffers, so both begin by emptying them. The imported
// positions are not cleared here, which lets a listing be made without losing them.
void clear_buffers(sections::store& S) {
    for (auto& l : S.segy_file.SSEGYH) l.assign(80, ' ');
    S.segy_file.I4RH = {};
    S.segy_file.I2RH = {};
    S.segy_file.ITH = {};
    S.segy_file.FTRACEDATA.fill(0);
}

// errno is still that of the failed open only if this is called directly after it, with no other
// library call between.
void open_error(const std::string& first, const std::string& path) {
    log_file::sError[0] = first + std::to_string(errno) + " while opening";
    log_file::sError[1] = path;
    log_file::logerr(2);
}

// The scalar rule of the trace header: positive multiplies, negative divides;
// 0 counts as 1 (a zero factor would put every trace at the origin).
double scale_factor(int32_t scalar) {
    // A scalar of -100 gives 0.01 and one of 100 gives 100. The value is widened to double before
    // fabs, so even the most negative integer has a valid magnitude.
    if (scalar > 0) return scalar;
    if (scalar < 0) return 1.0 / std::fabs(static_cast<double>(scalar));
    return 1.0;
}

// Takes the 1-based byte number at which a header value starts and returns it from the trace
// header read last.
int32_t th(sections::store& S, int byte) { return S.segy_file.ITH[static_cast<std::size_t>(detail::th_index(byte))]; }

// A listing field: right-aligned, and full of "*" when the number does not fit.
std::string fit(const std::optional<std::string>& s, std::size_t w) {
    // A number that could not be formatted at all also becomes stars, so the listing's columns
    // stay aligned.
    return s && s->size() <= w ? *s : std::string(w, '*');
}
std::string i6(int32_t v) { return fit(fortran_format::write("(I6)", {v}), 6); }
std::string f12_3(float v) { return fit(fortran_format::write("(F12.3)", {v}), 12); }

}  // namespace

void segy_read_tracexy(sections::store& S, std::string_view path, int32_t& status) {
    status = 0;
    clear_buffers(S);
    S.segy_file.NSGY = 0;
    const std::string sPath(str_util::trim_right(path));
    sgy_input f;
    if (!f.open(sPath)) {
        open_error("SEGY_Read.ERROR=", sPath);
        size_table(S, 0);
        status = 1;
        return;
    }
    S.segy_file.SSGYINNAME = str_util::cut(sPath.substr(static_cast<std::size_t>(std::max(file_util::index_fname(sPath) - 1, 0))), 64);

    int32_t nCounted = 0;
    // Pass 1 only counts the traces so that the arrays can be sized; pass 2 fills them. Both walk
    // through the samples too, since the next header can be found only by getting past them.
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 1) {
            log_file::logtext(" ");
            log_file::logtext("Counting # traces in SEGY file");
            log_file::logtext(sPath);
        } else {
            log_file::logtext("Reading east,north coordinates for " + std::to_string(nCounted) + " traces");
        }
        f.rewind();
        S.segy_file.NSGY = 0;
        if (!read_headers(S, f)) break;
        const int32_t code = format_code(S);
        // Without a known sample size the length of a trace is unknown and no second header could
        // be located, so the import gives up with an empty table.
        if (bytes_per_sample(code) == 0) {
            log_file::sError[0] = "SEGY_Read_TraceXY.ERROR:";
            log_file::sError[1] = "Unsupported data sample format code " + std::to_string(code);
            log_file::logerr(2);
            S.segy_file.NSGY = 0;
            size_table(S, 0);
            return;
        }
        unsigned char h[240];
        // Pass 2 is limited to nCounted because the arrays have just that many entries. A
        // remainder shorter than 240 bytes ends either pass.
        while (S.segy_file.NSGY < (pass == 1 ? std::numeric_limits<int32_t>::max() : nCounted) && f.read(h, 240)) {
            detail::trace_header_from(S, h);
            const int32_t ns = sample_count(S);
            // A trace counts only once its samples are known to be complete, so a cut-off last
            // trace is left out by both passes.
            if (ns < 0 || !read_samples(S, f, ns, code)) break;
            ++S.segy_file.NSGY;
            if (pass == 1) continue;
            const auto n = static_cast<std::size_t>(S.segy_file.NSGY - 1);
            // Each position is the midpoint of source and receiver. With a scalar of -100,
            // eastings 50000000 and 50000400 give 0.01 * 100000400 / 2 = 500002. The sum is made
            // in double to avoid integer overflow, and the offset comes off before narrowing to
            // float, which holds only about seven digits.
            const double c = scale_factor(th(S, 71));
            const double e = scale_factor(th(S, 69));
            S.segy_file.FXSGY[n] = static_cast<float>(c * (static_cast<double>(th(S, 73)) + th(S, 81)) / 2.0 - S.mod_data.IXOFFSET);
            S.segy_file.FYSGY[n] = static_cast<float>(c * (static_cast<double>(th(S, 77)) + th(S, 85)) / 2.0 - S.mod_data.IYOFFSET);
            S.segy_file.FZSGY[n] = static_cast<float>(e * (static_cast<double>(th(S, 41)) + th(S, 45)) / 2.0);
        }
        if (pass == 2) break;
        nCounted = S.segy_file.NSGY;
        size_table(S, S.segy_file.NSGY);
        if (S.segy_file.NSGY == 0) break;
    }
    // Unreadable headers and a file without a complete trace both end here. status stays 0, so the
    // caller has to look at NSGY.
    if (S.segy_file.NSGY == 0) {
        log_file::sError[0] = "SEGY_Read.ERROR:";
        log_file::sError[1] = "No trace location data recovered from";
        log_file::sError[2] = sPath;
        log_file::logerr(3);
        size_table(S, 0);
        return;
    }
    log_file::logtext("Have read coordinates for " + std::to_string(S.segy_file.NSGY) + " traces from " +
                      std::string(str_util::trim_right(S.segy_file.SSGYINNAME)));
}

void segy_read0(sections::store& S, std::string_view path, int32_t& status) {
    status = 0;
    clear_buffers(S);
    const std::string sPath(str_util::trim_right(path));
    const std::string sLog = "segytest.log";
    std::string out = "\n " + sPath + "\n";
    // Each exit goes through here, so the log keeps whatever was listed before a failure. A write
    // failure sets status only if no earlier error has done so.
    auto finish = [&] {
        std::string sErr;
        if (file_rewrite::rewrite_file(sLog, out, sErr) != 0) {
            detail::report_write_failure(sLog, sErr);
            if (status == 0) status = 2;
        }
    };
    auto ends_early = [&] {
        log_file::sError[0] = "SEGY_Read0.ERROR:";
        log_file::sError[1] = "File ends inside its headers or first trace:";
        log_file::sError[2] = sPath;
        log_file::logerr(3);
        status = 2;
        finish();
    };
    sgy_input f;
    if (!f.open(sPath)) {
        open_error("ERROR=", sPath);
        status = 1;
        finish();
        return;
    }
    if (!read_headers(S, f)) return ends_early();
    for (int i = 1; i <= 40; ++i) {
        char num[8];
        std::snprintf(num, sizeof num, "%2d", i);
        out += " " + std::string(num) + "> " + S.segy_file.SSEGYH[static_cast<std::size_t>(i - 1)] + "\n";
    }
    out += "\n Byte      I,  iRH\n";
    for (int i = 1; i <= 3; ++i)
        out += i6(3201 + 4 * (i - 1)) + "," + i6(i) + "," + i6(S.segy_file.I4RH[static_cast<std::size_t>(i - 1)]) + "\n";
    // The entries are 2 bytes apart: entry 7 is at 3213 + 12 = 3225, the format code, and entry
    // 194 at 3599.
    for (int i = 1; i <= 194; ++i)
        out += i6(3213 + 2 * (i - 1)) + "," + i6(i) + "," + i6(S.segy_file.I2RH[static_cast<std::size_t>(i - 1)]) + "\n";

    unsigned char h[240];
    if (!f.read(h, 240)) return ends_early();
    detail::trace_header_from(S, h);
    out += "\n Offset    Block, I,  iTH\n";
    // k runs on through all 14 blocks because ITH holds them end to end, while i starts again in
    // each block.
    std::size_t k = 0;
    for (int b = 1; b <= 14; ++b) {
        const auto& blk = kTraceBlocks[static_cast<std::size_t>(b - 1)];
        for (int i = 1; i <= blk.count; ++i, ++k) {
            out += i6(blk.first + blk.width * (i - 1)) + "," + i6(b) + "," + i6(i) + ",";
            // Block 5 holds the source and receiver coordinates, which often need more than six
            // digits, so they are written at full length.
            out += b == 5 ? " " + std::to_string(S.segy_file.ITH[k]) : i6(S.segy_file.ITH[k]);
            out += "\n";
        }
    }
    const int32_t code = format_code(S);
    const int32_t ns = std::max(sample_count(S), 0);
    if (ns > 0 && bytes_per_sample(code) == 0) {
        log_file::sError[0] = "SEGY_Read0.ERROR:";
        log_file::sError[1] = "Unsupported data sample format code " + std::to_string(code);
        log_file::logerr(2);
        status = 2;
        return finish();
    }
    if (ns > 0 && !read_samples(S, f, ns, code)) return ends_early();
    out += "\n I,  Trace\n";
    for (int32_t i = 1; i <= std::min(ns, kMaxSamples); ++i)
        out += i6(i) + "," + f12_3(S.segy_file.FTRACEDATA[static_cast<std::size_t>(i - 1)]) + "\n";
    finish();
}

}  // namespace segy_file

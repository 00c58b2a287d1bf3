/*
 * Applies multiplexer keywords to the Orba record. The connection keywords MXTX and MXRX check the
 * priority here, store the text and have connections() decode box and channel numbers from it; the
 * remaining keywords go through the shared apply_text and apply_number helpers. A connection
 * record that gate refuses changes nothing and returns status 0.
 */
#include "metadata/orba_mdata.h"

#include <algorithm>

#include "common/limits.h"
#include "common/str_util.h"

namespace orba_mdata {

using namespace md_keyword;

namespace {

// Box and channel numbers of the two connections of one text. Positions
// follow the written form: marker, box digits, ":", two characters, at most
// two channel digits.
void connections(const record_call& c, std::string_view text, std::string_view side,
                 std::array<int32_t, 2>& box, std::array<int32_t, 2>& chn) {
    std::string t(text.substr(0, std::min<std::size_t>(32, text.size())));
    t.resize(32, ' ');
    const std::string low = str_util::str_downcase(t);
    const std::size_t len = str_util::len_trim(low);
    // 1-based text between positions a and b, empty when a > b.
    auto part = [&t](std::size_t a, std::size_t b) {
        // Callers bound b by the text length, so a start past the end gives empty text instead of
        // a substr out of range.
        return a > b || a < 1 ? std::string() : t.substr(a - 1, b - a + 1);
    };
    const std::string_view markers[2] = {"-b", "+b"};
    for (std::size_t m = 0; m < 2; ++m) {
        const auto f = low.find(markers[m]);
        const std::size_t p = f == std::string::npos ? 0 : f + 1;
        std::size_t q = 0;
        if (p + 2 <= 32) {
            const auto colon = low.find(':', p + 1);
            // q counts from the first box digit to the ":", both included. In "-b1:tx05 +b2:tx06"
            // the "-b" marker has p = 1 and q = 2, so the box is position 3 ("1") and the channel
            // positions 7 to 8 ("05").
            if (colon != std::string::npos) q = colon + 1 - (p + 2) + 1;
        }
        const std::string sbox = q > 1 ? part(p + 2, p + q) : std::string();
        const std::string schn = part(p + q + 4, std::min(p + q + 5, len));
        int32_t st = 0;
        const std::string who(markers[m]);
        str_util::fld_to_i4(c.iRecord, c.sRecord, sbox, who + " box", 0, box[m], st, c.say());
        str_util::fld_to_i4(c.iRecord, c.sRecord, schn, who + std::string(side), 0, chn[m], st, c.say());
    }
}

}  // namespace

void orba_md_initialize(Orba_MD& hOrba, bool bResetError) {
    // Pantero clears the error counters even when the caller asks to keep them.
    mdd_data::reset_record<Orba_MD, mdd_data::Orba_MD_counters>(hOrba, bResetError || pantero());
}

void orba_md_read(MD_READER_ARGS, Orba_MD& o, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    iErr = 0;
    if (c.is("MXTX")) {
        if (!gate(o.lMuxTx, iPriority)) return;
        o.lMuxTx = iPriority;
        o.sMuxTx = str_util::cut(c.field(1), 32);
        connections(c, c.field(1), " TX", o.IMUXTXBOX, o.IMUXTXCHN);
    } else if (c.is("MXRX")) {
        if (!gate(o.lMuxRx, iPriority)) return;
        o.lMuxRx = iPriority;
        // Fields beyond MXChn are dropped. Entries past NMuxRx keep what an earlier record left,
        // so users of these arrays must stop at NMuxRx.
        o.NMuxRx = std::min(NField, tem_limits::MXChn);
        for (int32_t k = 1; k <= o.NMuxRx; ++k) {
            const auto e = static_cast<std::size_t>(k - 1);
            o.SMUXRX[e] = str_util::cut(c.field(k), 32);
            std::array<int32_t, 2> box{}, chn{};
            connections(c, c.field(k), " RX", box, chn);
            o.IMUXRXBOX[e] = box;
            o.IMUXRXCHN[e] = chn;
        }
    } else if (c.is("MXSN")) {
        iErr = apply_text(c, o.sMuxSN, o.lMuxSN, 8);
    } else if (c.is("MXVER")) {
        iErr = apply_text(c, o.sMuxVer, o.lMuxVer, 8);
    } else if (c.is("MXBAT")) {
        // The lower bound is open: 0 volts is out of range.
        const number_key k{"", conv::r4, 1.0, true,
                           {.lo = 0, .hi = 20, .lo_open = true, .t1 = " <= 0 or > ",
                            .print_lo = false, .t2 = "", .unit = " volts", .f3 = form::f2}};
        iErr = apply_number(c, {head("Orba_MD_Read", false, 0), c.to}, k,
                            target{&o.fMuxBat, &o.lMuxBat, &o.NErrMuxBat});
    } else if (c.is("ORBAVER")) {
        iErr = apply_text(c, o.sOrbaVer, o.lOrbaVer, 8);
    } else {
        iErr = 3;
    }
}

}  // namespace orba_mdata

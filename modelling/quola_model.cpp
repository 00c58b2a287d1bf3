#include "modelling/quola_model.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "common/clock_util.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/namelist.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_text.h"

namespace quola_model {

using namespace m1d_data;

namespace {

using quola_text::file_name_part;
using quola_text::fmt;
using quola_text::report;
using quola_text::trimmed;

// General reals of the model file: four or five significant digits.
std::string gen(float v) { return fmt("(1P,G10.4E1)", v); }
std::string rxv(float v) { return fmt("(F10.1)", v); }

}  // namespace

void putquolamodel(std::string& sModFile, int32_t& status) {
    status = 0;
    log_file::logtext_reset();
    const clock_util::local_time t = clock_util::now();
    const std::string sDate = clock_util::ddmmyyyy(t);
    const std::string sTime = clock_util::hhmmss(t).substr(0, 5);
    HEADER[0] = "From QUOLA v" + trimmed(prg::current().sVersn) + "  Date:" + sDate + "  Time:" + sTime;

    sModFile = quola_text::base_name(sModFile) + ".in";
    log_file::logtext(" ");
    log_file::logtext("Saving model parameters in " + file_name_part(sModFile));

    std::string out;
    auto line = [&](const std::string& s) { out += trimmed(s) + "\n"; };
    auto squished = [&](const std::string& s) { out += str_util::str_squish(s) + "\n"; };
    line("&QUOLA");
    line("Project=" + namelist::quote(trimmed(PROJECT)) + ",Line=" + namelist::quote(trimmed(LINE)));
    for (int i = 0; i < MXHDR; ++i)
        if (i == 0 || !str_util::is_blank(HEADER[static_cast<std::size_t>(i)]))
            line("Header(" + std::to_string(i + 1) + ")=" + namelist::quote(trimmed(HEADER[static_cast<std::size_t>(i)])));
    line("LengthUnits=" + trimmed(LENGTHUNITS));
    line("NLayer=" + std::to_string(NLAYER));
    const int nl = std::clamp(NLAYER, 1, MXLAYER);
    for (int i = 1; i < nl; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string s = fmt("(I2)", i);
        squished("LayerRES(" + s + ")=" + gen(LAYERRES[k]) + ", LayerTHK(" + s + ")=" + gen(LAYERTHK[k]) +
                 ", LayerMUR(" + s + ")=" + gen(LAYERMUR[k]));
    }
    {
        const auto k = static_cast<std::size_t>(nl - 1);
        const std::string s = fmt("(I2)", nl);
        squished(" LayerRES(" + s + ")=" + gen(LAYERRES[k]) + ", LayerMUR(" + s + ")=" + gen(LAYERMUR[k]));
    }
    // The transmitter's identifier names the AMIRA loop file; it is kept.
    squished(" TxID=" + gen(TXID));
    squished(" TxRamp=" + gen(TXRAMP) + ", TxFreq=" + gen(TXFREQ));
    squished(" TxCX=" + gen(TXCX) + ", TxCY=" + gen(TXCY));
    squished(" TxDX=" + gen(TXDX) + ", TxDY=" + gen(TXDY));
    squished(" XAzm=" + fmt("(F8.1)", XAZM));
    squished(" NTimes=" + fmt("(I2)", NTIMES) + ", RxArea=" + gen(RXAREA));
    for (int i = 1; i <= std::clamp(NTIMES, 0, MXTW); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string s = fmt("(I2)", i);
        squished(" WTime(" + s + ")=" + gen(WTIME[k]) + ", WWidth(" + s + ")=" + gen(WWIDTH[k]) + ", TWBeg(" + s +
                 ")=" + gen(TWBEG[k]) + ", TWEnd(" + s + ")=" + gen(TWEND[k]));
    }
    squished(" NRx=" + fmt("(I3)", NRX));
    for (int i = 1; i <= std::clamp(NRX, 0, MXRX); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string s = fmt("(I3)", i);
        squished(" SRx(" + s + ")=" + rxv(SRX[k]) + ", XRx(" + s + ")=" + rxv(XRX[k]) + ", YRx(" + s + ")=" +
                 rxv(YRX[k]) + ", ZRx(" + s + ")=" + rxv(ZRX[k]));
    }
    line("/");

    std::string sError;
    const int32_t ierr = file_rewrite::rewrite_file(sModFile, out, sError);
    if (ierr != 0) {
        report({"Error writing file " + trimmed(sModFile), sError});
        status = ierr;
        return;
    }
    log_file::logtext("Model output complete.");
}

void getexistingmodel(std::string& sModFile, int32_t& status) {
    status = 0;
    log_file::sError[0].clear();
    log_file::sError[1].clear();
    kit::WSelectFile("QUOLA model|*.MOD;*.IN|", 10, sModFile, "Select Model-Parameter File");
    if (kit::WInfoDialog(4) == 0) {
        status = 1;
        return;
    }
    read_quola_model(sModFile, status);
}

void read_quola_model(const std::string& sModFile, int32_t& status) {
    status = 0;
    const std::string sName = file_name_part(sModFile);
    initmodel(status);
    kit::WindowClear();
    log_file::logtext(" ");
    log_file::logtext("Reading model parameters from");
    log_file::logtext(trimmed(sModFile));

    // What a run killed while putting its outputs in place left beside the
    // model is finished first: the folder is this run's.
    file_rewrite::tidy(trimmed(sModFile), log_file::shown);
    std::ifstream in(trimmed(sModFile), std::ios::binary);
    if (!in) {
        report({"Error opening file " + trimmed(sModFile)});
        status = 1;
        return;
    }
    using namelist::item;
    // How many resistivities the file lists, to tell a layer count that
    // leaves some of them out.
    int32_t NResListed = 0;
    const std::vector<item> items = {
        {"HEADER", &HEADER[0], MXHDR, 128},
        {"PROJECT", &PROJECT, 1, 128},
        {"LINE", &LINE, 1, 16},
        {"LENGTHUNITS", &LENGTHUNITS, 1, 2},
        {"TXID", &TXID},
        {"TXRAMP", &TXRAMP},
        {"TXFREQ", &TXFREQ},
        {"TXCX", &TXCX},
        {"TXCY", &TXCY},
        {"TXDX", &TXDX},
        {"TXDY", &TXDY},
        {"XAZM", &XAZM},
        {"NRX", &NRX},
        {"RXAREA", &RXAREA},
        {"SRX", SRX.data(), MXRX},
        {"XRX", XRX.data(), MXRX},
        {"YRX", YRX.data(), MXRX},
        {"ZRX", ZRX.data(), MXRX},
        {"NTIMES", &NTIMES},
        {"WTIME", WTIME.data(), MXTW},
        {"WWIDTH", WWIDTH.data(), MXTW},
        {"TWBEG", TWBEG.data(), MXTW},
        {"TWEND", TWEND.data(), MXTW},
        {"NLAYER", &NLAYER},
        {"LAYERRES", LAYERRES.data(), MXLAYER, 0, true, &NResListed},
        {"LAYERMUR", LAYERMUR.data(), MXLAYER},
        {"LAYERTHK", LAYERTHK.data(), MXLAYER},
    };
    const namelist::outcome r = namelist::read_group(in, "QUOLA", items);
    // A file without the group (empty, or no text at all) or one that ends
    // inside it is no model: taking the defaults for what it lacks would
    // compute and save a model the user never wrote.
    if (r.kind == namelist::fault::no_group) {
        report({"ERROR: " + trimmed(sModFile) + " is not a QUOLA model file:", "it holds no &QUOLA group."});
        status = 1;
        return;
    }
    if (r.kind == namelist::fault::end_of_file) {
        report({"ERROR: the &QUOLA group of " + trimmed(sModFile) + " is not closed by \"/\":",
                "the file ends inside it (cut short?)."});
        status = 1;
        return;
    }
    if (r.status != 0) {
        report({"Read ERROR on line:", str_util::cut(r.sLine, 128)});
        status = 1;
        return;
    }
    in.close();
    checkmodel(status);
    if (status == 0 && NResListed > NLAYER) {
        report({" WARNING: NLayer =" + fmt("(I4)", NLAYER) + ", but" + fmt("(I4)", NResListed) +
                    " layer resistivities are listed in " + sName + ";",
                " the model has the first" + fmt("(I4)", NLAYER) + (NLAYER == 1 ? " layer (a half-space)." : " layers.")});
    }
    log_file::logtext("Model parameters read from " + sName);
}

void derive_window_times(std::size_t k) {
    const float t = WTIME[k], w = WWIDTH[k];
    const float s = std::sqrt(4.0f * t * t + w * w);
    TWBEG[k] = std::max(1.0e-4f, (s - w) / 2.0f);
    TWEND[k] = (s + w) / 2.0f;
    WWIDTH[k] = TWEND[k] - TWBEG[k];
    WTIME[k] = std::sqrt(TWBEG[k] * TWEND[k]);
}

void checkmodel(int32_t& status) {
    status = 0;
    auto fail = [&](std::initializer_list<std::string> lines) {
        status = 1;
        report(lines);
    };
    // A comparison with a value that is not a number passes.
    auto outside = [](float v, float lo, float hi) { return v < lo || v > hi; };
    auto clamp = [](float& v, float lo, float hi) {
        if (v < lo) v = lo;
        if (v > hi) v = hi;
    };

    check_lunit(LENGTHUNITS);
    if (outside(TXCX, -1.0e9f, 1.0e9f)) {
        fail({" ERROR: Tx loop center easting must be between -10^9 and 10^9, not" + fmt("(ES12.3)", TXCX)});
        clamp(TXCX, -1.0e9f, 1.0e9f);
    }
    if (outside(TXCY, -1.0e9f, 1.0e9f)) {
        fail({" ERROR: Tx loop center northing must be between -10^9 and 10^9, not" + fmt("(ES12.3)", TXCY)});
        clamp(TXCY, -1.0e9f, 1.0e9f);
    }
    if (outside(TXDX, 1.0f, 1.0e6f)) {
        fail({" ERROR: Tx loop X width must be between 1 and 10^6, not" + fmt("(ES12.3)", TXDX)});
        clamp(TXDX, 1.0f, 1.0e6f);
    }
    if (outside(TXDY, 1.0f, 1.0e6f)) {
        fail({" ERROR: Tx loop Y width must be between 1 and 10^6, not" + fmt("(ES12.3)", TXDY)});
        clamp(TXDY, 1.0f, 1.0e6f);
    }
    if (outside(XAZM, -360.0f, 360.0f)) {
        fail({" ERROR: X azimuth be between -360 and 360, not" + fmt("(ES12.3)", XAZM), "XAzm with be set to 90"});
        XAZM = 90.0f;
    }
    TXRAMP = std::fabs(TXRAMP);
    clamp(TXRAMP, 1.0e-4f, 1.0e4f);
    TXFREQ = std::fabs(TXFREQ);
    clamp(TXFREQ, 1.0e-4f, 1.0e4f);
    clamp(RXAREA, 1.0f, 1.0e8f);
    // The identifier is written as an integer and names the AMIRA loop file.
    clamp(TXID, -9.9e9f, 9.9e9f);
    if (NRX < 1 || NRX > MXRX) {
        fail({" ERROR: NRx must be between 1 and" + fmt("(I4)", MXRX) + " not" + fmt("(I4)", NRX)});
        NRX = std::clamp(NRX, 1, MXRX);
    }
    for (int k = 1; k <= NRX; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const std::string sk = fmt("(I3)", k);
        if (outside(SRX[i], -9.9e9f, 9.9e9f)) fail({" ERROR: Rx " + sk + " station number is offscale."});
        if (outside(XRX[i], -9.9e9f, 9.9e9f))
            fail({" ERROR: Rx " + sk + " easting =" + fmt("(ES14.4)", XRX[i]) + " is offscale."});
        if (outside(YRX[i], -9.9e9f, 9.9e9f))
            fail({" ERROR: Rx " + sk + " northing =" + fmt("(ES14.4)", YRX[i]) + " is offscale."});
        if (outside(ZRX[i], -9.9e9f, 9.9e9f)) fail({" ERROR: Rx " + sk + " elevation is offscale."});
    }
    if (NTIMES < 1 || NTIMES > MXTW) {
        fail({" ERROR: NTimes must be between 1 and" + fmt("(I4)", MXTW) + " not" + fmt("(I4)", NTIMES)});
        NTIMES = std::clamp(NTIMES, 1, MXTW);
    }
    for (int j = 1; j <= NTIMES; ++j) {
        const auto i = static_cast<std::size_t>(j - 1);
        float& tb = TWBEG[i];
        float& te = TWEND[i];
        float& tc = WTIME[i];
        float& tw = WWIDTH[i];
        if (tb > 1.0e-6f && te >= tb) {
            tc = std::sqrt(tb * te);
            tw = te - tb;
        }
        if (!(tc > 1.0e-4f && tc < 1.0e4f) && !std::isnan(tc))
            fail({" ERROR: Window time" + fmt("(I4)", j) + " must be between 1.0E-4 and 1.0E4 msec,",
                  " not" + fmt("(ES12.4)", tc)});
        if (tw < 0.0f || tw / 2.0f >= tc)
            fail({" ERROR: Window width" + fmt("(I4)", j) + " must be between 0.0 and" + fmt("(1P,G12.4)", 2.0f * tc),
                  " not" + fmt("(1P,G12.4)", tw)});
        tw = std::max(0.0f, std::min(tw, 1.9f * tc));
        if (tb <= 0.0f || te < tb) derive_window_times(i);
    }
    // A count outside 1..32 is no model (0 would compute a half-space the
    // file does not describe).
    if (NLAYER < 1 || NLAYER > MXLAYER) {
        fail({" ERROR: NLayer must be between 1 and" + fmt("(I4)", MXLAYER) + " not" + fmt("(I4)", NLAYER)});
        NLAYER = std::clamp(NLAYER, 1, MXLAYER);
    }
    for (int l = 1; l < NLAYER; ++l) {
        float& v = LAYERTHK[static_cast<std::size_t>(l - 1)];
        v = std::fabs(v);
        if (v == 0.0f) fail({" ERROR: Layer " + fmt("(I0)", l) + " thickness <= 0"});
    }
    for (int l = 1; l <= NLAYER; ++l) {
        const auto i = static_cast<std::size_t>(l - 1);
        if (LAYERRES[i] <= 0.0f)
            fail({" ERROR: Layer " + fmt("(I0)", l) + " resistivity =" + fmt("(ES10.3E1)", LAYERRES[i]) + " <= 0"});
        if (LAYERMUR[i] <= 0.1f)
            fail({" ERROR: Layer " + fmt("(I0)", l) + " relative permeability =" + fmt("(ES10.3E1)", LAYERMUR[i]) +
                  " <= 0.1"});
    }
    float zmin = 1.0e32f;
    for (int k = 0; k < NRX; ++k) zmin = std::min(zmin, std::fabs(ZRX[static_cast<std::size_t>(k)]));
    if (std::fabs(LAYERMUR[0] - 1.0f) > 0.01f && zmin < 0.05f) {
        fail({" WARNING: Layer 1 relative permeability must = 1.0, not" + fmt("(ES10.3E1)", LAYERMUR[0]),
              "When |ZRx|<0.05, it will be reset to 1.0."});
        LAYERMUR[0] = 1.0f;
    }
}

}  // namespace quola_model

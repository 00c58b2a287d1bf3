// The module's whole state taken and put back, for a read that fails.
#include "inversion_files/ivx_data.h"

#include <tuple>

namespace ivx_data {

namespace {

// Every variable of the module that a read of the control or model file
// may change: the records and their sizes, the namelist values, what the
// last read noted of its file.
auto everything() {
    return std::tie(cf.hTrn, cf.MTrn, cf.NTrn, cf.MTW, cf.MLayer, cf.fTWRatio, cf.ProgramVersion, cf.JobName, cf.JobArea, cf.JobFor, cf.JobBy,
                    cf.JobNumber, cf.JobDate, cf.LineName, cf.LineNumber, cf.LineAzimuth, cf.Header, cf.Project, cf.Line, cf.Client, cf.SurveyType,
                    cf.LengthUnits, cf.StnScale, cf.TemUnits, cf.TxStn, cf.NTxTurn, cf.XTxLength, cf.YTxLength, cf.XTxCenter, cf.YTxCenter,
                    cf.TxAzimuth, cf.TxRamp, cf.TxFreq, cf.RepRate, cf.NTxWF, cf.TxWFT0, cf.TxWFT, cf.TxWFI, cf.RxArea, cf.XRxOffset, cf.YRxOffset,
                    cf.ErrorFloor, cf.DataCutoff, cf.dpWeight, cf.dxWeight, cf.dzWeight, cf.dzzWeight, cf.NIteration, cf.NumStn, cf.NumTW,
                    cf.NumLayer, cf.Res0Layer, cf.Res0Error, cf.Thk0Layer, cf.Thk0Error, cf.iSurveyType, cf.iLengthUnit, cf.iTemUnit,
                    cf.sReadLosses, cf.sReadFile, cf.sLimited);
}

template <class... T>
std::tuple<T...> copy_of(const std::tuple<T&...>& refs) {
    return refs;
}

}  // namespace

struct held_state::values {
    decltype(copy_of(everything())) v = copy_of(everything());
};

held_state::held_state() : v_(std::make_unique<values>()) {}
held_state::~held_state() = default;

void held_state::put_back() const { everything() = v_->v; }

}  // namespace ivx_data

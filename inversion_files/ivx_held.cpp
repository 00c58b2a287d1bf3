// The module's whole state taken and put back, for a read that fails.
#include "inversion_files/ivx_data.h"

#include <tuple>

namespace ivx_data {

namespace {

// Every variable of the module that a read of the control or model file
// may change: the records and their sizes, the namelist values, what the
// last read noted of its file.
auto everything() {
    return std::tie(hTrn, MTrn, NTrn, MTW, MLayer, fTWRatio, ProgramVersion, JobName, JobArea, JobFor, JobBy,
                    JobNumber, JobDate, LineName, LineNumber, LineAzimuth, Header, Project, Line, Client, SurveyType,
                    LengthUnits, StnScale, TemUnits, TxStn, NTxTurn, XTxLength, YTxLength, XTxCenter, YTxCenter,
                    TxAzimuth, TxRamp, TxFreq, RepRate, NTxWF, TxWFT0, TxWFT, TxWFI, RxArea, XRxOffset, YRxOffset,
                    ErrorFloor, DataCutoff, dpWeight, dxWeight, dzWeight, dzzWeight, NIteration, NumStn, NumTW,
                    NumLayer, Res0Layer, Res0Error, Thk0Layer, Thk0Error, iSurveyType, iLengthUnit, iTemUnit,
                    sReadLosses, sReadFile, sLimited);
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

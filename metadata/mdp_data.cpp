#include "metadata/mdp_data.h"

namespace mdp_data {

mdd_data::Job_MD MdJob;
mdd_data::Survey_MD MdSurvey;
mdd_data::Unit_MD MdUnit;
mdd_data::Line_MD MdLine;
mdd_data::Stn_MD MdStn;
mdd_data::Tx_MD MdTx;
mdd_data::Rx_MD MdRx;

void reset() {
    MdJob = {};
    MdSurvey = {};
    MdUnit = {};
    MdLine = {};
    MdStn = {};
    MdTx = {};
    MdRx = {};
}

}  // namespace mdp_data

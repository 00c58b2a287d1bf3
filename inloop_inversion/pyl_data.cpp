#include "inloop_inversion/pyl_data.h"

namespace inloop_inversion::pyl_data {

station st;

}  // namespace inloop_inversion::pyl_data

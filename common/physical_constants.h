// Physical constants, held here once for every program.
#pragma once

namespace physical_constants {

// Magnetic permeability of free space, H/m: 4 pi 1.0E-7.
inline constexpr double DMU0 = 1.2566370614359173E-6;
// The same as the programs work it out in 4-byte reals, 4.0E-7 times pi,
// one step of the 4-byte reals above the one nearest to DMU0.
inline constexpr float FMU0 = 1.2566371E-6f;
// The value the 1-D modelling program's frequency-domain half-space forms
// take, 1.256637E-6: the 4-byte real nearest to DMU0.
inline constexpr float FMU0_FD = 1.256637E-6f;

}  // namespace physical_constants

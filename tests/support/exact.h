// Complex values in double precision, in which tests work out what to expect.
#pragma once

#include <complex>

#include "dsp/complex.h"

namespace tav::test {

using Exact = std::complex<double>;

inline Exact exact(vmr_complex x) { return {x.re, x.im}; }

}  // namespace tav::test

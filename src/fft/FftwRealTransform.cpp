#include "FftwRealTransform.h"

#include <cassert>
#include <fftw3.h>

namespace zrv {

FftwRealTransform::FftwRealTransform(std::size_t size)
    : size_(size), input_(fftw_alloc_real(size)), output_(fftw_alloc_complex(size / 2 + 1)),
      plan_(nullptr) {
    assert(input_ && output_);
    // FFTW_ESTIMATE leaves the buffers alone and plans in microseconds.
    plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(size), input_,
                                 static_cast<fftw_complex*>(output_), FFTW_ESTIMATE);
    assert(plan_);
    for (double& x : input())
        x = 0.0;
}

FftwRealTransform::~FftwRealTransform() {
    fftw_destroy_plan(static_cast<fftw_plan>(plan_));
    fftw_free(output_);
    fftw_free(input_);
}

void FftwRealTransform::execute() {
    fftw_execute(static_cast<fftw_plan>(plan_));
}

std::span<const std::complex<double>> FftwRealTransform::output() const {
    // fftw_complex is layout-compatible with std::complex<double>.
    return {reinterpret_cast<const std::complex<double>*>(output_), size_ / 2 + 1};
}

} // namespace zrv

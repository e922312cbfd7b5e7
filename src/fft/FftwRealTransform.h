#pragma once

#include <complex>
#include <cstddef>
#include <span>

namespace zrv {

// One planned real-to-complex FFT of a fixed size with its own aligned buffers.
// Planning is not thread-safe in FFTW, so make these on one thread.
class FftwRealTransform {
public:
    explicit FftwRealTransform(std::size_t size);
    ~FftwRealTransform();
    FftwRealTransform(const FftwRealTransform&) = delete;
    FftwRealTransform& operator=(const FftwRealTransform&) = delete;

    std::size_t size() const { return size_; }
    // Write the time-domain samples here, then call execute().
    std::span<double> input() { return {input_, size_}; }
    void execute();
    // size / 2 + 1 bins.
    std::span<const std::complex<double>> output() const;

private:
    std::size_t size_;
    double* input_;
    void* output_; // fftw_complex[size / 2 + 1]
    void* plan_;
};

} // namespace zrv

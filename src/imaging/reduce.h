// Which kernel the colour reduction runs on. Every kernel gives the same result bit for bit; the
// choice only exists so that tests can run the portable one on a processor that has the faster.
#pragma once

enum class ReductionKernel {
    Auto,     // the fastest the processor supports
    Portable, // SSE2 only, one row's pixel at a time
};

void SetReductionKernel(ReductionKernel kernel);

// Which kernel the colour reduction runs on, and where it writes. Every kernel gives the same
// result bit for bit, in place or not; the choices only exist so that tests can run the portable
// kernel on a processor that has the faster, and compare both ways of writing.
#pragma once

enum class ReductionKernel {
    Auto,     // the fastest the processor supports
    Portable, // SSE2 only, one row's pixel at a time
};

void SetReductionKernel(ReductionKernel kernel);

// true (the default): the reduced rows replace the picture's in its own memory; false: they go to
// new memory, which the benchmark measures against.
void SetReductionInPlace(bool bInPlace);

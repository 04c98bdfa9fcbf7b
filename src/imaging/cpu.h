// What the processor offers beyond the x86-64 baseline, asked once.
#pragma once

inline bool HaveAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

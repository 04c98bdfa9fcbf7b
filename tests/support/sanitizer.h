// Whether the tests run in a build with a sanitizer (scripts/sanitize). Its allocator reserves
// terabytes of address space for its shadow memory and keeps freed blocks back, so a test that
// limits the process's memory would measure the sanitizer, not the program: such tests skip
// themselves there, saying why.
#pragma once

namespace tilmaktest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

inline constexpr char kSanitizerMemoryLimitSkip[] =
    "a sanitizer's allocator and shadow memory cannot live under a limit on the process's memory";

} // namespace tilmaktest

// Skips a test that limits the process's memory when a sanitizer is built in.
#define TILMAK_SKIP_MEMORY_LIMIT_UNDER_SANITIZER()                                                                     \
    do {                                                                                                               \
        if (tilmaktest::kUnderSanitizer)                                                                               \
            GTEST_SKIP() << tilmaktest::kSanitizerMemoryLimitSkip;                                                     \
    } while (false)

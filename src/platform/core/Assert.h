#pragma once
// Asserts for programmer mistakes: a condition and a sentence for the developer. On in Debug and
// RelWithDebInfo; tests install a handler that fails the test instead of aborting.

namespace platform {

using AssertHandler = void (*)(const char* condition, const char* message, const char* file, int line);

/// Replaces the handler called when an assert fails and returns the one it replaced; nullptr restores the
/// default (print and abort).
AssertHandler SetAssertHandler(AssertHandler handler);
/// Reports a failed assert through the current handler.
void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace platform

#if defined(FP_ASSERTS)
#define FP_ASSERT(cond, message)                                                                             \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::platform::AssertFailed(#cond, message, __FILE__, __LINE__);                                    \
    } while (false)
#else
#define FP_ASSERT(cond, message)                                                                             \
    do {                                                                                                     \
        (void)sizeof(cond);                                                                                  \
    } while (false)
#endif

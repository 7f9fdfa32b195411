/*
 * The RFC library layer's own interface between its parts: not for the bridge, which sees only
 * rfc32.h. Its tests use it to give a thread the last error a failing call would leave, and to
 * play a partner that speaks fewer features.
 */
#ifndef RFC32_INTERNAL_H
#define RFC32_INTERNAL_H

#include "rfc32.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Records the calling thread's last error. Texts are cut to their fields (32 and 512
   characters); NULL stands for an empty text. */
RFC32_API void rfc32SetLastError(int group, const char *key, const char *message);

/* The feature words this process tells its partners in the hellos that follow, separated by
   blanks (by default every feature it speaks); tests tell fewer to play an older partner. */
RFC32_API void rfc32SetFeatures(const char *words);

#ifdef __cplusplus
}
#endif

#endif /* RFC32_INTERNAL_H */

/* A list whose selectors follow their places (IN_ORDER defined) or skip one:
 * the first must compile, the second must not. */
#include "orvanne/tables.h"

#ifdef IN_ORDER
#define SAMPLE_SECOND 2
#else
#define SAMPLE_SECOND 3
#endif

#define SAMPLE_ENTRIES(X, T)                                \
    X(T, 1, SampleFirst, ORVANNE_MAY_RAISE, void, (void)) \
    X(T, SAMPLE_SECOND, SampleSecond, ORVANNE_NEVER_RAISES, int32_t, (OrvanneAtom))
ORVANNE_CHECK_ORDER(SamplePlace_, SAMPLE_ENTRIES)

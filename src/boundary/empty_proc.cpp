#include "boundary/empty_proc.h"

namespace lumiver {

void ORVANNE_CALL EmptyProc() {}

}  // namespace lumiver

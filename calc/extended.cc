/*
 * Throws each fault unattributed; attributeFaults fills in the operation on the way out.
 */
#include "calc/extended.h"

namespace zepra {

void raiseArithmeticFault(FaultKind kind) {
  throw ArithmeticFault{kind, FaultOperation::Unattributed};
}

}  // namespace zepra

/*
 * Holds one generator, made on the first call, for all callers.
 */
#include "game/random.h"

namespace Brixel {

Random& gameRandom() {
  static Random source;
  return source;
}

}  // namespace Brixel

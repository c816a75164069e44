/*
 * Keeps one process-wide block, all zero until the build call sets its fifth flag.
 */
#include "engine/render/debug_settings.h"

namespace Oz3 {
namespace {
DebugSettingsBlock gBlock;
}  // namespace

void BuildDebugSettingsBlock() { gBlock = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}; }

const DebugSettingsBlock& GetDebugSettingsBlock() { return gBlock; }

}  // namespace Oz3

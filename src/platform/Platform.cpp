/*
 * Keeps one process-wide Platform; SetPlatform replaces it by assignment.
 */
#include "platform/Platform.h"

namespace oxm {
namespace {
Platform g_platform;
}
Platform& Sys() { return g_platform; }
void SetPlatform(const Platform& p) { g_platform = p; }
}  // namespace oxm

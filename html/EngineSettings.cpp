/*
 * Holds the one installed settings pointer, which the two functions set and read.
 */
#include "html/EngineSettings.h"

namespace {
CEngineSettings* g_pSettings = nullptr;
}  // namespace

void SetEngineSettings(CEngineSettings* pSettings) { g_pSettings = pSettings; }

CEngineSettings* GetEngineSettings() { return g_pSettings; }

/*
 * Checks the path and kind, then launches the first of three command-line players that starts,
 * passing the path as its only argument.
 */
#include "platform/sound/Sound.h"

#include <vector>

#include "platform/core/Launch.h"
#include "platform/core/String.h"

BOOL PlaySoundFile(HWND /*hWnd*/, LPCTSTR pszPath, int nKind) {
  if (!pszPath || !*pszPath) return FALSE;
  // Only kinds 0 and 2 have players; any other kind fails before any launch is tried.
  if (nKind != 0 && nKind != 2) {
    TRACE("No player for sounds of kind %d\n", nKind);
    return FALSE;
  }
  // A name that starts with '-' would be read as an option.
  CString path = pszPath[0] == '-' ? CString("./") + pszPath : CString(pszPath);
  static const char* const kPlayers[] = {"pw-play", "paplay", "aplay"};
  for (const char* player : kPlayers) {
    if (AfxLaunchProgram(player, {path}, nullptr)) return TRUE;
  }
  TRACE("No sound player is installed to play %s\n", pszPath);
  return FALSE;
}

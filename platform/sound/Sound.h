#pragma once
// The sound library's one call, standing in for the outside sound library:
// it hands the file to a sound player installed on the system (PipeWire's
// pw-play, PulseAudio's paplay or ALSA's aplay, tried in that order), started
// with an argument vector and left to play on its own.
//
// Kinds: 0 WAV and 2 AU are played; 1 MIDI, 3 VOC and 5 are not (no player
// of these is looked for). The window is the caller's main window; the
// stand-in sends it nothing.

#include "platform/core/WinTypes.h"

// TRUE once a player is playing the file. FALSE when the kind is not played
// or no player is installed or can start (reported in the trace only: the
// callers ignore the result).
BOOL PlaySoundFile(HWND hWnd, LPCTSTR pszPath, int nKind);

#pragma once
// The kinds of local files that the file opener tells apart (the opener's
// getFileKind and openFile services, shell/Services.h). The picture kinds are
// also the kind codes the image decoders and the graphic viewer take.

#include "platform/core/String.h"

enum : int {
  FILEKIND_NONE = -1,
  FILEKIND_WAV = 0,
  FILEKIND_MIDI = 1,
  FILEKIND_AU = 2,
  FILEKIND_VOC = 3,
  FILEKIND_AIFF = 4,
  FILEKIND_TEXT = '0',  // 48
  FILEKIND_BMP = 'b',   // 98
  FILEKIND_GIF = 'g',   // 103
  FILEKIND_HTML = 'h',  // 104
  FILEKIND_JPEG = 'j',  // 106
  FILEKIND_XBM = 'x',   // 120
  // Opened by an outside program: the command comes with the kind.
  FILEKIND_HELPER = 999,
};

// What a caller tells the user when the file opener knows no kind for the
// file at strPath: "Cannot determine file type." (IDS_CANNOT_DETERMINE_FILE_TYPE,
// the string id the box carries) and why: no program on this computer opens
// files of its extension, and which pictures the viewer shows, so the user
// knows to save the file and open it elsewhere.
void ShowUnknownFileKind(const CString& strPath);

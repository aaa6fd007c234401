#pragma once
// The document and page calls of a printer device context (Print.h makes
// one; Print.cpp carries them out).

#include "platform/gdi/GdiTypes.h"

// Results are > 0 on success, SP_ERROR (or another SP_ code) on failure.
int StartDoc(HDC hdc, const DOCINFO* lpdi);
int StartPage(HDC hdc);
// Also calls the abort procedure; SP_APPABORT when it returns FALSE.
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
// Drops the document; a partly written file is removed.
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

#pragma once
// Inside the UI layer only: text crossing into Qt for dialogs, controls and
// message boxes.

#include <QString>

#include "platform/core/String.h"

// Bytes that are valid UTF-8 are read as UTF-8, other bytes as Windows-1252.
QString AfxTextToQt(const char* psz, int nLength = -1);
inline QString AfxTextToQt(const CString& s) { return AfxTextToQt(s.c_str(), s.GetLength()); }
// Text from Qt goes back as UTF-8.
CString AfxTextFromQt(const QString& s);

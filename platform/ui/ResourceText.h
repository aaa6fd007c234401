#pragma once
// Inside the UI layer only: reading the text resources (menus, accelerator
// tables, toolbar lists) compiled in from resources/.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/core/WinTypes.h"

// The bytes of :/<folder>/<id or name><suffix>; FALSE when it is missing.
bool AfxReadResource(const char* folder, LPCSTR lpszName, const char* suffix, QByteArray* out);

// The picture in a resource's bytes, read as the format its suffix names
// ("bmp", "png"). Only bytes that are not of that format are guessed at,
// which asks every image plugin.
bool AfxImageFromResource(const QByteArray& bytes, const char* format, QImage* out);

// One logical line of a resource file, split into tokens: quoted strings
// (with C escapes, quotes removed, "\"" kept), words and numbers. Commas
// separate tokens and are dropped. Comments start with '#' or "//".
struct CResourceLine {
  int nLine = 0;
  QList<QByteArray> tokens;
  QList<bool> quoted;
};
QList<CResourceLine> AfxTokenizeResource(const QByteArray& text);

// A number token (decimal or 0x hex); FALSE when it is not one.
bool AfxResourceNumber(const QByteArray& token, UINT* pValue);

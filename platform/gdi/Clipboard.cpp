/*
 * Maps the text-only clipboard calls onto Qt's application clipboard, with an open flag that lets
 * one opener in at a time. Text crosses as NUL-terminated bytes in global memory blocks, and line
 * ends are turned between CR LF and LF at this boundary. Every block passed in or handed out is
 * kept in g_blocks, and all of them are freed together by EmptyClipboard or CloseClipboard.
 */
#include "platform/gdi/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

#include "platform/gdi/GdiPrivate.h"

namespace {

bool g_open = false;
// Blocks handed out or given to the clipboard; freed when it is emptied or
// closed.
std::vector<HGLOBAL> g_blocks;

QClipboard* Board() {
  // Without a QGuiApplication there is no clipboard; OpenClipboard then fails, so the calls that
  // need it open can use Board() unchecked.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                      : nullptr;
}

void FreeBlocks() {
  for (HGLOBAL h : g_blocks) GlobalFree(h);
  g_blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND) {
  if (g_open || !Board()) return FALSE;
  g_open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  FreeBlocks();
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_open) return FALSE;
  FreeBlocks();
  Board()->clear();
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  if (!g_open || !hMem || (uFormat != CF_TEXT && uFormat != CF_OEMTEXT)) return nullptr;
  const char* p = static_cast<const char*>(GlobalLock(hMem));
  if (!p) return nullptr;
  // Only the bytes before the NUL (or the block's end) count.
  const size_t size = GlobalSize(hMem);
  // strnlen stops at the block's size, so a block with no NUL is read only to its end.
  const size_t len = strnlen(p, size);
  QString text = gdi::ToQString(p, int(len));
  GlobalUnlock(hMem);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  Board()->setText(text);
  g_blocks.push_back(hMem);
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
  if (!g_open || (uFormat != CF_TEXT && uFormat != CF_OEMTEXT)) return nullptr;
  const QMimeData* data = Board()->mimeData();
  if (!data || !data->hasText()) return nullptr;
  QString text = data->text();
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Folding CR LF to LF first keeps existing CR LF from becoming CR CR LF: "a\r\nb\n" becomes
  // "a\nb\n" and then "a\r\nb\r\n".
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  const std::string bytes = gdi::FromQString(text);
  // One byte more than the text, for the NUL copied from c_str().
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (!h) return nullptr;
  char* p = static_cast<char*>(GlobalLock(h));
  std::memcpy(p, bytes.c_str(), bytes.size() + 1);
  GlobalUnlock(h);
  g_blocks.push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  QClipboard* board = Board();
  if (!board || (format != CF_TEXT && format != CF_OEMTEXT)) return FALSE;
  const QMimeData* data = board->mimeData();
  return data && data->hasText();
}

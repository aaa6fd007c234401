/*
 * Creates the Telnet window's document, titled from a string resource; serializing reads and
 * writes nothing.
 */
#include "telnet/TelnetDoc.h"

#include "platform/core/StringTable.h"
#include "telnet/TelnetStrings.h"

IMPLEMENT_DYNCREATE(CTelnetDoc, CDocument)

BOOL CTelnetDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle(AfxLoadString(IDS_TELNET_TITLE));
  return TRUE;
}

void CTelnetDoc::Serialize(CArchive&) {}

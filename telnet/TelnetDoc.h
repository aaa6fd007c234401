#pragma once
// CTelnetDoc: the document of a Telnet window. It holds nothing: the screen
// lives in the view's terminal engine and the connection in the frame. A new
// document is titled "Telnet"; it is never saved.

#include "platform/core/Archive.h"
#include "platform/ui/Doc.h"

class CTelnetDoc : public CDocument {
  DECLARE_DYNCREATE(CTelnetDoc)

 public:
  BOOL OnNewDocument() override;
  void Serialize(CArchive& ar) override;
};

#pragma once
// CPostNewsDoc: the document of a post window. It holds nothing of its own
// but where the posting's files go (the outbox folder) and whether the
// signature is added; the framework never offers to save it.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"

class CPostNewsDoc : public CDocument {
  DECLARE_DYNCREATE(CPostNewsDoc)

 public:
  // Titles the window "Post article." and makes NEWS and NEWS/OUTBOX in the
  // data directory; FALSE after "Cannot create the Outbox folder." when
  // they cannot be made.
  BOOL OnNewDocument() override;
  // A posting is never saved as a document.
  BOOL SaveModified() override;
  void OnCloseDocument() override;

  CString m_strOutboxFolder;
  // Set by the opener from the news settings: the signature file is added
  // to the body.
  int m_bIncludeSignature = 0;
};

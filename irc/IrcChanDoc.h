#pragma once
// CIrcChanDoc: the document of one channel or private-conversation window
// (template 263). It holds no text of its own: the messages live in the
// window's panes and the session in the session document. It links a new
// window into the session's window slot, and tells the session when the
// window closes, which then parts the channel or ends the conversation.
//
// The session document cannot pass arguments through the framework's call
// that opens a document, so it leaves them in IrcWindowBeingOpened() just
// before; the channel frame reads the kind from there while it builds its
// panes, and the document takes slot, name and title while the framework
// creates it.

#include "platform/core/String.h"
#include "platform/ui/Doc.h"

class CIRCDoc;
class CIrcChanWnd;
class CIrcMainWnd;

// How a new window comes up: active with the keyboard (the user asked for
// it), or beside the window the user is typing in, which keeps the keyboard
// (the server's traffic opened it).
enum class IrcOpening { Activated, Quietly };

// The window that the session document is opening.
struct CIrcWindowToOpen {
  int nSlot = 0;
  CString strName;   // the channel, or the nick of the conversation
  CString strTitle;  // the window's title
  int nKind = 0;     // IRC_WINDOW_QUERY or IRC_WINDOW_CHANNEL
  CIRCDoc* pSession = nullptr;
  IrcOpening eOpening = IrcOpening::Activated;
};

// Null while no window is being opened.
CIrcWindowToOpen* IrcWindowBeingOpened();
// The session document sets it for the duration of the opening.
void SetIrcWindowBeingOpened(CIrcWindowToOpen* pWindow);

class CIrcChanDoc : public CDocument {
  DECLARE_DYNCREATE(CIrcChanDoc)

 public:
  CIrcChanDoc();
  ~CIrcChanDoc() override;

  // Takes the window being opened into its slot; FALSE (and no window linked)
  // when none is being opened.
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL SaveModified() override;
  // Tells the session document, then closes.
  void OnCloseDocument() override;
  void DeleteContents() override;

  CIRCDoc* GetSessionDoc() const { return m_pSessionDoc; }
  int GetWindowSlot() const { return m_nWindowSlot; }
  const CString& GetName() const { return m_strName; }
  // The session goes before the window (the program ends).
  void ForgetSession() { m_pSessionDoc = nullptr; }

 private:
  CIRCDoc* m_pSessionDoc = nullptr;
  WORD m_nWindowSlot = 0;
  CString m_strName;
  CString m_strTitle;
  CIrcMainWnd* m_pServerFrame = nullptr;
  CIrcChanWnd* m_pOwnFrame = nullptr;
};

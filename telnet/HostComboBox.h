#pragma once
// CHostComboBox: the host field of the Telnet window's toolbar. Its list is
// the host history, most recent first and at most 20 entries, kept in
// telnet.hst in the program directory; Enter in its edit field enters the
// text into the history and has the owner frame connect to it.
//
// A host is a name or a dotted address, optionally followed by ":" and a port
// ("127.0.0.1:2323"); the text is kept in the history as it was typed. A port
// that is not a number from 1 to 65535 is refused with a message before
// anything else happens.
//
// telnet.hst is a framework archive: a 16-bit count, then each host as an
// archived string, in list order. It is replaced as a whole (written to a
// temporary file and renamed), so a failed save leaves the old list.

#include "platform/core/Archive.h"
#include "platform/core/String.h"
#include "platform/ui/ComboBox.h"

class CTelnetMDIChildWnd;

// Splits "host:port" into its host and port; nPort is 0 when the text names
// no port (a text with more than one colon, such as an IPv6 address, names
// none). FALSE when the part after the colon is not a port from 1 to 65535.
BOOL SplitHostPort(const CString& text, CString& host, int& nPort);

class CHostComboBox : public CComboBox {
 public:
  enum : int { maxHosts = 20 };

  CHostComboBox();

  // Enter in the edit field: the text goes to the top of the history and the
  // owner connects to it (the key is eaten). A click gives the combo the
  // focus and goes on.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Empties the list and the text, then reads telnet.hst; the first entry
  // becomes the text. FALSE when the file is missing, unreadable or
  // damaged. A damaged file is kept aside (telnet.hst.bad, .bad1, ...) and
  // replaced by every host that could be read, and the user told which.
  BOOL Load();
  // Writes the list to telnet.hst; FALSE when that failed (the user has not
  // been told; the old file stays).
  BOOL Save();
  // The archive form of the list (the count, then each host in order).
  void Serialize(CArchive& ar);
  // Puts host at the top of the list: a new host is inserted (the oldest
  // dropped past 20), a listed one (compared without regard to case) moved
  // up; the list is saved when it changed. The top entry stays as it is.
  void EnterHost(const CString& host);

  CString m_strCurrent;                    // the text last entered
  CString m_strHostFile;                   // telnet.hst in the program directory
  CTelnetMDIChildWnd* m_pOwner = nullptr;  // the frame that connects; not owned

 private:
  // A damaged telnet.hst could not be kept aside: it is not replaced.
  BOOL m_bKeepDamagedFile = FALSE;
  BOOL OnEnter();
};

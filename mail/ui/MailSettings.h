#pragma once
// CMailSettings: the mail options of the current mailbox and the look of the
// mail windows: what happens to messages on the server, sent-message copies,
// attachment encoding, the signature, local copies when deleting on the
// server, attachments in the message list, the provider's mail server, six
// colours and six fonts (one pair for each of the folder tree, read and
// unread message rows, the message text, the compose text and quoted text),
// the message list's four column widths and the two drag cursors.
//
// Every value lives in the current mailbox's section of the profile file:
//   flags    "%ld"
//   colours  "red,green,blue" (read with ColorFromString)
//   fonts    "face,weight italic height size" (size in tenths of a point)
//   MailColumnsWidth "w1,w2,w3,w4"; HighContrast "1" or "0"
// Nothing is validated: a malformed value reads as described at each
// reader. The windows read the members directly; the preferences sheet
// writes them and calls Save.

#include "platform/core/String.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/Wnd.h"

class CMailSettings {
 public:
  // The six uses of a colour and a font, in the order they are stored.
  enum Style : int {
    styleMailbox = 0,        // the folder tree and the address book trees
    styleReadMessage = 1,    // rows of read messages
    styleUnreadMessage = 2,  // rows of unread messages
    styleMessageText = 3,    // the message text pane
    styleSendMessage = 4,    // the compose view
    styleQuotedText = 5,     // quoted text in the compose view
    styleCount = 6
  };
  enum { columnCount = 4 };

  // Builds the default colour and font texts; reads nothing. The default
  // font is Courier New at 10 points for the screen's resolution, measured
  // here once.
  CMailSettings();
  virtual ~CMailSettings();
  CMailSettings(const CMailSettings&) = delete;
  CMailSettings& operator=(const CMailSettings&) = delete;

  // The default colour texts from the system's window-text colour and its
  // high-contrast state.
  void SetDefaultColors();
  // Reads every value of the current mailbox: cursors, the seven flags, the
  // column widths, the colours (their defaults instead when the
  // high-contrast state differs from the one stored at the last Save), the
  // fonts.
  void Load();
  // Writes every value back, with the current high-contrast state.
  void Save();
  // MailColumnsWidth alone: up to four fields, stopping at the first empty
  // one (the widths after it keep their values).
  void ReadColumnWidths();
  void WriteColumnWidths();

  COLORREF ReadColor(const char* key, const char* defaultText);
  void WriteColor(const char* key, COLORREF color);
  void WriteFlag(const char* key, long value);
  void ReadFont(const char* key, const char* defaultText, LOGFONT* pFont, int* pSize);
  void WriteFont(const char* key, const LOGFONT* pFont, const int* pSize);
  // "face,weight italic height size". The font is cleared first; without a
  // comma it stays all zero (the system font) and *pSize is untouched. A
  // face is cut to 31 characters. When the four numbers are not all there,
  // the font is weight 400, upright, height -11 and the size 80.
  static void ParseFont(const char* text, LOGFONT* pFont, int* pSize);

  // 1 when the high-contrast state differs from the one stored at the last
  // Save: the stored colours are ignored then.
  int m_nContrastChanged = 0;
  // AfterDownload: 0 delete messages on the server once downloaded, 1 leave
  // them there.
  int m_nAfterDownload = 0;
  int m_nSaveSentMsg = 0;        // saveSentMsg: copy sent messages to SentMsg
  int m_nEncode = 0;             // Encode: 1 uuencode, else MIME base64
  int m_nSignature = 0;          // Signature: append the signature file
  int m_nDeleteLocalToo = 0;     // DeleteLocalToo: deleting on the server deletes local copies
  int m_nExpandAttach = 0;       // ExpandAttach: list attachments under their message
  int m_nUseProviderServer = 0;  // RurUZAruzIvadev: the provider account's POP login
  COLORREF m_colors[styleCount] = {};
  LOGFONT m_fonts[styleCount] = {};
  int m_fontSizes[styleCount] = {};  // tenths of a point
  CString m_defaultColors[styleCount];
  CString m_defaultFonts[styleCount];
  int m_columnWidths[columnCount] = {};
  // Loaded by Load; shared handles that live as long as the process.
  HCURSOR m_hNoDropCursor = nullptr;
  HCURSOR m_hDragCursor = nullptr;

 protected:
  // The system's state (tests answer for it).
  virtual BOOL IsHighContrast() const;
  virtual COLORREF GetWindowTextColor() const;
};

// The program's one mail settings object, made at its first use and kept
// until the program ends.
CMailSettings& GetMailSettings();

// The profile section of the current mailbox: [ZO3Duvod] Current User names
// the mailbox, and its value in [Mailbox] is the section ("Mail" when that
// is empty, the first mailbox's section).
CString GetCurrentMailboxSection();

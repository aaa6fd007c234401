#pragma once
// CMailProperties: the "Mail Preferences" sheet over the mail settings of
// the mailbox in use. Its pages are its members, in the order of the tabs:
// General, Mail Notification, Color, Fonts, Encode, Signature, Mailbox.
//
// The caller loads the pages from the settings (LoadFromSettings), runs the
// sheet and, after OK, copies the pages back (ApplyToSettings) and saves
// the settings; after Cancel it reloads the settings from the profile file,
// which also undoes an Apply. OK runs the OK handling of every page shown
// (the Signature page writes its file, the Mail Notification page its
// keys). Apply copies the pages into the settings and updates the reader's
// views without saving anything and without the pages' OK handling; it
// takes each page's values as they were last exchanged with its controls
// (when the page was left), so a change on the page still shown is not
// applied yet.

#include "mail/ui/MailColorPage.h"
#include "mail/ui/MailEncodePage.h"
#include "mail/ui/MailFontsPage.h"
#include "mail/ui/MailGeneralPage.h"
#include "mail/ui/MailboxPage.h"
#include "mail/ui/NotifierPage.h"
#include "mail/ui/SignaturePage.h"
#include "platform/ui/PropertySheet.h"

class CGetMailMDIChildWnd;

class CMailProperties : public CPropertySheet {
 public:
  explicit CMailProperties(CWnd* pParent = nullptr);

  // The pages and the sheet from GetMailSettings().
  void LoadFromSettings();
  // The pages into GetMailSettings(); then the mailbox in use's
  // RurUZAruzIvadev (default 1) into the sheet and the settings.
  void ApplyToSettings();

  // The mail reader frame that opened the sheet (may be null): Apply
  // updates its document's views.
  CGetMailMDIChildWnd* m_pFrame = nullptr;
  // RurUZAruzIvadev of the mailbox in use: 1 the provider's servers.
  int m_nUseProviderServer = 1;

  CMailGeneralPage m_generalPage;
  CNotifierPage m_notifierPage;
  CMailColorPage m_colorPage;
  CMailFontsPage m_fontsPage;
  CMailEncodePage m_encodePage;
  CSignaturePage m_signaturePage;
  CMultiPopServer m_mailboxPage;

 protected:
  afx_msg void OnApplyNow();
  DECLARE_MESSAGE_MAP()
};

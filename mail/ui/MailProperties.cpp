/*
 * Builds the preferences sheet with its seven pages in tab order and copies values between the
 * pages' fields and the shared mail settings object. LoadFromSettings copies each flag, and each
 * style's colour, font and size, into the pages. ApplyToSettings copies them back, except the
 * provider-server flag, which is reread from the current mailbox's profile section. OnApplyNow
 * runs that copy, asks the reader document to update its views, and clears the modified state of
 * each page whose window exists.
 */
#include "mail/ui/MailProperties.h"

#include "mail/ui/GetMailDoc.h"
#include "mail/ui/GetMailMDIChildWnd.h"
#include "mail/ui/MailSettings.h"
#include "mail/ui/Mailboxes.h"

BEGIN_MESSAGE_MAP(CMailProperties, CPropertySheet)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
END_MESSAGE_MAP()

CMailProperties::CMailProperties(CWnd* pParent) : CPropertySheet("Mail Preferences", pParent) {
  // The order of the AddPage calls is the order of the tabs. The pages are members, so they live
  // as long as the sheet.
  AddPage(&m_generalPage);
  AddPage(&m_notifierPage);
  AddPage(&m_colorPage);
  AddPage(&m_fontsPage);
  AddPage(&m_encodePage);
  AddPage(&m_signaturePage);
  AddPage(&m_mailboxPage);
}

void CMailProperties::LoadFromSettings() {
  const CMailSettings& settings = GetMailSettings();
  m_generalPage.m_nAfterDownload = settings.m_nAfterDownload;
  m_generalPage.m_nSaveSentMsg = settings.m_nSaveSentMsg;
  m_generalPage.m_nDeleteLocalToo = settings.m_nDeleteLocalToo;
  m_generalPage.m_nExpandAttach = settings.m_nExpandAttach;
  // Style index i selects the same entry in the settings' colour, font and size arrays and in the
  // pages' copies.
  for (int i = 0; i < CMailSettings::styleCount; ++i) {
    m_colorPage.m_colors[i] = settings.m_colors[i];
    m_fontsPage.m_fonts[i] = settings.m_fonts[i];
    m_fontsPage.m_fontSizes[i] = settings.m_fontSizes[i];
  }
  m_encodePage.m_nEncode = settings.m_nEncode;
  m_signaturePage.m_nSignature = settings.m_nSignature;
  m_nUseProviderServer = settings.m_nUseProviderServer;
}

void CMailProperties::ApplyToSettings() {
  CMailSettings& settings = GetMailSettings();
  settings.m_nAfterDownload = m_generalPage.m_nAfterDownload;
  settings.m_nSaveSentMsg = m_generalPage.m_nSaveSentMsg;
  settings.m_nDeleteLocalToo = m_generalPage.m_nDeleteLocalToo;
  settings.m_nExpandAttach = m_generalPage.m_nExpandAttach;
  // Same index pairing as in LoadFromSettings, so a round trip leaves each style's values in
  // place.
  for (int i = 0; i < CMailSettings::styleCount; ++i) {
    settings.m_colors[i] = m_colorPage.m_colors[i];
    settings.m_fonts[i] = m_fontsPage.m_fonts[i];
    settings.m_fontSizes[i] = m_fontsPage.m_fontSizes[i];
  }
  settings.m_nEncode = m_encodePage.m_nEncode;
  settings.m_nSignature = m_signaturePage.m_nSignature;
  // The Mailbox page may have switched the mailbox between the provider's
  // servers and its own.
  m_nUseProviderServer = ReadUsesProviderServers(GetCurrentMailboxSection()) ? 1 : 0;
  settings.m_nUseProviderServer = m_nUseProviderServer;
}

void CMailProperties::OnApplyNow() {
  ApplyToSettings();
  // Without a frame, or when the frame has no document, the settings still change but no view is
  // told.
  if (CGetMailDoc* pDoc = m_pFrame ? m_pFrame->GetMailDoc() : nullptr) pDoc->UpdateAllViews(nullptr);
  // Applied: nothing is pending any more.
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->GetSafeHwnd()) GetPage(i)->SetModified(FALSE);
}

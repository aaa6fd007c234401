/*
 * Edits the notifier's settings in a property page: whether it starts at login, whether it beeps,
 * and the check interval in minutes. The constructor reads the start and beep flags and the
 * interval from the profile, and OnInitDialog puts them into the controls. OnOK reads them back,
 * writes them to the profile and hands a running notifier the new interval and beep flag. The
 * start flag follows clicks on its box rather than being read back from it, and the interval text
 * reaches OnOK through DoDataExchange and ParseNotifierInterval.
 */
#include "mail/ui/NotifierPage.h"

#include "mail/ui/MailUiStrings.h"
#include "mail/ui/NotifyWnd.h"
#include "platform/core/Profile.h"
#include "platform/core/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/DDX.h"
#include "shell/Globals.h"
#include "shell/ProfileValue.h"

int ParseNotifierInterval(const char* pszText, int nPrevious) {
  char digits[9] = {};
  int n = 0;
  // Stops at the first non-digit, so "30 min" gives 30 and "abc" gives no digits at all.
  for (const char* p = pszText ? pszText : ""; n < 8 && *p >= '0' && *p <= '9'; ++p) digits[n++] = *p;
  unsigned value = static_cast<unsigned>(nPrevious);
  // Five digits already exceed 1440, so they are not summed: "99999" gives 1440 directly.
  if (n >= 5) {
    value = kNotifierMaxMinutes;
  } else if (n > 0) {
    value = 0;
    for (int i = 0; i < n; ++i) value = value * 10 + static_cast<unsigned>(digits[i] - '0');
  }
  // The clamp also applies to the kept previous value; for example, text "7" gives 15.
  if (value < static_cast<unsigned>(kNotifierMinMinutes)) value = kNotifierMinMinutes;
  if (value > static_cast<unsigned>(kNotifierMaxMinutes)) value = kNotifierMaxMinutes;
  return static_cast<int>(value);
}

BEGIN_MESSAGE_MAP(CNotifierPage, CPropertyPage)
ON_BN_CLICKED(IDC_NOTIFY_START, OnStartClicked)
ON_BN_CLICKED(IDC_NOTIFY_TOGGLE, OnToggle)
END_MESSAGE_MAP()

CNotifierPage::CNotifierPage() : CPropertyPage(IDD_NOTIFIER_PAGE) {
  m_bStart = static_cast<int>(GetPrivateProfileInt(kNotifierSection, kNotifierStartKey, 1, g_ProfileFile));
  m_bBeep = static_cast<int>(GetPrivateProfileInt(kNotifierSection, kNotifierBeepKey, 0, g_ProfileFile));
  m_nInterval = ReadNotifierMinutes();
}

void CNotifierPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NOTIFY_INTERVAL, m_strInterval);
}

BOOL CNotifierPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CenterWindow();
  CheckDlgButton(IDC_NOTIFY_START, m_bStart ? 1 : 0);
  CString text;
  text.Format("%u", static_cast<unsigned>(m_nInterval));
  SetDlgItemText(IDC_NOTIFY_INTERVAL, text);
  CheckDlgButton(IDC_NOTIFY_BEEP, m_bBeep ? 1 : 0);
  // Seeds the exchanged text so that OnOK still has the interval if the window is gone before any
  // exchange.
  m_strInterval.Format("%d", m_nInterval);
  ShowNotifierState();
  return TRUE;
}

void CNotifierPage::ShowNotifierState() {
  if (!GetDlgItem(IDC_NOTIFY_STATE)) return;
  SetDlgItemText(IDC_NOTIFY_STATE,
                 AfxLoadString(CNotifyWnd::GetRunning() ? IDS_NOTIFY_STOP : IDS_NOTIFY_START));
}

// The box toggles with each click, and OnOK writes this flag rather than reading the box.
void CNotifierPage::OnStartClicked() { m_bStart = !m_bStart; }

void CNotifierPage::OnToggle() {
  ToggleMailNotifier();
  ShowNotifierState();
}

void CNotifierPage::OnOK() {
  WriteIni(kNotifierSection, kNotifierStartKey, m_bStart ? "1" : "0");
  // The page's window may be gone when the sheet applies it: the text then
  // is the one exchanged last.
  if (GetSafeHwnd()) UpdateData(TRUE);
  m_nInterval = ParseNotifierInterval(m_strInterval, m_nInterval);
  CString text;
  text.Format("%d", m_nInterval);
  WriteIni(kNotifierSection, kNotifierMinutesKey, text);
  if (GetSafeHwnd()) m_bBeep = IsDlgButtonChecked(IDC_NOTIFY_BEEP) ? 1 : 0;
  WriteIni(kNotifierSection, kNotifierBeepKey, m_bBeep ? "1" : "0");
  if (CNotifyWnd* pWnd = CNotifyWnd::GetRunning()) pWnd->SetSettings(m_nInterval, m_bBeep);
  CPropertyPage::OnOK();
}

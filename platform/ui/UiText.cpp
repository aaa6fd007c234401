/*
 * Routes the UI layer's text conversions to AfxTextToQt and AfxTextFromQt.
 */
#include "platform/ui/DialogPrivate.h"
#include "platform/ui/UiPrivate.h"

QString AfxUiText(const char* psz, int nLength) { return AfxTextToQt(psz, nLength); }

CString AfxUiTextBack(const QString& s) { return AfxTextFromQt(s); }

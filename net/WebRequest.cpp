#include "net/WebRequest.h"

#include <cstring>
#include <string>

#include "mail/store/Codec.h"
#include "net/MimeTypes.h"
#include "net/NetStrings.h"
#include "platform/core/Digest.h"
#include "platform/core/Home.h"
#include "platform/core/StringTable.h"
#include "platform/gdi/CommonDialogs.h"
#include "platform/ui/MessageBox.h"

CWebRequest& CWebRequest::operator=(const CWebRequest& other) {
  if (this != &other) {
    Clear();
    Assign(other);
  }
  return *this;
}

void CWebRequest::Clear() {
  url.Free();
  url.Clear();
  contentType.Empty();
  serverTime = 0;
  extensions.RemoveAll();
  saveFile.Empty();
  helperPath.Empty();
  postData.Empty();
  postContentType.Empty();
  method.Empty();
  referer.Empty();
  credentials.Empty();
  realm.Empty();
  progressServer.Empty();
  flags = 0;
  itemType = 666;
  noCache = 0;
  showProgress = 1;
  progressId = 0;
  redirectCount = 0;
}

void CWebRequest::Assign(const CWebRequest& other) {
  url = other.url;
  contentType = other.contentType;
  serverTime = other.serverTime;
  extensions.Copy(other.extensions);
  saveFile = other.saveFile;
  helperPath = other.helperPath;
  postData = other.postData;
  postContentType = other.postContentType;
  method = other.method;
  referer = other.referer;
  credentials = other.credentials;
  realm = other.realm;
  flags = other.flags;
  showProgress = other.showProgress;
  progressId = other.progressId;
  progressServer = other.progressServer;
  targetView = other.targetView;
  handlerWindow = other.handlerWindow;
  itemType = other.itemType;
  noCache = other.noCache;
  redirectCount = other.redirectCount;
}

BOOL CWebRequest::IsEmpty() const { return !url.scheme && !url.path && !url.host; }

BOOL CWebRequest::GetUrlText(CString& out) const {
  if (!url.scheme || !url.host || !url.path) {
    out.Empty();
    return FALSE;
  }
  url.GetTextWithAnchor(out);
  return TRUE;
}

BOOL CWebRequest::GetKeyText(CString& out, int nSize) const {
  if (!GetUrlText(out)) return FALSE;
  AppendFormKey(out, nSize);
  return TRUE;
}

BOOL CWebRequest::GetDocumentKeyText(CString& out, int nSize) const {
  if (!GetUrlText(out)) return FALSE;
  url.GetText(out);  // the same address, without the anchor
  AppendFormKey(out, nSize);
  return TRUE;
}

void CWebRequest::AppendFormKey(CString& out, int nSize) const {
  if (url.extra.IsEmpty()) return;
  // The key goes into the disk cache's index and the history: form data
  // (a password, say) is kept there only as its digest.
  CString extra = " POST " + AfxSha256Hex(url.extra.c_str(), static_cast<size_t>(url.extra.GetLength()));
  int room = nSize - out.GetLength() - 2;
  if (extra.GetLength() > room) {
    if (room > 0) out += extra.Left(room);
  } else {
    out += extra;
  }
}

void CWebRequest::GetCredentialsKey(CString& out) const {
  CString scheme = url.scheme.Str(), host = url.host.Str();
  scheme.MakeLower();
  host.MakeLower();
  out.Format("%s://%s:%d %s", scheme.c_str(), host.c_str(), url.port, realm.c_str());
}

CString Base64Text(const void* pData, size_t nCount) {
  CBase64Encoder encoder(0);
  std::string out;
  encoder.Encode(pData, nCount, out);
  encoder.Finish(out);
  return CString(out);
}

CString EncodeCredentials(const char* pszUser, const char* pszPassword) {
  std::string text = std::string(pszUser ? pszUser : "") + ":" + (pszPassword ? pszPassword : "");
  return Base64Text(text.data(), text.size());
}

CString CredentialsUser(const char* pszCredentials) {
  CBase64Decoder decoder;
  std::string text;
  decoder.DecodeLine(pszCredentials ? pszCredentials : "", text);
  decoder.Finish(text);
  const size_t colon = text.find(':');
  return colon == std::string::npos ? CString() : CString(text.substr(0, colon));
}

namespace {

// No file name has more bytes.
constexpr int kMaxName = 255;

// The first nBytes of the text at most, cut between UTF-8 characters.
CString CutBetweenCharacters(const CString& text, int nBytes) {
  if (text.GetLength() <= nBytes) return text;
  while (nBytes > 0 && (static_cast<unsigned char>(text[nBytes]) & 0xC0) == 0x80) --nBytes;
  return text.Left(nBytes);
}

// A name too long for a file, shortened to one the Save dialog takes as it
// is proposed: its extension kept, else room left for the one the dialog
// puts on.
CString ShortenedName(const CString& name, const char* pszDefaultExtension) {
  const int dot = name.ReverseFind('.');
  const int nExtension = dot >= 0 ? name.GetLength() - dot : 0;
  if (dot > 0 && nExtension < kMaxName / 2)
    return CutBetweenCharacters(name.Left(dot), kMaxName - nExtension) + name.Mid(dot);
  const int nAdded = pszDefaultExtension && *pszDefaultExtension
                         ? static_cast<int>(std::strlen(pszDefaultExtension)) + 1
                         : 0;
  return CutBetweenCharacters(name, kMaxName - nAdded);
}

// The browser's Save dialog. Every save writes its file beside the one it
// replaces and renames it over that: a folder that takes no new file can
// hold none, and a name there is refused with the reason, the dialog kept
// for another.
class CBrowserSaveDialog : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;

 protected:
  BOOL OnFileNameOK() override {
    const CString folder = AfxPathDirectory(GetPathName());
    if (!AfxDirectoryExists(folder) || AfxDirectoryTakesNewFiles(folder)) return FALSE;
    CString text;
    AfxFormatString1(text, IDS_SAVE_FOLDER_READ_ONLY, folder);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
};

}  // namespace

BOOL SaveAsDialog(const char* pszPath, CString& fileName, const char* pszDefaultExtension, SavePath kind) {
  CString name, ext, filter = "All Files (*.*)|*.*||";
  if (pszPath) {
    name = pszPath;
    int slash = name.ReverseFind('/');
    if (slash >= 0) name = name.Mid(slash + 1);
    int query = kind == SavePath::Address ? name.Find('?') : -1;
    if (query >= 0) name = name.Left(query);
    if (name.GetLength() > kMaxName) name = ShortenedName(name, pszDefaultExtension);
    int dot = name.ReverseFind('.');
    if (dot >= 0) ext = name.Mid(dot + 1);
    CString known;
    if (!ext.IsEmpty()) FileFilterForExtension(ext, known);
    if (!known.IsEmpty()) filter = known + "All Files (*.*)|*.*||";
  }
  // The dialog itself puts the extension on a name typed without one, before
  // it asks about a file of that name.
  const CString defaultExtension = pszDefaultExtension ? CString(pszDefaultExtension) : ext;
  CBrowserSaveDialog dialog(FALSE, defaultExtension.IsEmpty() ? nullptr : defaultExtension.c_str(), name,
                            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
  dialog.m_ofn.lpstrTitle = "Save File";
  if (dialog.DoModal() != IDOK) return FALSE;
  CString path = dialog.GetPathName();
  if (path.IsEmpty()) return FALSE;
  fileName = path;
  return TRUE;
}

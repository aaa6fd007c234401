/*
 * Builds the texts of a posting without using any window: the follow-up's Subject and References,
 * the quoted body of the answered article, fresh body-file names in a folder, and the headers and
 * body of one article written through an NNTP client. The only shared state is the file-name
 * counter, which lasts for the whole program and is changed only by MakeUniqueFileName and
 * ResetUniqueFileCounter. WritePostingArticle reads the article's file once to choose a charset,
 * then passes the same path to the client's WriteBodyFile.
 */
#include "news/PostNewsText.h"

#include <cstring>
#include <string>
#include <string_view>

#include "net/NntpClient.h"
#include "net/WholeFile.h"
#include "news/NewsText.h"
#include "news/store/NewsOutBoxItem.h"
#include "platform/core/Charset.h"
#include "platform/core/Home.h"

namespace {

// The counter stays below this bound, so "%06lx" always gives exactly six digits.
constexpr unsigned long kCounterEnd = 0xFFFFFF;
// Incremented before each use, so after a reset the first name tried is PN000002.
unsigned long g_nFileCounter = 1;

}  // namespace

CString FollowUpSubject(const char* pszSubject) {
  if (!pszSubject || !*pszSubject) return CString("Re: ");
  // The check ignores case and needs the colon right after the two letters: "RE: x" and "re:x" are
  // kept as they are, while "Reply" and "Re x" become "Re: Reply" and "Re: Re x".
  if (std::strlen(pszSubject) >= 3 && (pszSubject[0] == 'r' || pszSubject[0] == 'R') &&
      (pszSubject[1] == 'e' || pszSubject[1] == 'E') && pszSubject[2] == ':')
    return CString(pszSubject);
  return CString("Re: ") + pszSubject;
}

CString FollowUpReferences(const char* pszReferences, const char* pszMessageId) {
  const CString id = pszMessageId ? pszMessageId : "";
  // References "<a@x>" and id "<b@y>" give "<a@x> <b@y>".
  if (pszReferences && *pszReferences) return CString(pszReferences) + " " + id;
  return id;
}

CString QuoteArticleText(const char* pszText, size_t nLength, const char* pszMessageId,
                         const char* pszAuthor) {
  if (!pszText || nLength == 0) return CString();
  std::string out = "In article ";
  out += pszMessageId ? pszMessageId : "<>";
  out += ",\r\n\t";
  out += pszAuthor ? AfxTextToUtf8(pszAuthor) : std::string("<Unknown author>");
  out += " wrote:\r\n\r\n";
  // Quoted as the article pane shows it.
  const std::string article = ArticleAsText(std::string_view(pszText, nLength));
  const std::string_view text(article);
  // The body starts after the first empty line; text with no empty line gives only the attribution
  // and the closing CR LF.
  const size_t start = text.find("\r\n\r\n");
  if (start != std::string_view::npos) {
    // Lines of any length are quoted whole; a last line without CR LF is
    // left out.
    size_t pos = start + 4;
    // After "H: v\r\n\r\n", the body "one\r\ntwo" yields ">one\r\n", and "two" is dropped.
    for (size_t end; (end = text.find("\r\n", pos)) != std::string_view::npos; pos = end + 2) {
      out += '>';
      out.append(text.substr(pos, end - pos));
      out += "\r\n";
    }
  }
  // An empty line between the quote and what the user writes.
  out += "\r\n";
  return CString(std::move(out));
}

CString MakeUniqueFileName(const char* pszFolder) {
  // The counter moves on before the first try, so a name given out earlier is not offered again
  // until the counter wraps; after a wrap to 1 the search only goes upward and returns an empty
  // path when every name from there to the end exists.
  ++g_nFileCounter;
  if (g_nFileCounter >= kCounterEnd) g_nFileCounter = 1;
  for (; g_nFileCounter < kCounterEnd; ++g_nFileCounter) {
    CString name;
    name.Format("PN%06lx", g_nFileCounter);
    CString path = AfxPathJoin(pszFolder, name);
    if (!AfxFileExists(path)) return path;
  }
  return CString();
}

void ResetUniqueFileCounter() { g_nFileCounter = 1; }

CString PostingFromValue(const CString& strFullName, const CString& strLogin, const CString& strDomain) {
  return strFullName + " <" + strLogin + "@" + strDomain + ">";
}

BOOL WritePostingArticle(CNntpClient& client, const CNewsOutBoxItem& item, int k, const CString& strFrom,
                         const char* pszDate) {
  client.WriteHeader("From: ", strFrom);
  client.WriteHeader("Date: ", pszDate);
  client.WriteHeader("Newsgroups: ", item.m_strNewsgroups);
  if (!item.m_strControl.IsEmpty()) client.WriteHeader("Control: ", item.m_strControl);
  client.WriteHeader("Subject: ", item.m_strSubject + item.GetSubjectSuffix(k));
  if (!item.m_strReferences.IsEmpty()) client.WriteHeader("References: ", item.m_strReferences);
  client.WriteHeader("X-Newsreader: ", "Wendaro/4.0");
  const CString file = item.GetArticleFile(k);
  // Text beyond ASCII says which charset it is in.
  CString body;
  // With no file, or one that cannot be read, pszCharset is "" and the three MIME headers are left
  // out.
  const char* pszCharset = !file.IsEmpty() && ReadWholeFile(file, body) ? PostingCharset(body.view()) : "";
  if (*pszCharset) {
    client.WriteHeader("MIME-Version: ", "1.0");
    client.WriteHeader("Content-Type: ", CString("text/plain; charset=") + pszCharset);
    client.WriteHeader("Content-Transfer-Encoding: ", "8bit");
  }
  client.EndHeaders();
  // An article without a body file gets a second EndHeaders call and counts as written.
  if (file.IsEmpty()) {
    client.EndHeaders();
    return TRUE;
  }
  return client.WriteBodyFile(file);
}

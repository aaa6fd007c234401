#pragma once
// The texts of a posting that need no window: a follow-up's Subject and
// References, the quoted text of the answered article, the body files'
// unique names, and the header lines the posting run writes.

#include "platform/core/String.h"

class CNntpClient;
class CNewsOutBoxItem;

// "Re: " when there is no subject; the subject itself when it begins with
// "re:" in any case; else "Re: " and the subject.
CString FollowUpSubject(const char* pszSubject);
// The answered article's References, a blank and its Message-ID; the
// Message-ID alone without References (a null one counts as empty).
CString FollowUpReferences(const char* pszReferences, const char* pszMessageId);

// The editor text of a follow-up: "In article <id>,\r\n\t<author> wrote:\r\n\r\n",
// each body line (after the first CR LF CR LF) that ends in CR LF as ">",
// the line and CR LF, then CR LF and a blank. Empty for a null or empty
// text; without a body, the attribution alone and the ending.
CString QuoteArticleText(const char* pszText, size_t nLength, const char* pszMessageId,
                         const char* pszAuthor);

// A name for a new body file in the folder, "PN" and a counter shared by the
// whole program as six lower-case hexadecimal digits, skipping names that
// exist. Empty when no name is free.
CString MakeUniqueFileName(const char* pszFolder);
// Sets the counter back to its start (tests).
void ResetUniqueFileCounter();

// The From value of a posting: "Name <login@domain>".
CString PostingFromValue(const CString& strFullName, const CString& strLogin, const CString& strDomain);

// Writes article k of the item to the client between BeginArticle and
// EndArticle (not included): From, Date, Newsgroups, Control when set,
// Subject with the part suffix, References when set, X-Newsreader, the
// empty line and the body (the article's file, or one empty line). FALSE
// when the article's file cannot be read; what was written then must not
// be sent.
BOOL WritePostingArticle(CNntpClient& client, const CNewsOutBoxItem& item, int k, const CString& strFrom,
                         const char* pszDate);

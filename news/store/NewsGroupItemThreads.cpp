// Threading: articles join by exact subject, or by the first Message-ID of
// their References (the oldest ancestor).

#include <new>
#include <string_view>
#include <unordered_map>

#include "news/store/NewsGroupItem.h"

namespace {

// The first reference: the References text up to its first blank.
std::string_view FirstReference(const CArticleHeader& h) {
  std::string_view refs = h.GetFieldView(HDR_FIELD_REFERENCES);
  size_t blank = refs.find(' ');
  return blank == std::string_view::npos ? refs : refs.substr(0, blank);
}

}  // namespace

void CNewsGroupItem::BuildThreads(NewsStoreNotes* pNotes) {
  FreeThreads();
  try {
    // The keys are views of the headers' own texts, which outlive the maps.
    std::unordered_map<std::string_view, CArticleThread*> bySubject;
    std::unordered_map<std::string_view, CArticleHeader*> byMessageId;
    std::unordered_map<std::string_view, CArticleHeader*> byFirstReference;
    bySubject.reserve(m_headers.size());
    byMessageId.reserve(m_headers.size());
    m_threads.reserve(m_headers.size());

    auto newThread = [&](CArticleHeader* h) {
      m_threads.push_back(std::make_unique<CArticleThread>());
      CArticleThread* t = m_threads.back().get();
      if (h->GetField(HDR_FIELD_SUBJECT)) bySubject.emplace(h->GetFieldView(HDR_FIELD_SUBJECT), t);
      return t;
    };
    auto join = [&](CArticleHeader* h, CArticleThread* t) {
      t->m_members.push_back(h);
      h->m_pThread = t;
      if (h->GetField(HDR_FIELD_MESSAGE_ID)) byMessageId[h->GetFieldView(HDR_FIELD_MESSAGE_ID)] = h;
    };
    auto subjectThread = [&](const CArticleHeader* h) -> CArticleThread* {
      if (!h->GetField(HDR_FIELD_SUBJECT)) return nullptr;
      auto it = bySubject.find(h->GetFieldView(HDR_FIELD_SUBJECT));
      return it == bySubject.end() ? nullptr : it->second;
    };

    // Articles that start a conversation first, then the replies.
    for (auto& owned : m_headers) {
      CArticleHeader* h = owned.get();
      if (h->GetField(HDR_FIELD_REFERENCES)) continue;
      CArticleThread* t = subjectThread(h);
      join(h, t ? t : newThread(h));
    }
    for (auto& owned : m_headers) {
      CArticleHeader* h = owned.get();
      if (!h->GetField(HDR_FIELD_REFERENCES)) continue;
      std::string_view first = FirstReference(*h);
      CArticleThread* t = subjectThread(h);
      if (!t) {
        auto byId = byMessageId.find(first);
        if (byId != byMessageId.end()) t = byId->second->m_pThread;
      }
      if (!t) {
        auto byRef = byFirstReference.find(first);
        if (byRef != byFirstReference.end()) t = byRef->second->m_pThread;
      }
      join(h, t ? t : newThread(h));
      byFirstReference[first] = h;
    }
    m_threads.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    // The threads made so far stay.
    AddNewsStoreNote(pNotes, NewsStoreStatus::NoMemory);
  }
}

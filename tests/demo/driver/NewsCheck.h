#pragma once
// The demo's news server as the news window will use it: the program's NNTP
// client and news store against it.

#include <functional>
#include <string>

// Lists the groups, downloads the headers of the demo groups into a news
// store in the program's data directory, threads them and fetches an article
// body; each finding goes to check ("the news server lists ...").
void CheckDemoNews(const std::function<void(bool, const std::string&)>& check);

#pragma once
// The news fixtures that the demo's news server and the news tests share
// (tests/fixtures/news/articles: groups.txt and the articles NN.txt, each as
// a user writes it), and posting them to a news server on 127.0.0.1.

#include <string>
#include <vector>

namespace testsupport {

class ScriptedServer;

// The fixture groups, in the order of groups.txt.
std::vector<std::string> NewsFixtureGroups();
// The fixture articles in file order, LF line ends, not dot-stuffed.
std::vector<std::string> NewsFixtureArticles();

// Posts the articles with POST to the reader server at 127.0.0.1:nPort (each
// line sent with CR LF, a leading "." doubled). False, with the reason in
// strError, when a reply was not the expected one.
bool PostNewsArticles(int nPort, const std::vector<std::string>& articles, std::string& strError);

// The article count of the group in the server's GROUP reply; -1 when it
// did not answer 211.
long NewsGroupCount(int nPort, const std::string& group);

// A script step for a scripted server that stands in front of the news
// server at 127.0.0.1:nPort: it passes the greeting and every command on and
// the replies back whole, except the commands whose verbs are listed, which
// it answers "500" itself (a server that does not know them).
void NntpProxy(ScriptedServer& server, int nPort, std::vector<std::string> refused);

}  // namespace testsupport

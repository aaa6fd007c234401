#pragma once
// A MIME entity's bytes read as the program holds text (UTF-8), each piece
// in the charset it is in: the mail store reads a message inside a message
// this way, the mail pane a body, the news windows an article.

#include <string>
#include <string_view>
#include <vector>

// A body in the charset it declares (none: an undeclared text). A line
// break that ends a body in a charset that reads no ASCII (UTF-16, UTF-32)
// is the message's, not the text's, and is read as ASCII. pGrown as
// AfxTextToUtf8 gives it.
std::string MimeBodyAsText(std::string_view body, std::string_view charset,
                           std::vector<long>* pGrown = nullptr);

// An entity (header block, empty line, body) as it is shown whole: the
// header block read as a text of no charset, the body in the charset its
// Content-Type declares, each part of a multipart body and a message inside
// the message read the same way on its own. A body whose transfer encoding
// is not undone shows its encoded text, read in the charset only when that
// charset reads ASCII.
std::string MimeEntityAsText(std::string_view entity);

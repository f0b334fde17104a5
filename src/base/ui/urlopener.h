#pragma once
#include <QUrl>
#include <functional>

namespace zirp {

// Opens a link (a mail, a web page) with the desktop's program for it. What opens it can be
// replaced (tests record the links; nothing outside the program opens then).
using UrlOpener = std::function<bool(const QUrl &)>;
bool openUrl(const QUrl &url);
// An empty opener puts the desktop's back.
void setUrlOpener(UrlOpener opener);

} // namespace zirp

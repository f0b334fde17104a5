/*
 * Routes link opening through a replaceable function held in a function-local static, and falls
 * back to QDesktopServices while that function is empty.
 */
#include "base/ui/urlopener.h"

#include <QDesktopServices>

namespace zirp {

namespace {
UrlOpener &opener()
{
    static UrlOpener o;
    return o;
}
} // namespace

bool openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(UrlOpener o)
{
    opener() = std::move(o);
}

} // namespace zirp

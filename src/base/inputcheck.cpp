/*
 * Passes text of at most `width` UTF-16 characters; longer text is refused for `field` with a
 * message naming the caption and the limit.
 */
#include "base/inputcheck.h"

namespace zirp {

InputCheck checkWidth(const QString &field, const QString &text, int width, const QString &caption)
{
    if (text.size() <= width)
        return InputCheck::pass();
    return InputCheck::refuse(field, QStringLiteral("%1 legfeljebb %2 karakter lehet; kérem rövidítse le...")
                                         .arg(caption)
                                         .arg(width));
}

} // namespace zirp

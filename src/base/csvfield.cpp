#include "base/csvfield.h"

namespace zirp {

QString csvField(const QString &value)
{
    const bool needsQuotes = value.contains(u';') || value.contains(u'"') || value.contains(u'\r')
        || value.contains(u'\n');
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace zirp

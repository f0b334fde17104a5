#include "base/ui/datepicker.h"
#include "base/regional.h"

namespace zirp {

QDateEdit *makeDatePicker(const QString &objectName, QWidget *parent)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(objectName);
    d->setDisplayFormat(regional::shortDateFormat());
    d->setCalendarPopup(true);
    return d;
}

} // namespace zirp

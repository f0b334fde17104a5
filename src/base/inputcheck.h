#pragma once
#include <QString>
#include <initializer_list>

namespace zirp {

// What a rule says of one typed value before anything is stored: nothing (all is well), or the
// field it refuses (the control's objectName) with the message to show there.
struct [[nodiscard]] InputCheck {
    QString field;
    QString message;

    bool ok() const { return message.isEmpty(); }
    static InputCheck pass() { return {}; }
    static InputCheck refuse(const QString &field, const QString &message) { return {field, message}; }
};

// The first refusal of a list of checks, or a pass.
inline InputCheck firstRefusal(std::initializer_list<InputCheck> checks)
{
    for (const InputCheck &c : checks)
        if (!c.ok())
            return c;
    return InputCheck::pass();
}

// A text that does not fit its column: "`caption` legfeljebb `width` karakter lehet...".
InputCheck checkWidth(const QString &field, const QString &text, int width, const QString &caption);

} // namespace zirp

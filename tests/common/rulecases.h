#pragma once
// Cases of values typed into a register window against the rule set: each is stored (one more
// row) or refused (no row, and a message was shown).
#include "base/ui/prompt.h"
#include "data/database.h"

#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace zirp::test {

struct RuleCase {
    const char *field;
    const char *typed;
    bool stored;
};

template <std::size_t N>
void checkRuleCases(const RuleCase (&cases)[N], const char *countSql, const std::function<void(const RuleCase &)> &enter)
{
    for (const RuleCase &c : cases) {
        prompt::clearShown();
        const qint64 before = scalarInt(QString::fromUtf8(countSql));
        enter(c);
        const qint64 after = scalarInt(QString::fromUtf8(countSql));
        if (c.stored) {
            EXPECT_EQ(after, before + 1) << c.field << " = " << c.typed << ": "
                                         << prompt::shownTexts().join(u'|').toStdString();
        } else {
            EXPECT_EQ(after, before) << c.field << " = " << c.typed;
            EXPECT_FALSE(prompt::shownTexts().isEmpty()) << c.field << " = " << c.typed << ": no message";
        }
    }
}

// "Mentés" when the entry let it be pressed; a refusal on the way may have kept it off.
inline void clickIfEnabled(QPushButton *button)
{
    if (button->isEnabled() && button->isVisible())
        button->click();
}

} // namespace zirp::test

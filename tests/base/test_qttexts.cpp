/*
 * Checks that installing Hungarian Qt translations changes texts in Qt's own file dialog, print
 * preview and platform theme. Each text must differ from its English source and must not be empty.
 * The assert message names the package that holds the translations.
 */
#include "base/qttexts.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <utility>

// The file dialogs and the print preview speak Hungarian once Qt's own texts are loaded.
TEST(QtTexts, QtsOwnTextsComeInHungarian)
{
    ASSERT_TRUE(zirp::installHungarianQtTexts()) << "qt6-translations-l10n is missing";
    for (const auto &[context, text] : {std::pair{"QFileDialog", "Look in:"}, std::pair{"QFileDialog", "File &name:"},
                                        std::pair{"QPrintPreviewDialog", "Print"},
                                        std::pair{"QPrintPreviewDialog", "Zoom out"},
                                        std::pair{"QPlatformTheme", "Cancel"}}) {
        const QString shown = QCoreApplication::translate(context, text);
        EXPECT_NE(shown, QString::fromLatin1(text)) << context << " " << text;
        EXPECT_FALSE(shown.isEmpty());
    }
}

/*
 * Maps the 宋体 and 新宋体 families to installed Song-style faces and makes 宋体 at 9 pt the
 * application's default font.
 */
#include "app/fonts.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace vexo {

void InstallFonts() {
  // Qt tries these substitutes in the order listed and uses the first face that is installed.
  const QStringList song = {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("WenQuanYi Zen Hei"),
                            QStringLiteral("Noto Sans CJK SC")};
  QFont::insertSubstitutions(QStringLiteral("宋体"), song);
  QFont::insertSubstitutions(QStringLiteral("新宋体"), song);
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  QApplication::setFont(font);
}

}  // namespace vexo

// Qt's standard texts in Chinese: the message box's button and the file and folder dialogs.
#include "app/translation.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace vexo {
namespace {

// Collects the caption of every button and label under the dialog and drops the empty ones. The
// checks can then find a text without knowing which widget holds it.
QStringList Texts(const QWidget& dialog) {
  QStringList texts;
  for (const auto* button : dialog.findChildren<QAbstractButton*>()) texts << button->text();
  for (const auto* label : dialog.findChildren<QLabel*>()) texts << label->text();
  texts.removeAll(QString());
  return texts;
}

TEST(Translation, StandardButtonsAndDialogsAreChinese) {
  // ASSERT stops the test when the Chinese catalogue cannot be loaded, because every later check
  // would fail for that reason alone.
  ASSERT_TRUE(InstallChineseTranslation()) << "Qt's Chinese translation (qtbase_zh_CN) is missing";
  EXPECT_TRUE(InstallChineseTranslation());  // a second call changes nothing

  QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("应用成功"), QMessageBox::Ok);
  ASSERT_NE(box.button(QMessageBox::Ok), nullptr);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

  QFileDialog open(nullptr);
  // Only the Qt-drawn dialog builds its buttons and labels as child widgets that findChildren can
  // reach.
  open.setOption(QFileDialog::DontUseNativeDialog);
  open.setFileMode(QFileDialog::ExistingFile);
  QFileDialog folder(nullptr);
  folder.setOption(QFileDialog::DontUseNativeDialog);
  folder.setFileMode(QFileDialog::Directory);
  const QStringList open_texts = Texts(open), folder_texts = Texts(folder);
  // The expected strings keep Qt's "&" mnemonic markers and full-width colons exactly as
  // translated, because contains needs an exact match.
  for (const char* text : {"打开(&O)", "取消", "文件名称(&N)：", "文件类型："}) {
    EXPECT_TRUE(open_texts.contains(QString::fromUtf8(text))) << text;
  }
  for (const char* text : {"选择(&C)", "取消", "目录："}) {
    EXPECT_TRUE(folder_texts.contains(QString::fromUtf8(text))) << text;
  }
}

}  // namespace
}  // namespace vexo

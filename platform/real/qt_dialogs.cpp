#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "common/gbk.h"
#include "platform/real/backends.h"

namespace vexo {
namespace {

// Qt's own file dialogs, not the desktop's: they speak Chinese through Qt's translation, as
// every other text of the program does, whatever the desktop's language.
constexpr QFileDialog::Option kOwnDialog = QFileDialog::DontUseNativeDialog;

class QtDialogs final : public Dialogs {
 public:
  void MessageBox(QWidget* parent, const std::string& text, const std::string& title) override {
    // Qt gives a window without a title the program's name as its title; a message without a
    // title of its own gets a blank one, so its title bar stays empty.
    const QString caption = title.empty() ? QStringLiteral(" ") : FromGbk(title);
    QMessageBox box(QMessageBox::NoIcon, caption, FromGbk(text), QMessageBox::Ok, parent);
    box.exec();
  }

  std::optional<std::string> OpenFile(QWidget* parent, const std::string& start_path) override {
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), FromGbk(start_path),
                                                        QString(), nullptr, kOwnDialog);
    if (chosen.isEmpty()) return std::nullopt;
    return ToGbk(chosen);
  }

  std::optional<std::string> BrowseFolder(QWidget* parent, const std::string& title) override {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, FromGbk(title), QString(), QFileDialog::ShowDirsOnly | kOwnDialog);
    if (chosen.isEmpty()) return std::nullopt;
    return ToGbk(chosen);
  }

  void RunModal(QDialog& dialog) override { dialog.exec(); }
};

}  // namespace

std::unique_ptr<Dialogs> MakeQtDialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace vexo

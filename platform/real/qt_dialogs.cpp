#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "common/gbk.h"
#include "platform/real/backends.h"

namespace vexo {
namespace {

class QtDialogs final : public Dialogs {
 public:
  void MessageBox(QWidget* parent, const std::string& text, const std::string& title) override {
    QMessageBox box(QMessageBox::NoIcon, FromGbk(title), FromGbk(text), QMessageBox::Ok, parent);
    box.exec();
  }

  std::optional<std::string> OpenFile(QWidget* parent, const std::string& start_path) override {
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), FromGbk(start_path));
    if (chosen.isEmpty()) return std::nullopt;
    return ToGbk(chosen);
  }

  std::optional<std::string> BrowseFolder(QWidget* parent, const std::string& title) override {
    const QString chosen = QFileDialog::getExistingDirectory(parent, FromGbk(title));
    if (chosen.isEmpty()) return std::nullopt;
    return ToGbk(chosen);
  }

  void RunModal(QDialog& dialog) override { dialog.exec(); }
};

}  // namespace

std::unique_ptr<Dialogs> MakeQtDialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace vexo

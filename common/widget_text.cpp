/*
 * Converts between the logic's GBK byte strings and Qt's QString for line edits, combo boxes,
 * labels and window titles, through ToGbk and FromGbk.
 */
#include "common/widget_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "common/gbk.h"

namespace vexo {

std::string Text(const QLineEdit* box) { return ToGbk(box->text()); }
void SetText(QLineEdit* box, const std::string& gbk) { box->setText(FromGbk(gbk)); }
std::string Text(const QComboBox* box) { return ToGbk(box->currentText()); }
void SetText(QComboBox* box, const std::string& gbk) {
  const QString text = FromGbk(gbk);
  if (box->isEditable()) {
    box->setEditText(text);
  } else {
    // A fixed combo box selects the item with this text; with no such item findText gives -1,
    // which leaves no item selected.
    box->setCurrentIndex(box->findText(text));
  }
}
std::string Text(const QLabel* label) { return ToGbk(label->text()); }
void SetText(QLabel* label, const std::string& gbk) { label->setText(FromGbk(gbk)); }
std::string Title(const QWidget* window) { return ToGbk(window->windowTitle()); }
void SetTitle(QWidget* window, const std::string& gbk) { window->setWindowTitle(FromGbk(gbk)); }

}  // namespace vexo

#include "staff/staff_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "staff/staff_photo.h"
#include "staff/staff_records.h"

namespace vexo {
namespace {

// The form's event bindings.
void BindStaffWindow(StaffWindow& s) {
  QObject::connect(s.ui.添加, &QPushButton::clicked, &s, [&s] { AddStaffRecord(s); });
  QObject::connect(s.ui.修改, &QPushButton::clicked, &s, [&s] { ModifyStaffRecord(s); });
  QObject::connect(s.ui.删除, &QPushButton::clicked, &s, [&s] { DeleteStaffRecord(s); });
  QObject::connect(s.ui.图片路径, &QPushButton::clicked, &s, [&s] { BrowseStaffPhoto(s); });
  QObject::connect(s.ui.图片编辑框, &QLineEdit::textChanged, &s,
                   [&s] { LoadStaffPhotoFromPath(s); });
  // The selected row, not the current one: a list that takes the focus by the keyboard makes
  // its first row current without selecting it, and that must not overwrite the form.
  QObject::connect(s.ui.员工资料列表框, &QTreeWidget::itemSelectionChanged, &s,
                   [&s] { OnStaffListSelect(s); });
  s.拖放对象.on_file_dropped = [&s](const std::string& path) { OnPhotoFileDropped(s, path); };
}

}  // namespace

StaffWindow::StaffWindow(MainWindow& main_window) : main(main_window) {
  ui.setupUi(this);
  setFixedSize(633, 478);

  QFont caption(QStringLiteral("宋体"));
  caption.setPixelSize(16);
  caption.setBold(true);
  ui.标签8->setFont(caption);
  // The drop zone is see-through: the photo and its caption show beneath it.
  ui.透明标签1->setAttribute(Qt::WA_TranslucentBackground);
  ui.透明标签1->setAutoFillBackground(false);
  ui.员工资料列表框->setSelectionMode(QAbstractItemView::SingleSelection);
  // Any text may be typed into the combo boxes and is kept as typed: no completion from the
  // items, and no item made of what was typed.
  for (QComboBox* combo : {ui.性别组合框, ui.籍贯编辑框, ui.证件类型组合框, ui.在职组合框}) {
    combo->setCompleter(nullptr);
  }
  ui.编号编辑框->setFocus();

  BindStaffWindow(*this);
}

}  // namespace vexo

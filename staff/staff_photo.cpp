#include "staff/staff_photo.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <string>

#include "common/gbk.h"
#include "common/regular_file.h"
#include "common/widget_text.h"
#include "staff/staff_window.h"

namespace vexo {

QByteArray DefaultStaffPhoto() {
  QFile file(QStringLiteral(":/pictures/staff-default.jpg"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void ShowStaffPicture(StaffWindow& s, const QByteArray& bytes) {
  QLabel* box = s.ui.头像图片;
  QPixmap picture;
  if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
    box->clear();
    return;
  }
  const QSize room = box->contentsRect().size();
  if (picture.width() > room.width() || picture.height() > room.height()) {
    picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  box->setPixmap(picture);
}

void LoadStaffPhotoFromPath(StaffWindow& s) {
  const QString path = FromGbk(Text(s.ui.图片编辑框));
  QByteArray bytes;
  // Only a regular file is read: a named pipe would hold the window until someone writes to it.
  if (!path.isEmpty()) {
    std::string read;
    if (ReadRegularFile(QFile::encodeName(path).toStdString(), &read, nullptr,
                        kLargestStaffPhotoBytes)) {
      bytes = QByteArray::fromStdString(read);
    }
  }
  ShowStaffPicture(s, bytes);
}

void BrowseStaffPhoto(StaffWindow& s) {
  const auto chosen = s.main.platform.dialogs->OpenFile(&s, s.通用对话框2.file_name);
  // A cancel keeps the path that was there: the dialog has no file name to give.
  if (!chosen) return;
  s.通用对话框2.file_name = *chosen;
  SetText(s.ui.图片编辑框, *chosen);
  // The same path as before raises no change; the file may have changed all the same.
  LoadStaffPhotoFromPath(s);
}

void OnPhotoFileDropped(StaffWindow& s, const std::string& gbk_path) {
  SetText(s.ui.图片编辑框, "");
  SetText(s.ui.图片编辑框, Text(s.ui.图片编辑框) + gbk_path);
}

void RegisterStaffPhotoDropZone(StaffWindow& s) { s.拖放对象.Register(s.ui.透明标签1); }

}  // namespace vexo

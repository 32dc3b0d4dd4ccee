#include "staff/staff_photo.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "common/gbk.h"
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
  // Only a regular file is opened (a FIFO would hold the window until someone writes to it);
  // its size is taken from the opened file, so that it is the size of what is read.
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    QFile file(path);
    struct stat st {};
    if (file.open(QIODevice::ReadOnly) && fstat(file.handle(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size <= kLargestStaffPhotoBytes) {
      bytes = file.read(st.st_size);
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

#pragma once
// The staff photo: the picture box 头像图片 shows the file that 图片编辑框 names. The path is
// the only state; the picture is read from its file at every change and never stored.
#include <QByteArray>
#include <string>

namespace vexo {

class StaffWindow;

// The picture the box shows when the window opens: a JPEG of 454 x 263 built into the program.
QByteArray DefaultStaffPhoto();
// 头像图片 shows the picture in `bytes`, scaled down to fit the box (keeping its proportions)
// when it is larger; no bytes, or bytes that are no picture, leave the box empty.
void ShowStaffPicture(StaffWindow& s, const QByteArray& bytes);
// Larger than any photo a desk keeps: a file of more bytes is not read, like an unreadable one.
inline constexpr qint64 kLargestStaffPhotoBytes = 50 * 1024 * 1024;
// The picture box shows the file named by 图片编辑框, or nothing. Runs on every change of the
// box, and where the window's routines call it.
void LoadStaffPhotoFromPath(StaffWindow& s);
// 图片路径 clicked: the open-file dialog 通用对话框2 fills 图片编辑框; a cancel changes nothing.
void BrowseStaffPhoto(StaffWindow& s);
// A file dropped on the photo: the box then holds exactly its path.
void OnPhotoFileDropped(StaffWindow& s, const std::string& gbk_path);
// Makes 透明标签1, laid over the photo and its caption, the drop zone of 拖放对象.
void RegisterStaffPhotoDropZone(StaffWindow& s);

}  // namespace vexo

// The staff photo: the built-in default, the picture of the file that 图片编辑框 names (typed,
// browsed, dropped or selected with a record), fitted into the 184 x 176 box.
#include "staff/staff_photo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <atomic>
#include <thread>

#include "support/child_process.h"
#include "support/staff_fixture.h"

namespace vexo {
namespace {

class StaffPhotoTest : public StaffTest {
 protected:
  // A picture file of the given size; returns its path (UTF-8).
  std::string Picture(const char* name, int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(image.save(path, format));
    return path.toStdString();
  }
  QSize Shown() { return staff->ui.头像图片->pixmap().size(); }
  std::string PathBox() { return staff->ui.图片编辑框->text().toStdString(); }
  void SetPathBox(const std::string& utf8) {
    staff->ui.图片编辑框->setText(QString::fromStdString(utf8));
  }
  // Drags `urls` onto the drop zone and drops them there; whether the drop was taken.
  bool Drop(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    QWidget* zone = staff->ui.透明标签1;
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(92, 100);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone, &enter);
    if (!enter.isAccepted()) return false;
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);  // the source keeps its file
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zone, &drop);
    EXPECT_TRUE(drop.isAccepted());
    return drop.isAccepted();
  }
};

TEST_F(StaffPhotoTest, TheDefaultIsOurOwnJpegShownFittedOnOpening) {
  const QByteArray bytes = DefaultStaffPhoto();
  ASSERT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
  EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), QSize(454, 263));
  Connect();
  OpenWindow();
  EXPECT_EQ(PathBox(), "");
  // 454 x 263 into 184 x 176, in proportion: the width fills the box.
  EXPECT_EQ(Shown().width(), 184);
  EXPECT_NEAR(Shown().height(), 184.0 * 263 / 454, 1.0);
}

TEST_F(StaffPhotoTest, PicturesAreScaledDownToFitKeepingTheirProportions) {
  Connect();
  OpenWindow();
  const struct {
    int width, height;
    QSize shown;
  } cases[] = {{50, 40, {50, 40}},      // fits: shown as it is
               {184, 176, {184, 176}},  // exactly the box
               {400, 100, {184, 46}},   // too wide
               {100, 400, {44, 176}},   // too tall
               {920, 800, {184, 160}}};
  int n = 0;
  for (const auto& c : cases) {
    SetPathBox(Picture(("p" + std::to_string(n++) + ".png").c_str(), c.width, c.height));
    EXPECT_EQ(Shown(), c.shown) << c.width << "x" << c.height;
  }
  EXPECT_EQ(staff->ui.头像图片->size(), QSize(184, 176));
}

TEST_F(StaffPhotoTest, APathThatNamesNoPictureEmptiesTheBoxAndStays) {
  Connect();
  OpenWindow();
  QFile text(dir.filePath(QStringLiteral("notes.jpg")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no picture here");
  text.close();
  const std::string good = Picture("good.png", 60, 60);
  for (const std::string& path :
       {dir.filePath(QStringLiteral("missing.png")).toStdString(), text.fileName().toStdString(),
        dir.path().toStdString(), std::string()}) {
    SetPathBox(good);
    ASSERT_TRUE(PhotoShown());
    SetPathBox(path);
    EXPECT_FALSE(PhotoShown()) << path;
    EXPECT_EQ(PathBox(), path);
  }
}

TEST_F(StaffPhotoTest, AFileLargerThanAnyPhotoIsNotReadLikeAnUnreadableOne) {
  Connect();
  OpenWindow();
  // A picture padded with zeros to the size (sparse: the real size on little disk).
  const struct {
    const char* name;
    qint64 size;
    bool shown;
  } cases[] = {
      {"at-the-limit.png", kLargestStaffPhotoBytes, true},
      {"one-byte-over.png", kLargestStaffPhotoBytes + 1, false},
      {"photo.jpg", qint64{40} << 30, false},  // 40 GiB
  };
  const std::string good = Picture("good.png", 60, 60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Picture(c.name, 30, 20);
    ASSERT_TRUE(QFile::resize(QString::fromStdString(path), c.size));
    SetPathBox(good);
    ASSERT_TRUE(PhotoShown());
    SetPathBox(path);
    EXPECT_EQ(PhotoShown(), c.shown);
    EXPECT_EQ(PathBox(), path);
  }
  // The window goes on: a photo chosen next is shown.
  SetPathBox(good);
  EXPECT_EQ(Shown(), QSize(60, 60));
}

// Another program may switch a link between the check of what a path names and the open: a
// photo path that names a named pipe then, or at any time, leaves the box empty at once instead
// of holding the window until someone writes to the pipe. The window runs in a child process,
// which the test ends when it hangs.
TEST_F(StaffPhotoTest, APathThatIsOrTurnsIntoANamedPipeLeavesTheBoxEmptyAtOnce) {
  Connect();
  OpenWindow();
  const std::string picture = Picture("photo.png", 60, 60);
  const std::string pipe = dir.filePath(QStringLiteral("pipe.png")).toStdString();
  const std::string link = dir.filePath(QStringLiteral("link.png")).toStdString();
  const std::string next = dir.filePath(QStringLiteral("next.png")).toStdString();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
  const ChildOutcome child = RunInChild([&] {
    std::string told;
    for (const std::string& path : {picture, pipe, picture, link}) {
      SetPathBox(path);
      told += PhotoShown() ? "shown " : "empty ";
    }
    // The link switched as fast as can be while the photo is loaded from it, until each of
    // the two has been met many times.
    std::atomic<bool> stop = false;
    std::thread switcher([&] {
      for (bool to_pipe = false; !stop; to_pipe = !to_pipe) {
        if (symlink(to_pipe ? pipe.c_str() : picture.c_str(), next.c_str()) == 0) {
          rename(next.c_str(), link.c_str());
        }
      }
    });
    int shown = 0, empty = 0;
    while (shown < 200 || empty < 200) {
      SetPathBox("");
      SetPathBox(link);
      ++(PhotoShown() ? shown : empty);
    }
    stop = true;
    switcher.join();
    SetPathBox(picture);
    return told + (PhotoShown() ? "shown" : "empty");
  });
  ASSERT_TRUE(child.failure.empty()) << "the window " << child.failure;
  EXPECT_EQ(child.told, "shown empty shown empty shown");
  struct stat st {};
  ASSERT_EQ(stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(StaffPhotoTest, TypingAPathByHandShowsThePictureOnceItNamesOne) {
  Connect();
  OpenWindow();
  const QString path = QString::fromStdString(Picture("头像.png", 30, 20));
  QLineEdit* box = staff->ui.图片编辑框;
  for (const QChar ch : path) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(box, &press);
    // Every keystroke reads the file named so far: none until the path is whole.
    if (box->text() != path) {
      EXPECT_FALSE(PhotoShown());
    }
  }
  EXPECT_EQ(box->text(), path);
  EXPECT_EQ(Shown(), QSize(30, 20));
  QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &backspace);
  EXPECT_FALSE(PhotoShown());
  box->selectAll();
  QCoreApplication::sendEvent(box, &backspace);
  EXPECT_EQ(box->text(), QString());
  EXPECT_FALSE(PhotoShown());  // emptied by hand: the default does not come back
}

TEST_F(StaffPhotoTest, ADroppedFileReplacesThePathAndIsShown) {
  Connect();
  OpenWindow();
  SetPathBox(Picture("old.png", 50, 50));
  const std::string dropped = Picture("拖放 'a'.jpg", 120, 80, "JPEG");
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(dropped))}));
  EXPECT_EQ(PathBox(), dropped);
  EXPECT_EQ(Shown(), QSize(120, 80));

  // Dropped again while the box holds that very path: still exactly the path, and shown.
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(dropped))}));
  EXPECT_EQ(PathBox(), dropped);
  EXPECT_EQ(Shown(), QSize(120, 80));

  // Several files: the first local one.
  const std::string first = Picture("first.png", 10, 10);
  const std::string second = Picture("second.png", 20, 20);
  ASSERT_TRUE(Drop({QUrl(QStringLiteral("https://example.invalid/x.png")),
                    QUrl::fromLocalFile(QString::fromStdString(first)),
                    QUrl::fromLocalFile(QString::fromStdString(second))}));
  EXPECT_EQ(PathBox(), first);
  EXPECT_EQ(Shown(), QSize(10, 10));

  // Nothing local, or nothing but a move: the drop is not taken and the box keeps its path.
  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.invalid/x.png"))}));
  EXPECT_FALSE(Drop({QUrl::fromLocalFile(QString::fromStdString(second))}, Qt::MoveAction));
  EXPECT_EQ(PathBox(), first);
}

TEST_F(StaffPhotoTest, TheDropZoneLiesOverThePhotoAndItsCaption) {
  Connect();
  StaffWindow& s = OpenWindow();
  EXPECT_EQ(s.ui.透明标签1->geometry(), QRect(0, 0, 184, 200));
  EXPECT_TRUE(s.ui.透明标签1->acceptDrops());
  EXPECT_EQ(s.ui.透明标签1->text(), QString());
  EXPECT_EQ(s.ui.头像图片->geometry(), QRect(0, 0, 184, 176));
  EXPECT_EQ(s.ui.标签8->text(), QStringLiteral("相片,可拖放"));
  EXPECT_TRUE(s.ui.标签8->geometry().top() >= 176 && s.ui.标签8->geometry().bottom() < 200);
  EXPECT_TRUE(s.ui.标签8->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(s.ui.标签8->font().pixelSize(), 16);
  EXPECT_TRUE(s.ui.标签8->font().bold());
  EXPECT_EQ(s.ui.标签8->font().family(), QStringLiteral("宋体"));
  // What a drop at the photo's or the caption's place reaches is the zone.
  EXPECT_EQ(s.childAt(92, 88), s.ui.透明标签1);
  EXPECT_EQ(s.childAt(92, 190), s.ui.透明标签1);
  EXPECT_GT(s.ui.图片编辑框->geometry().top(), 200);
}

TEST_F(StaffPhotoTest, BrowsingFillsThePathAndACancelKeepsIt) {
  Connect();
  OpenWindow();
  const std::string chosen = Picture("chosen.png", 64, 48);
  p.fake_dialogs.open_file_answers = {Gbk(chosen.c_str()), std::nullopt, Gbk(chosen.c_str())};
  staff->ui.图片路径->click();
  EXPECT_EQ(PathBox(), chosen);
  EXPECT_EQ(Shown(), QSize(64, 48));

  staff->ui.图片路径->click();  // cancelled
  EXPECT_EQ(PathBox(), chosen);
  EXPECT_EQ(Shown(), QSize(64, 48));

  // The same file chosen again after it changed: shown afresh, though the path is the same.
  Picture("chosen.png", 32, 32);
  staff->ui.图片路径->click();
  EXPECT_EQ(Shown(), QSize(32, 32));
  // The dialog starts where it was left.
  EXPECT_EQ(p.fake_dialogs.open_file_starts,
            (std::vector<std::string>{"", Gbk(chosen.c_str()), Gbk(chosen.c_str())}));
}

TEST_F(StaffPhotoTest, SelectingARecordShowsItsPhotoOrNone) {
  const std::string photo = Picture("员工.png", 90, 70);
  Exec("INSERT INTO 员工信息 (员工编号, 照片) VALUES ('1', ''), ('2', '" + photo + "'), ('3', '" +
       dir.filePath(QStringLiteral("gone.png")).toStdString() + "')");
  Connect();
  StaffWindow& s = OpenWindow();
  ASSERT_TRUE(PhotoShown());  // the default
  QTreeWidget* list = s.ui.员工资料列表框;
  list->setCurrentItem(list->topLevelItem(0));  // no photo: the default goes too
  EXPECT_EQ(PathBox(), "");
  EXPECT_FALSE(PhotoShown());
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_EQ(PathBox(), photo);
  EXPECT_EQ(Shown(), QSize(90, 70));
  list->setCurrentItem(list->topLevelItem(2));  // a file that no longer exists
  EXPECT_EQ(PathBox(), dir.filePath(QStringLiteral("gone.png")).toStdString());
  EXPECT_FALSE(PhotoShown());
  // The same record again, after its file has come back: shown, though the path is the same.
  list->setCurrentItem(list->topLevelItem(1));
  QFile::copy(QString::fromStdString(photo), dir.filePath(QStringLiteral("gone.png")));
  list->setCurrentItem(list->topLevelItem(2));
  EXPECT_EQ(Shown(), QSize(90, 70));
}

}  // namespace
}  // namespace vexo

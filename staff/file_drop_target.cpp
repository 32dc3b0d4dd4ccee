/*
 * Filters drag-and-drop events on registered widgets: drags that carry a local file and allow
 * copying are accepted as copies, and a drop hands the first local file's path, converted to GBK,
 * to on_file_dropped. Other events go to QObject's default filter.
 */
#include "staff/file_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "common/gbk.h"

namespace vexo {
namespace {

// The first local file among the dragged URLs; empty when there is none.
QString FirstLocalFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

void FileDropTarget::Register(QWidget* zone) {
  zone->setAcceptDrops(true);
  zone->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!FirstLocalFile(drag->mimeData()).isEmpty() &&
          (drag->possibleActions() & Qt::CopyAction)) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      // Returning true consumes the event, so the watched widget's own drag handling never runs.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = FirstLocalFile(drop->mimeData());
      if (path.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (on_file_dropped) on_file_dropped(ToGbk(path));
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace vexo

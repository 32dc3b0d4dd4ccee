#pragma once
// A drop target for files. Once a widget is registered, files dragged onto it are accepted
// (as a copy: the source keeps its file) and each drop reports the local path of the first file.
#include <QObject>
#include <functional>
#include <string>

class QWidget;

namespace vexo {

class FileDropTarget : public QObject {
  Q_OBJECT
 public:
  void Register(QWidget* zone);
  // The dropped file's full path, GBK.
  std::function<void(const std::string& gbk_path)> on_file_dropped;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vexo

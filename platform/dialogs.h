#pragma once
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace vexo {

// Message boxes and file dialogs. All texts are GBK. Each call returns when the dialog has
// closed; window events keep being processed while it is open.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box with an OK button; an empty title shows no title.
  virtual void MessageBox(QWidget* parent, const std::string& text, const std::string& title) = 0;
  // Open-file dialog starting at `start_path` (a file or folder; empty: the default place).
  // Returns the chosen file's full path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFile(QWidget* parent, const std::string& start_path) = 0;
  // Browse-for-folder dialog; the chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> BrowseFolder(QWidget* parent, const std::string& title) = 0;
  // Runs a window as a modal dialog; returns when it has closed.
  virtual void RunModal(QDialog& dialog) = 0;
};

}  // namespace vexo

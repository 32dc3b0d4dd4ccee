#pragma once
// The frame of MainWindow: tray actions, tray menu, toolbar, about box.
#include <QIcon>
#include <QWidget>

#include "ui_AboutWindow.h"

namespace vexo {

class MainWindow;

// The address that the toolbar button 主页 opens (the maker's feedback page).
extern const char* const HomePageAddress;

class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  AboutWindow();
  Ui::AboutWindowForm ui;
};

QIcon ProgramIcon();
void AttachWindowSkin();
void OnTrayEvent(MainWindow& w, int code);
void ShowMainWindow(MainWindow& w);
void OpenStaffWindow(MainWindow& w);
AboutWindow* OpenAboutWindow();
void OnAboutWindowCreated(AboutWindow& about);
void CloseAboutWindow(AboutWindow& about);
void OnToolbarButton(MainWindow& w, int index);

// Binds 退出, the toolbar's entries, the tray menu's items and the tray icon to their handlers.
void BindShell(MainWindow& w);

}  // namespace vexo

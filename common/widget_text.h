#pragma once
// GBK texts of widgets: the one place where the logic's byte strings meet Qt's strings.
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vexo {

std::string Text(const QLineEdit* box);
void SetText(QLineEdit* box, const std::string& gbk);
std::string Text(const QComboBox* box);
void SetText(QComboBox* box, const std::string& gbk);
std::string Text(const QLabel* label);
void SetText(QLabel* label, const std::string& gbk);
std::string Title(const QWidget* window);
void SetTitle(QWidget* window, const std::string& gbk);

}  // namespace vexo

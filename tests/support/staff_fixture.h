#pragma once
// A MainWindow on the virtual loop whose connection 数据库连接1 is open on a real SQLite file
// made from the project's schema, and a StaffWindow opened on it as at each opening.
#include <sqlite3.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "staff/staff_records.h"
#include "staff/staff_window.h"
#include "support/sqlite_file.h"
#include "support/table_read_lock.h"
#include "support/window_fixture.h"

namespace vexo {

class StaffTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    db_path = dir.filePath(QStringLiteral("vexo.mdb")).toStdString();
    QFile schema(QStringLiteral(VEXO_SOURCE_DIR "/database/schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    Exec(schema.readAll().toStdString());
  }
  void TearDown() override {
    ReleaseFile();
    staff.reset();
    WindowTest::TearDown();
  }

  void Connect() { ASSERT_TRUE(w->数据库连接1.Open(Utf8ToGbk(db_path), "")); }
  StaffWindow& OpenWindow() {
    staff = std::make_unique<StaffWindow>(*w);
    OnStaffWindowCreated(*staff);
    return *staff;
  }

  // Straight to the file, past the program: UTF-8 statements and values.
  void Exec(const std::string& sql) { ASSERT_EQ(ExecSqlOnFile(db_path, sql), ""); }
  std::vector<std::vector<std::string>> Query(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.push_back(text ? text : "<null>");
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }
  // The data columns of every record, in table order (UTF-8).
  std::vector<std::vector<std::string>> Records() {
    return Query(
        "SELECT 员工编号, 姓名, 性别, 年龄, 籍贯, 证件类型, 证件号码, 出生日期, 照片, 简介, 备注, "
        "是否在职, 入职时间, 离职时间 FROM 员工信息 ORDER BY 序号");
  }

  // The inputs that hold the table's columns 1 to 14, by position.
  std::vector<QWidget*> Inputs() {
    auto& u = staff->ui;
    return {u.编号编辑框,     u.姓名编辑框,     u.性别组合框,     u.年龄编辑框,    u.籍贯编辑框,
            u.证件类型组合框, u.证件号码编辑框, u.出生日期编辑框, u.图片编辑框,    u.简介编辑框,
            u.备注编辑框,     u.在职组合框,     u.入职时间编辑框, u.离职时间编辑框};
  }
  static std::string InputText(QWidget* input) {
    if (auto* combo = qobject_cast<QComboBox*>(input)) return combo->currentText().toStdString();
    return static_cast<QLineEdit*>(input)->text().toStdString();
  }
  static void Type(QWidget* input, const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    if (auto* combo = qobject_cast<QComboBox*>(input)) {
      combo->setEditText(text);
    } else {
      static_cast<QLineEdit*>(input)->setText(text);
    }
  }
  // The fourteen inputs' texts (UTF-8), in column order.
  std::vector<std::string> Form() {
    std::vector<std::string> texts;
    for (QWidget* input : Inputs()) texts.push_back(InputText(input));
    return texts;
  }
  void FillForm(const std::vector<std::string>& texts) {
    const auto inputs = Inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) Type(inputs[i], texts[i]);
  }
  // The list's cells (UTF-8), row by row.
  std::vector<std::vector<std::string>> ListRows() {
    std::vector<std::vector<std::string>> rows;
    QTreeWidget* list = staff->ui.员工资料列表框;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < list->columnCount(); ++c) {
        row.push_back(list->topLevelItem(r)->text(c).toStdString());
      }
      rows.push_back(row);
    }
    return rows;
  }
  bool PhotoShown() { return !staff->ui.头像图片->pixmap().isNull(); }

  // Another program takes the file the moment 数据库连接1 next starts to read a whole table (the
  // list read again after a statement, which is done by then) and holds it, past the
  // connection's wait, until ReleaseFile.
  void TakeFileAtTheNextTableRead() { ASSERT_TRUE(table_read_lock_.Arm(w->数据库连接1, db_path)); }
  void ReleaseFile() { table_read_lock_.Release(); }
  bool FileTaken() const { return table_read_lock_.Taken(); }

  QTemporaryDir dir;
  std::string db_path;
  std::unique_ptr<StaffWindow> staff;

 private:
  TableReadLock table_read_lock_;
};

}  // namespace vexo

#pragma once
// A MainWindow on the virtual loop whose current directory is a temporary folder, with helpers to
// make vexo.mdb there from the project's schema and to look at the file behind the program's back.
#include <sqlite3.h>

#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/database.h"
#include "support/sqlite_file.h"
#include "support/window_fixture.h"

namespace vexo {

class ScheduleFixture : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_cwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    QDir::setCurrent(saved_cwd_);
  }

  std::string FilePath(const char* name) const {
    return dir_.filePath(QString::fromUtf8(name)).toStdString();
  }
  // vexo.mdb from database/schema.sql, then `extra_sql` (UTF-8) on it.
  void MakeDatabase(const std::string& extra_sql = "") {
    std::ifstream schema(VEXO_SOURCE_DIR "/database/schema.sql");
    std::stringstream sql;
    sql << schema.rdbuf();
    ASSERT_FALSE(sql.str().empty());
    Sql(sql.str() + extra_sql);
  }
  // Runs UTF-8 statements on vexo.mdb through a connection of its own (creating the file).
  void Sql(const std::string& sql) { ASSERT_EQ(ExecSqlOnFile(FilePath("vexo.mdb"), sql), ""); }
  // Every row of a query as UTF-8 "a|b|..." lines; NULL shows as "NULL", an integer as "#8".
  std::vector<std::string> Query(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(FilePath("vexo.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          if (c > 0) row += '|';
          switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
              row += "NULL";
              break;
            case SQLITE_INTEGER:
              row += "#" + std::to_string(sqlite3_column_int64(stmt, c));
              break;
            default:
              row += reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          }
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }
  std::vector<std::string> Timetable() {
    return Query("SELECT 时间, 播放内容, 小时, 分钟 FROM 时间运行 ORDER BY rowid");
  }

 public:
  // "title width" per column of a list.
  static std::vector<std::string> Columns(const QTreeWidget* list) {
    std::vector<std::string> out;
    for (int c = 0; c < list->columnCount(); ++c) {
      out.push_back(list->headerItem()->text(c).toStdString() + " " +
                    std::to_string(list->columnWidth(c)));
    }
    return out;
  }
  // The cells of each row joined by "|" (UTF-8).
  static std::vector<std::string> Rows(const QTreeWidget* list) {
    std::vector<std::string> out;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      std::string row;
      for (int c = 0; c < list->columnCount(); ++c) {
        if (c > 0) row += '|';
        row += list->topLevelItem(r)->text(c).toStdString();
      }
      out.push_back(row);
    }
    return out;
  }
  // What the player walks: 时间 and 播放内容 of each record of 记录集1, joined by "|" (GBK).
  static std::vector<std::string> HeldEntries(const MainWindow& window) {
    Recordset records = window.记录集1;
    std::vector<std::string> out;
    for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
      out.push_back(records.ValueText(0) + "|" + records.ValueText(1));
    }
    return out;
  }

 protected:
  std::vector<std::string> ScheduleColumns() const { return Columns(w->ui.定时播放列表框); }
  std::vector<std::string> ScheduleRows() const { return Rows(w->ui.定时播放列表框); }

 private:
  QTemporaryDir dir_;
  QString saved_cwd_;
};

}  // namespace vexo

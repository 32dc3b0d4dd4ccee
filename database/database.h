#pragma once
// The database: one connection to an SQLite file and recordsets bound to it. Texts cross this
// layer as GBK (the logic's texts); the file stores them as UTF-8.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace vexo {

class DatabaseConnection {
 public:
  // While another program holds the file (the sqlite3 shell, a backup), a statement waits up to
  // this long for it, and the window with it; a lock held longer refuses the statement.
  static constexpr int kBusyWaitMilliseconds = 3000;

  DatabaseConnection();
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  // Opens an existing database file by name (relative names against the current directory);
  // never creates one. A missing file, or one that is not an SQLite database, is a failed open.
  // The password is accepted for the form's sake; an SQLite file has none.
  bool Open(const std::string& gbk_file_name, const std::string& password);
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A recordset holds what it read when it was opened: a walk in progress is never disturbed by a
// write through this or another recordset on the same connection.
class Recordset {
 public:
  // Field type codes.
  static constexpr int kInteger = 3;  // a column declared INTEGER
  static constexpr int kText = 202;   // everything else

  // Binds to an open connection (nullptr, or a connection that is not open, leaves it unbound).
  void Bind(DatabaseConnection* connection);
  bool Bound() const;

  // Opens a table by name: every row, the table's column order, the table's row order.
  // Unbound or a failed open: the recordset holds no fields and no rows; returns false.
  bool OpenTable(const std::string& gbk_table);
  // Runs one statement whose values are text parameters (?1, ?2, ...), never pasted into the
  // SQL. The statement is UTF-8 (a source literal, Chinese names as they are); the parameters
  // are GBK, like every other text of the logic. A statement that yields rows becomes the
  // recordset's content; any other leaves it without fields and rows. Returns false when the
  // database refused it or nothing is bound.
  bool Execute(const std::string& sql, const std::vector<std::string>& gbk_params);

  // What a carried-out statement did to the rows that it gave back (RETURNING *).
  enum class RowChange { kAdded, kChanged, kRemoved };
  // Brings the rows held up to date with a statement carried out since they were read, from the
  // rows `touched` that it gave back: added rows go at the end, in the order given; each held
  // row whose field `gbk_key` equals that of a row given back takes the values of the first
  // such row (changed) or goes (removed), in its place among the others. The key need not be
  // unique: the timetable's statements select by 时间 and act on every row that has it, and
  // give each of them the same new values. Values go by field name; NULL is no key. Without
  // fields of its own (the table was never read) the recordset takes those of `touched`, so
  // that added rows show. The position goes back to the first record.
  void ApplyTouchedRows(const Recordset& touched, RowChange change, const std::string& gbk_key);

  void MoveFirst() { position_ = 0; }
  void MoveNext() {
    if (position_ < rows_.size()) ++position_;
  }
  bool AtEnd() const { return position_ >= rows_.size(); }
  int32_t RecordCount() const { return static_cast<int32_t>(rows_.size()); }

  // 0-based field index; the empty text past the last field.
  std::string FieldName(int index) const;
  int FieldType(int index) const;
  int FieldIndex(const std::string& gbk_name) const;  // -1 when absent
  // Values of the current record; past the end or the last field, the empty text or nothing.
  // The text of an integer is its decimal.
  std::string ValueText(int index) const;
  // The value as a whole number when it is one: an integer, or a text that is nothing but a
  // decimal integer within 64 bits (a sign and blanks around it allowed, "07" is 7). Nothing
  // for NULL, any other text ("", "abc", "12abc") and a real.
  std::optional<int64_t> ValueInteger(int index) const;
  std::string ValueText(const std::string& gbk_name) const {
    return ValueText(FieldIndex(gbk_name));
  }
  std::optional<int64_t> ValueInteger(const std::string& gbk_name) const {
    return ValueInteger(FieldIndex(gbk_name));
  }

 private:
  struct Value {
    bool is_null = true;
    bool is_integer = false;
    bool is_real = false;
    int64_t integer = 0;
    std::string gbk_text;
  };
  void Clear();
  bool Load(const std::string& sql, const std::vector<std::string>& gbk_params);
  const Value* Cell(int index) const;

  DatabaseConnection* connection_ = nullptr;
  std::vector<std::string> names_;  // GBK
  std::vector<int> types_;
  std::vector<std::vector<Value>> rows_;
  std::size_t position_ = 0;
};

}  // namespace vexo

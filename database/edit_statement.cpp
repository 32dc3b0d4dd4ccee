/*
 * Runs one editing statement on a recordset and restores the rows it held before when the
 * statement is refused. When the statement succeeds but the reread fails, it patches those earlier
 * rows with the rows the statement returned.
 */
#include "database/edit_statement.h"

#include "database/data_error.h"

namespace vexo {

bool RunEditStatement(Recordset& records, const std::string& sql,
                      const std::vector<std::string>& values, Recordset::RowChange change,
                      const std::string& gbk_key, const std::function<bool()>& reread,
                      const std::function<void()>& show, Dialogs& dialogs, QWidget* parent) {
  // Copied before Execute, which replaces the content with the statement's result (its RETURNING
  // rows).
  Recordset held = records;
  if (!records.Execute(sql, values)) {
    records = std::move(held);
    ShowDataError(dialogs, parent);
    return false;
  }
  const Recordset touched = records;
  if (!reread()) {
    held.ApplyTouchedRows(touched, change, gbk_key);
    records = std::move(held);
    show();
    ShowListReadError(dialogs, parent);
  }
  return true;
}

}  // namespace vexo

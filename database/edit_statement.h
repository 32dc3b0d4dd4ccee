#pragma once
// One statement of an editor (the timetable's, the staff window's) on the recordset that holds
// its table, followed by a read of the table again.
#include <functional>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/dialogs.h"

class QWidget;

namespace vexo {

// Runs `sql` with `values` on `records`, which holds the table as it was last read; true when
// the database carried it out.
// - Refused (locked for longer than it waits, a read-only file or folder, a full disk, the file
//   or the table gone): `records` gets back the rows it held, which a tick may be walking, and
//   "数据错误!!!" shows over `parent`.
// - Carried out: `reread` reads the table again into `records` and the list. When it cannot, the
//   change stays done all the same: the rows `records` held are brought up to date with those
//   the statement gave back (RETURNING *, matched by the field `gbk_key`, by which the statement
//   selects its rows), `show` rebuilds the list from them, so that what is listed is what the
//   table holds, and "数据已保存，列表读取错误!!!" tells the user that the change was saved, so
//   that nobody makes it twice.
bool RunEditStatement(Recordset& records, const std::string& sql,
                      const std::vector<std::string>& values, Recordset::RowChange change,
                      const std::string& gbk_key, const std::function<bool()>& reread,
                      const std::function<void()>& show, Dialogs& dialogs, QWidget* parent);

}  // namespace vexo
